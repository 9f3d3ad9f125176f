#pragma once

#include "engine/behaviour.hpp"

namespace raft::engine {
class SceneObject;
}

namespace raft::game {

// Keeps a sea surface under an object that travels forward: each time the carrier has gone
// a step further along world z, the surface is moved one step along its own z.
class MoveWater : public engine::Behaviour {
  public:
    float lastZ = 0.0f;
    float increaseFactor = 0.0f;
    engine::SceneObject* water = nullptr;

    void onCreated() override;
    void onFrame(float deltaTime) override;
};

}  // namespace raft::game
