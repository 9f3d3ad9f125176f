// The advertisement controller, with the keys and ad-unit ids from the run's settings: none
// is written here, and an empty one leaves its format off. And the look of the panels'
// offers that need a rewarded break.

#include <spdlog/spdlog.h>

#include "engine/button.hpp"
#include "engine/engine.hpp"
#include "engine/label.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"
#include "game/services/ad_controller.hpp"
#include "game/services/rewarded_offer.hpp"
#include "kits/settings.hpp"
#include "scenes/main_scene_parts.hpp"
#include "tuning/tuning.hpp"

namespace raft::scenes {

void buildAds(engine::Scene& scene) {
    auto& ads = scene.createObject("AdController").addBehaviour<game::AdController>();
    if (const auto* settings = scene.engine().services().get<kits::KitSettings>()) {
        ads.ANDROID_SDK_Key = settings->adSdkKey;
        ads.ANDROID_RV_Key = settings->rewardedAdUnit;
        ads.ANDROID_Inter_Key = settings->interstitialAdUnit;
    }
}

game::RewardedOffer& rewardedOffer(engine::Button& button, engine::Sprite& icon,
                                   engine::Label& note) {
    auto& offer = button.sceneObject().addBehaviour<game::RewardedOffer>();
    offer.button = &button;
    offer.background = button.sceneObject().getBehaviour<engine::Sprite>();
    offer.icon = &icon;
    offer.note = &note;
    offer.liveColour = tuning::of(button.sceneObject()).colour("palette.buyGreen");
    offer.greyColour = tuning::of(button.sceneObject()).colour("palette.greyedOut");
    offer.offerNote = note.text;
    // Greyed until it has looked: a panel that opens before the first frame shows no live
    // button that is not.
    button.interactable = false;
    if (offer.background != nullptr) {
        offer.background->colour = offer.greyColour;
    }
    note.text = game::RewardedOffer::loadingNote;
    return offer;
}

}  // namespace raft::scenes
