#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/behaviour.hpp"

namespace raft::engine {
class SceneObject;
}

namespace raft::game {

// Waits, then moves its object under newParent (keeping its place in the world) and sends
// it off at a steady velocity. Rocks use it to join the raft's surroundings once spawned.
class DelayedMovement : public engine::Behaviour {
  public:
    enum class MovementType : std::int32_t { LocalPosition = 0, GlobalPosition = 1 };

    float delay = 0.0f;             // seconds still to wait; counts down to 0 or below
    glm::vec3 movementSpeed{0.0f};  // units per second
    MovementType movementType = MovementType::LocalPosition;
    // Null moves the object to the top of its scene, as an empty editor field would.
    engine::SceneObject* newParent = nullptr;

    void onFrame(float deltaTime) override;
};

}  // namespace raft::game
