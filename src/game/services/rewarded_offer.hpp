#pragma once

#include <optional>
#include <string>

#include "engine/behaviour.hpp"
#include "engine/colour.hpp"
#include "game/services/ad_controller.hpp"

namespace raft::engine {
class Button;
class Label;
class Sprite;
}  // namespace raft::engine

namespace raft::game {

// Sits on a button whose reward comes from a rewarded break (the offline panel's triple,
// the repair panel's free repair) and keeps it honest: live only while a break can play,
// otherwise greyed, deaf to presses and saying why, so the player never meets a green
// button that does nothing. It follows the advertisement controller every frame while its
// panel is open, and its panel refreshes it on opening. Without an advertisement
// controller the panel grants the reward at once, so the offer is live.
class RewardedOffer : public engine::Behaviour {
  public:
    engine::Button* button = nullptr;
    engine::Sprite* background = nullptr;
    engine::Sprite* icon = nullptr;
    engine::Label* note = nullptr;  // the line under the offer: what it asks, or why not
    engine::Colour liveColour;
    engine::Colour greyColour;
    std::string offerNote;  // what the note says while the offer is live

    static constexpr const char* loadingNote = "Loading a break\u2026";
    static constexpr const char* offNote = "No break available";

    // Brings the button in line with the controller now.
    void refresh();

    void onFrame(float deltaTime) override;

  private:
    std::optional<AdController::RewardedState> shown_;
};

}  // namespace raft::game
