#pragma once

#include <glm/glm.hpp>

#include "engine/behaviour.hpp"

namespace raft::game {

// Drifts its object at a steady velocity in its parent's space: floating materials on the
// current, a dead shark sinking.
class AutoMovement : public engine::Behaviour {
  public:
    glm::vec3 speed{0.0f};  // units per second, parent space

    void onFrame(float deltaTime) override;
};

}  // namespace raft::game
