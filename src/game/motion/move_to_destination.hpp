#pragma once

#include <glm/glm.hpp>

#include "engine/behaviour.hpp"

namespace raft::game {

// Waits, then glides its object to a fixed spot in its parent's space and leaves it there.
class MoveToDestination : public engine::Behaviour {
  public:
    glm::vec3 destinationLocalPosition{0.0f};
    float speed = 0.0f;  // largest step per second
    // Seconds still to wait. The wait holds while this is 0 or more, so even 0 keeps the
    // object still for its first frame; scenes that want it off at once set it below 0.
    float delayStart = 0.0f;

    void onFrame(float deltaTime) override;
};

}  // namespace raft::game
