#pragma once

#include "engine/behaviour.hpp"
#include "engine/scene_template.hpp"

namespace raft::engine {
class SceneObject;
}

namespace raft::game {

// Scenery: sends a rock past the raft when the scene starts and then every `interval`
// seconds. Rocks are never caught, and nothing pauses them.
class RockSpawner : public engine::Behaviour {
  public:
    // The rock; it carries a DelayedMovement, which takes it under allRaftParent and off.
    engine::SceneTemplate rockTemplate;
    engine::SceneObject* allRaftParent = nullptr;
    float DT = 0.0f;  // seconds since the last rock
    float interval = 0.0f;

    void onStart() override;
    void onFrame(float deltaTime) override;
    void SpawnRock();
};

}  // namespace raft::game
