#pragma once

#include <array>
#include <cstdint>

#include "engine/scene_template.hpp"
#include "engine/single_instance.hpp"

namespace raft::engine {
class SceneObject;
}

namespace raft::game {

// The island of each voyage: made at a spawn point when the voyage calls it up, it sails
// to a stay point beside the raft and waits there; when the raft leaves, it sails on to a
// removal point and is gone.
class IslandController : public engine::SingleInstance<IslandController> {
  public:
    enum class IslandStatus : std::int32_t { Idle = 0, Spawned = 1, Leaving = 2 };

    IslandStatus currentStatus = IslandStatus::Idle;
    engine::SceneTemplate islandTemplate;
    engine::SceneObject* islandSpawnPoint = nullptr;
    engine::SceneObject* islandParent = nullptr;
    engine::SceneObject* islandDestroyPoint = nullptr;
    // Entry 0 while the raft is at level 0 to 2, entry 1 from level 3 on.
    std::array<engine::SceneObject*, 2> islandStayPoints{};
    float islandMoveSpeed = 0.0f;
    float destroyDistance = 0.0f;

    // The island in play, or nullptr.
    engine::SceneObject* spawnedIsland() const;

    // A new island with a look drawn at random, kept in the save with the stay.
    void SpawnIsland();
    // The island of a stay the game was closed in, with the look it had, as far along its way
    // in as it would be after `secondsUnderWay` of sailing (at its stay point when that is
    // long enough).
    void RestoreIsland(std::int32_t look, float secondsUnderWay);
    void LeavingIsland() { currentStatus = IslandStatus::Leaving; }
    void DestroyIsland();

    void onFrame(float deltaTime) override;

  private:
    engine::SceneObject* spawn(std::int32_t look);
    engine::SceneObject* stayPoint() const;

    // Held by id: the island is checked every frame and must not dangle if something else
    // removes it.
    std::uint64_t spawnedIslandId_ = 0;
};

}  // namespace raft::game
