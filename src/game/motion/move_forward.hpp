#pragma once

#include "engine/behaviour.hpp"

namespace raft::game {

// Sends its object straight ahead at a steady speed. The world forward is added to the
// local position as it is, which is only the visible forward under an unturned, unscaled
// parent; the scenes put these objects at the top or under such parents.
class MoveForward : public engine::Behaviour {
  public:
    float speed = 0.0f;  // units per second

    void onFrame(float deltaTime) override;
};

}  // namespace raft::game
