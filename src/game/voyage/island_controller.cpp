#include "game/voyage/island_controller.hpp"

#include <spdlog/spdlog.h>
#include <glm/glm.hpp>

#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "game/state/data_controller.hpp"

namespace raft::game {

engine::SceneObject* IslandController::spawnedIsland() const {
    if (spawnedIslandId_ == 0) {
        return nullptr;
    }
    engine::SceneObject* island = engine().findById(spawnedIslandId_);
    return island != nullptr && !island->isDestroyed() ? island : nullptr;
}

void IslandController::SpawnIsland() {
    if (spawnedIsland() != nullptr) {
        DestroyIsland();
    }
    if (islandSpawnPoint == nullptr) {
        spdlog::warn("islands: the scene has no spawn point; no island comes");
        return;
    }
    auto& island = sceneObject().scene().instantiate(islandTemplate, islandSpawnPoint);
    island.setParent(islandParent, true);
    spawnedIslandId_ = island.id();
    currentStatus = IslandStatus::Spawned;
}

void IslandController::DestroyIsland() {
    if (engine::SceneObject* island = spawnedIsland()) {
        island->destroy();
    }
    spawnedIslandId_ = 0;
}

void IslandController::onFrame(float deltaTime) {
    if (currentStatus == IslandStatus::Idle) {
        return;
    }
    engine::SceneObject* island = spawnedIsland();
    if (island == nullptr) {
        // Gone some other way (the scene ended, say): nothing left to move.
        currentStatus = IslandStatus::Idle;
        return;
    }
    const float step = islandMoveSpeed * deltaTime;
    auto& pose = island->transform();
    if (currentStatus == IslandStatus::Spawned) {
        engine::SceneObject* stay = islandStayPoints[DataController::boatLevel > 2 ? 1 : 0];
        if (stay != nullptr) {
            pose.setPosition(
                engine::moveTowards(pose.position(), stay->transform().position(), step));
        }
        return;
    }
    if (islandDestroyPoint == nullptr) {
        DestroyIsland();
        currentStatus = IslandStatus::Idle;
        return;
    }
    const glm::vec3 end = islandDestroyPoint->transform().position();
    pose.setPosition(engine::moveTowards(pose.position(), end, step));
    if (glm::distance(pose.position(), end) < destroyDistance) {
        DestroyIsland();
        currentStatus = IslandStatus::Idle;
    }
}

}  // namespace raft::game
