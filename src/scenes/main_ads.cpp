// The advertisement controller, with the publisher's keys and ad-unit ids from the run's
// settings: none is written here, and an empty one leaves its format off.

#include <spdlog/spdlog.h>

#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "game/services/ad_controller.hpp"
#include "kits/settings.hpp"
#include "scenes/main_scene_parts.hpp"

namespace raft::scenes {

void buildAds(engine::Scene& scene) {
    auto& ads = scene.createObject("AdController").addBehaviour<game::AdController>();
    if (const auto* settings = scene.engine().services().get<kits::KitSettings>()) {
        ads.ANDROID_SDK_Key = settings->adSdkKey;
        ads.ANDROID_RV_Key = settings->rewardedAdUnit;
        ads.ANDROID_Inter_Key = settings->interstitialAdUnit;
    }
}

}  // namespace raft::scenes
