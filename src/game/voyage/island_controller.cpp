/*
 * Keeps at most one island in play and moves it according to the status. A spawn replaces the
 * island still there; onFrame then carries the new one to the stay point and holds it, until
 * LeavingIsland changes the status and it goes on to the destroy point and is removed. The island
 * is looked up by id each time, so its removal elsewhere just ends the movement. The stay point is
 * chosen anew from boatLevel each frame, so a level change can shift a waiting island.
 */
#include "game/voyage/island_controller.hpp"

#include <spdlog/spdlog.h>
#include <glm/glm.hpp>

#include "engine/engine.hpp"
#include "engine/random.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "game/motion/random_enable.hpp"
#include "game/state/data_controller.hpp"

namespace raft::game {

engine::SceneObject* IslandController::spawnedIsland() const {
    if (spawnedIslandId_ == 0) {
        return nullptr;
    }
    engine::SceneObject* island = engine().findById(spawnedIslandId_);
    // An object already marked destroyed counts as gone, even while the engine can still find it.
    return island != nullptr && !island->isDestroyed() ? island : nullptr;
}

void IslandController::SpawnIsland() {
    spawn(-1);
}

void IslandController::RestoreIsland(std::int32_t look, float secondsUnderWay) {
    engine::SceneObject* island = spawn(look);
    engine::SceneObject* stay = stayPoint();
    // The negated test also catches NaN, which leaves the island at its spawn point.
    if (island == nullptr || stay == nullptr || !(secondsUnderWay > 0.0f)) {
        return;
    }
    auto& pose = island->transform();
    // Same speed as in onFrame: at islandMoveSpeed 2, 5 seconds under way put the island 10 units
    // along.
    pose.setPosition(engine::moveTowards(pose.position(), stay->transform().position(),
                                         islandMoveSpeed * secondsUnderWay));
}

engine::SceneObject* IslandController::spawn(std::int32_t look) {
    if (spawnedIsland() != nullptr) {
        DestroyIsland();
    }
    // The previous island is already gone by now; if its status was still set, the next onFrame
    // finds no island and returns to Idle.
    if (islandSpawnPoint == nullptr) {
        spdlog::warn("islands: the scene has no spawn point; no island comes");
        return nullptr;
    }
    auto& island = sceneObject().scene().instantiate(islandTemplate, islandSpawnPoint);
    island.setParent(islandParent, true);
    spawnedIslandId_ = island.id();
    currentStatus = IslandStatus::Spawned;

    // The look is drawn here rather than when the island starts, so that it is saved in the
    // same frame as the stay it belongs to.
    if (auto* looks = island.getBehaviour<RandomEnable>();
        looks != nullptr && !looks->items.empty()) {
        const int count = static_cast<int>(looks->items.size());
        // A negative look, such as the -1 from SpawnIsland, asks for a draw without a warning;
        // with 4 looks, a saved 4 is warned about and redrawn.
        if (look < 0 || look >= count) {
            if (look >= count) {
                spdlog::warn(
                    "islands: the saved islandLook {} is not one of the {} looks; one is "
                    "drawn",
                    look, count);
            }
            look = engine().random().range(0, count);
        }
        looks->pick = look;
        DataController::islandLook = look;
    }
    return &island;
}

engine::SceneObject* IslandController::stayPoint() const {
    return islandStayPoints[DataController::boatLevel > 2 ? 1 : 0];
}

void IslandController::DestroyIsland() {
    if (engine::SceneObject* island = spawnedIsland()) {
        island->destroy();
    }
    // Cleared at once, so spawnedIsland returns nullptr from here on.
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
        if (engine::SceneObject* stay = stayPoint(); stay != nullptr) {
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
    // The comparison is strict, so destroyDistance must be above 0 for an island resting exactly
    // on the point to be removed.
    if (glm::distance(pose.position(), end) < destroyDistance) {
        DestroyIsland();
        currentStatus = IslandStatus::Idle;
    }
}

}  // namespace raft::game
