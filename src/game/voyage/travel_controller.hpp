#pragma once

#include <cstdint>

#include "engine/single_instance.hpp"
#include "game/state/signal.hpp"

namespace raft::engine {
class Label;
class SceneObject;
class Sprite;
}  // namespace raft::engine

namespace raft::game {

enum class TravelStatus : std::int32_t { Sailing = 0, ArrivingIsland = 1, Parked = 2 };

// The voyage from island to island, from the first raft upgrade on: the stored progress
// grows with play time, the meter beside the play area shows it, and near the end the
// island is called up, then the raft parks beside it.
class TravelController : public engine::SingleInstance<TravelController> {
  public:
    TravelStatus currentTravelStatus = TravelStatus::Sailing;
    engine::SceneObject* headIcon = nullptr;
    engine::SceneObject* travelGroup = nullptr;
    engine::Sprite* travelBar = nullptr;
    engine::Label* travelPercentageLabel = nullptr;
    float travelPercentage = 0.0f;
    float headMinY = 0.0f;
    float headMaxY = 0.0f;
    float travelBarMinLength = 0.0f;
    float travelBarMaxLength = 0.0f;
    float DT = 0.0f;
    static constexpr float updateInterval = 0.1f;
    float arrivingIslandProgressLv012 = 0.0f;
    float arrivingIslandProgressLv3Plus = 0.0f;
    float arrivedIslandProgress = 0.0f;
    // How much faster rafts 0 to 2 sail.
    float smallRaftSpeedUp = 0.0f;
    bool debugArrivingIsland = false;

    // For the screens, which follow the voyage: the raft has parked at an island, and it
    // has set sail from one.
    Signal<> arrived;
    Signal<> departed;

    void onFrame(float deltaTime) override;

    void Refresh();
    void ArrivingIsland();
    void ArrivedIsland();
    void LeaveIsland();
    // At the start of the main scene: a game closed at an island, or while one sailed in,
    // comes back to it, with its chest as it was left. The island's screen is the start-up's
    // to open, with the others.
    void RestoreVoyage();

    // The stored speed as the voyage sails it: a speed that is not a number, zero or
    // negative is the default, one past the fastest is the fastest.
    static float validRaftSpeed(float stored);

  private:
    void advance(float deltaTime, float threshold);
    // The status, kept in the save as it changes.
    void enter(TravelStatus status);
    float arrivalThreshold() const;
    float speedUp() const;
};

}  // namespace raft::game
