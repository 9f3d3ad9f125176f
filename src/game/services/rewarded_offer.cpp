#include "game/services/rewarded_offer.hpp"

#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/sprite.hpp"

namespace raft::game {

namespace {

// The icon fades with the button, so the play sign does not promise what it cannot keep.
constexpr float greyIconAlpha = 0.55f;

}  // namespace

void RewardedOffer::refresh() {
    const AdController* ads = AdController::instance(engine());
    const auto state = ads != nullptr ? ads->rewardedState() : AdController::RewardedState::Ready;
    if (shown_ == state) {
        return;  // most frames: nothing to rewrite
    }
    shown_ = state;
    const bool ready = state == AdController::RewardedState::Ready;
    if (button != nullptr) {
        button->interactable = ready;
    }
    if (background != nullptr) {
        background->colour = ready ? liveColour : greyColour;
    }
    if (icon != nullptr) {
        icon->colour.a = ready ? 1.0f : greyIconAlpha;
    }
    if (note != nullptr) {
        note->text = ready                                       ? offerNote
                     : state == AdController::RewardedState::Off ? offNote
                                                                 : loadingNote;
    }
}

void RewardedOffer::onFrame(float /*deltaTime*/) {
    refresh();
}

}  // namespace raft::game
