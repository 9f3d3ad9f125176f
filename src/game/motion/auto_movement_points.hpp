#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/behaviour.hpp"

namespace raft::game {

// Walks its object round a path of points in its parent's space, leg by leg, looping from
// the last point back to the first unless onceOnly stops it after the first leg. Each leg
// has its own step and its own arrival radius, indexed by the point the leg starts from.
class AutoMovementPoints : public engine::Behaviour {
  public:
    float startCountDown = 0.0f;  // seconds still to wait before the first step
    float distance = 0.0f;        // to the next point, as last measured
    std::vector<glm::vec3> localPositions;
    // Units per frame, not per second: the path was tuned at 60 frames per second and
    // runs slower or faster with the frame rate.
    std::vector<float> speeds;
    std::vector<float> stoppingDistance;  // units
    std::int32_t currentIndex = 0;        // where the current leg starts
    std::int32_t nextIndex = 0;           // where it goes
    bool onceOnly = false;

    void onStart() override;
    void onFrame(float deltaTime) override;

  private:
    // A path of two points or more, with a step and a radius for each of them.
    bool pathComplete() const;
};

}  // namespace raft::game
