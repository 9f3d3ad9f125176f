#pragma once

#include <glm/glm.hpp>

#include "engine/behaviour.hpp"

namespace raft::game {

// Spins its object about its own axes while enabled, such as the steering wheel while
// someone stands at it. Disabling it leaves the object turned where it stopped.
class AutoRotate : public engine::Behaviour {
  public:
    glm::vec3 rotateSpeed{0.0f};  // degrees per second about the object's x, y and z

    void onFrame(float deltaTime) override;
};

}  // namespace raft::game
