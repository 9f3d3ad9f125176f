#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/scene_template.hpp"
#include "engine/single_instance.hpp"

namespace raft::engine {
class SceneObject;
}

namespace raft::game {

// Releases sharks on a fixed spawn tick: a passing shark at a random spawn point, and in
// its place an attacking shark whenever enough play time has built up since the last
// attack. The built-up time is stored, so an attack that was nearly due when the player
// quit comes soon after the next start.
class SharkSpawnController : public engine::SingleInstance<SharkSpawnController> {
  public:
    engine::SceneTemplate NPC_sharkTemplate;
    engine::SceneTemplate Attack_sharkTemplate;
    std::vector<engine::SceneObject*> NPC_SpawnPoints;
    // Entry 0 while the raft is at level 0 to 2, entry 1 from level 3 on.
    std::array<engine::SceneObject*, 2> Attack_SpawnPoints{};
    std::array<engine::SceneObject*, 2> Attack_Points{};
    bool spawnStarted = false;
    bool searchingSpawnPoints = false;
    bool isPaused = false;
    float spawnDT = 0.0f;
    float spawnInterval = 0.0f;
    float searchDT = 0.0f;
    float searchInterval = 0.0f;
    float attackSharkSpawnInterval = 0.0f;
    // How far into the voyage after the first island the first attack comes.
    float firstAttackProgress = 0.0f;
    // A new shark's life, whatever its level.
    std::int32_t lifePerLevel = 0;
    float attackSharkInternalDT = 0.0f;
    float debugSharkAccTime = 0.0f;
    std::int32_t debugSharkAttackedCount = 0;
    bool debugSpawnAttackShark = false;

    void SearchSpawnPoints();
    void SpawnSharkAttack();
    void SpawnSharkNPC();
    void Pause() { isPaused = true; }
    void Resume() { isPaused = false; }
    void Initialise() { SearchSpawnPoints(); }

    void onFrame(float deltaTime) override;
};

}  // namespace raft::game
