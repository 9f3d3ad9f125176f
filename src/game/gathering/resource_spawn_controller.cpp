/*
 * Turns two timers into floating objects placed at randomly drawn spawn points. DT counts down and
 * decides when something spawns, while groupSpawnDT counts up and decides whether that spawn is a
 * group; it is consulted only when DT runs out. onCreated must have filled spawnPoints before a
 * spawn falls due, since spawnResource leaves at once when the list is empty.
 */
#include "game/gathering/resource_spawn_controller.hpp"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "game/motion/auto_movement.hpp"
#include "game/state/data_controller.hpp"

namespace raft::game {

void ResourceSpawnController::onCreated() {
    spawnPoints.clear();
    if (spawnPointsParent != nullptr) {
        for (const auto& child : spawnPointsParent->children()) {
            spawnPoints.push_back(child.get());
        }
    }
    // The scene's mistakes, told once here rather than at every spawn.
    if (spawnPoints.empty()) {
        spdlog::warn("ResourceSpawnController has no spawn points; nothing will float by");
    }
    if (templates.size() < 2) {
        spdlog::warn(
            "ResourceSpawnController has {} templates, needs the material and the bag; "
            "bags come as single materials",
            templates.size());
    }
    // Written as a negation so that NaN is reported as well as zero and negative values.
    if (!(gapDiv > 0.0f)) {
        spdlog::warn("ResourceSpawnController gapDiv is {}; lines are laid one per row", gapDiv);
    }
}

void ResourceSpawnController::onFrame(float deltaTime) {
    if (isPaused) {
        return;
    }
    DT -= deltaTime;
    groupSpawnDT += deltaTime;
    if (DT < 0.0f) {
        // The overshoot is dropped: a long frame delays the rhythm rather than bunching spawns.
        DT = spawnInterval +
             static_cast<float>(DataController::boatLevel.get()) * intervalStepPerLevel;
        spawnResource();
    }
}

void ResourceSpawnController::RemoveStartingMaterials() {
    // Clearing the pointer makes a second call do nothing.
    if (startingMaterials != nullptr) {
        startingMaterials->destroy();
        startingMaterials = nullptr;
    }
}

float ResourceSpawnController::groupRoll() {
    return engine().random().range(0.0f, 1.0f);
}

void ResourceSpawnController::spawnResource() {
    // Leaving before the group timer is reset keeps a due group due.
    if (spawnPoints.empty() || templates.empty()) {
        return;
    }
    auto& random = engine().random();
    engine::SceneObject* point = spawnPoints[static_cast<std::size_t>(
        random.range(0, static_cast<int>(spawnPoints.size())))];

    const engine::SceneTemplate* chosen = &templates[0];
    std::int64_t count = 1;
    bool group = false;
    // A group replaces the single spawn that falls due, never comes between two of them.
    if (groupSpawnDT >= groupSpawnInterval || debugSpawnBag) {
        // debugSpawnLine wins over debugSpawnBag, and a roll of exactly 0.5 gives a line. Without
        // a second template the bag branch keeps the single material, which still counts as a
        // group and drifts faster.
        if (!debugSpawnLine && (groupRoll() > 0.5f || debugSpawnBag)) {
            if (templates.size() > 1) {
                chosen = &templates[1];
            }
        } else if (debugSpawnLine) {
            count = debugLineCount;
        } else {
            // Widened before multiplying, so a huge level cannot overflow. Level 3 gives 20; level
            // 199 gives 1000, the longest uncut line.
            count = static_cast<std::int64_t>(DataController::boatLevel.get()) * 5 + 5;
            if (count > maxLineCount) {
                spdlog::warn("a line of {} at raft level {} is cut to {}", count,
                             DataController::boatLevel.get(), maxLineCount);
                count = maxLineCount;
            }
        }
        groupSpawnDT = 0.0f;
        group = true;
    }

    const float perRow = gapDiv > 0.0f ? gapDiv : 1.0f;
    engine::Scene& scene = sceneObject().scene();
    for (std::int64_t i = 0; i < count; ++i) {
        engine::SceneObject& spawned = scene.instantiate(*chosen, point);
        // Rows of perRow across the spawn point's x; each member a further spawnGap / perRow
        // back along its z, so rows lie spawnGap apart and slant.
        const auto n = static_cast<float>(i);
        // With perRow 3 and spawnGap 2, member 4 gets x = 2 * 1 = 2 and z = 4 / 3 * 2, about 2.67.
        // Member 0 has no offset, so a single stays at its instantiated position.
        const glm::vec3 offset(spawnGap * std::fmod(n, perRow), 0.0f, n / perRow * spawnGap);
        spawned.transform().setLocalPosition(spawned.transform().localPosition() - offset);
        if (group) {
            if (auto* drift = spawned.getBehaviour<AutoMovement>()) {
                drift->speed *= groupSpeedFactor;
            }
        }
    }
}

}  // namespace raft::game
