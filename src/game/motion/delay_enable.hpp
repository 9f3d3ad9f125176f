#pragma once

#include "engine/behaviour.hpp"

namespace raft::engine {
class SceneObject;
}

namespace raft::game {

// Hides another object as soon as this one exists and shows it after a delay. It shows the
// target once only: hiding it again later is for good. A delay of 0 never shows it at
// all, which keeps an object that is only authored for later out of the way.
class DelayEnable : public engine::Behaviour {
  public:
    float delay = 0.0f;  // seconds still to wait; counts down to 0 or below
    engine::SceneObject* target = nullptr;

    void onCreated() override;
    void onFrame(float deltaTime) override;
};

}  // namespace raft::game
