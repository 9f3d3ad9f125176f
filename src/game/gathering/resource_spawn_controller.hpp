#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene_template.hpp"
#include "engine/single_instance.hpp"

namespace raft::engine {
class SceneObject;
}

namespace raft::game {

// Sends floating materials past the raft: one at a time on a rhythm that quickens with the
// raft level, and, once groupSpawnInterval has passed, a group in place of the next one:
// a bag, or a line of materials that grows with the raft level. Groups drift half as fast
// again as singles. The voyage pauses it at islands.
class ResourceSpawnController : public engine::SingleInstance<ResourceSpawnController> {
  public:
    // Each raft level takes this much off the time between spawns.
    static constexpr float intervalStepPerLevel = -0.2f;
    static constexpr float groupSpeedFactor = 1.5f;
    static constexpr std::int32_t debugLineCount = 30;
    // A line longer than this comes only from a save that was tampered with; it is cut
    // here rather than spawning millions of objects in one frame.
    static constexpr std::int64_t maxLineCount = 1000;

    float DT = 0.0f;                                // seconds to the next spawn; below 0 it spawns
    float spawnInterval = 0.0f;                     // seconds between spawns at raft level 0
    std::vector<engine::SceneTemplate> templates;   // 0: plain material, 1: bag
    std::vector<engine::SceneObject*> spawnPoints;  // built from spawnPointsParent
    engine::SceneObject* spawnPointsParent = nullptr;
    // The few materials already afloat when the scene opens, so a game starts with
    // something to catch.
    engine::SceneObject* startingMaterials = nullptr;
    float spawnGap = 0.0f;            // units between the members of a line
    float gapDiv = 0.0f;              // members per row of a line; above 0
    float groupSpawnInterval = 0.0f;  // least seconds between two groups
    float groupSpawnDT = 0.0f;        // seconds since the last group
    bool isPaused = false;            // freezes both timers
    bool debugSpawnBag = false;       // every spawn a bag (unless debugSpawnLine)
    bool debugSpawnLine = false;      // every group a line of 30

    void onCreated() override;
    void onFrame(float deltaTime) override;

    void Pause() { isPaused = true; }
    void Resume() { isPaused = false; }
    // For a game that opens at an island, or with one sailing in: the spawner has stood
    // still since the call-up, so the sea is empty, and materials the opening put there
    // would be catches the stay never had.
    void RemoveStartingMaterials();

  protected:
    // The draw that decides bag (above 0.5) or line; tests replace it to hit 0.5 exactly,
    // which the engine's random source never returns.
    virtual float groupRoll();

  private:
    void spawnResource();
};

}  // namespace raft::game
