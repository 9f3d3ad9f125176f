#pragma once

#include "engine/single_instance.hpp"

namespace raft::engine {
class Label;
class SceneObject;
}  // namespace raft::engine

namespace raft::game {

class CountingDisplay;
class RewardedOffer;

// Pays for time away: keeps the stamp of the last moment of play fresh while the game is
// in front, and when the game starts or comes back to the front after at least a minute,
// shows what the raft gathered meanwhile (up to four hours' worth) on the offline panel.
// Closing the panel credits it; an advertisement first triples it, once per start.
class OfflineController : public engine::SingleInstance<OfflineController> {
  public:
    // The pay's terms, from the tuning (the offline.* keys).
    double minimumSecondsAway = 0.0;
    double maximumPaidSeconds = 0.0;
    double payDivisor = 0.0;
    float minimumDraw = 0.0f;
    float maximumDraw = 0.0f;
    double adMultiplier = 0.0;

    engine::SceneObject* offlineUI = nullptr;
    engine::Label* offlineTimeLabel = nullptr;
    CountingDisplay* woodEarntLabel = nullptr;
    CountingDisplay* plasticEarntLabel = nullptr;
    CountingDisplay* metalEarntLabel = nullptr;
    engine::SceneObject* RV_Button = nullptr;
    RewardedOffer* rewardedOffer = nullptr;  // on RV_Button: live only while a break can play
    double offlineWood = 0.0;
    double offlinePlastic = 0.0;
    double offlineMetal = 0.0;
    bool loadProcessed = false;
    bool initialised = false;
    float updateDT = 0.0f;
    float updateInterval = 2.0f;

    void Initialise();
    void processOfflineEarning();
    // The run is ending: a game in front stamps the moment, so a quit soon after a refresh
    // or a collection is not paid as time away at the next start.
    void stampAtExit();
    void closeOfflineUIOnClick();
    void RV_OnClick();
    void RV_Continue();
    // Whether the panel is up: what else wants the screen waits for it.
    bool panelOpen() const;

    void onFrame(float deltaTime) override;
    void onFocusChanged(bool hasFocus) override;

  private:
    void showAmounts();
};

}  // namespace raft::game
