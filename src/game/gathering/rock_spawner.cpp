/*
 * Instantiates a rock under its own object at start and again whenever the timer passes interval,
 * handing each one the parent it moves under.
 */
#include "game/gathering/rock_spawner.hpp"

#include "engine/scene.hpp"
#include "game/motion/delayed_movement.hpp"

namespace raft::game {

void RockSpawner::onStart() {
    SpawnRock();
}

void RockSpawner::onFrame(float deltaTime) {
    DT += deltaTime;
    if (DT > interval) {
        // Time past the interval is dropped, so a gap can run up to a frame long.
        DT = 0.0f;
        SpawnRock();
    }
}

void RockSpawner::SpawnRock() {
    if (!rockTemplate.valid()) {
        return;
    }
    engine::SceneObject& rock = sceneObject().scene().instantiate(rockTemplate, &sceneObject());
    if (auto* move = rock.getBehaviour<DelayedMovement>()) {
        move->newParent = allRaftParent;
    }
}

}  // namespace raft::game
