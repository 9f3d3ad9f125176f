#pragma once

#include "engine/behaviour.hpp"

namespace raft::engine {
class SceneObject;
}

namespace raft::game {

class AutoRotate;

// Spins the steering wheel while the crew member stands close to it. It looks every
// tenth of a second and keeps the wheel as it was in between.
class ShipWheel : public engine::Behaviour {
  public:
    AutoRotate* autoRotate = nullptr;
    engine::SceneObject* human = nullptr;
    float updateInterval = 0.1f;
    float updateDT = 0.0f;
    float currentHumanDistance = 0.0f;
    float rotateDistance = 1.0f;

    void onFrame(float deltaTime) override;
};

}  // namespace raft::game
