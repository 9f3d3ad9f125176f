#pragma once

#include <string>

#include "engine/single_instance.hpp"

namespace raft::engine {
class SceneObject;
}

namespace raft::game {

// Asks the player once to rate the game: as soon as the raft and catch-net levels add up
// to more than 3 the rating panel opens over whatever is showing, and either answer closes
// it for good, in this run and every later one.
class RatingController : public engine::SingleInstance<RatingController> {
  public:
    static constexpr const char* storeLinkPrefix = "market://details?id=";

    engine::SceneObject* UI = nullptr;
    float checkDT = 0.0f;
    float checkInterval = 5.0f;
    bool reviewRquestedCache = false;

    void Open();
    void Close();
    void YesOnClick();
    void NoOnClick();
    // The store page of the game, from the run's store id.
    std::string storeLink() const;

    void onStart() override;
    void onFrame(float deltaTime) override;

  private:
    bool isReviewConditionMet() const;
    bool isShown() const;
    void storeAnswer();
    bool reportedCheckFailure_ = false;
};

}  // namespace raft::game
