#pragma once

#include "engine/behaviour.hpp"

namespace raft::game {

// Removes its object once its lifetime is used up: splashes, puffs and other one-off
// effects that nobody else keeps track of.
class AutoDestroy : public engine::Behaviour {
  public:
    float destroyAfter = 0.0f;  // seconds left; counts down

    void onFrame(float deltaTime) override;
};

}  // namespace raft::game
