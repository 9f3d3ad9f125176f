#pragma once

#include "engine/behaviour.hpp"

namespace raft::engine {
class SceneObject;
}

namespace raft::game {

// Lowers an object steadily and holds the game's time scale at `scale` while it does:
// for a scene that wants a ship to sink in slow motion.
class KeepShipSink : public engine::Behaviour {
  public:
    float downSpeed = 0.0f;
    float scale = 1.0f;
    engine::SceneObject* trans = nullptr;

    void onFrame(float deltaTime) override;
};

}  // namespace raft::game
