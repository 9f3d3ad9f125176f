/*
 * Counts play time, releases passing and attacking sharks into the scene and hands them to
 * SharkController's register. Each unpaused frame retries the spawn point search if the last one
 * found none, adds to the stored build-up towards an attack, and lets the spawn tick choose which
 * kind of shark to send. Sending an attacker sets isPaused, which halts all of onFrame, timers
 * included, until Resume is called. The build-up and the shark's life are kept in DataController,
 * so they outlast this object.
 */
#include "game/sharks/shark_spawn_controller.hpp"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/engine.hpp"
#include "engine/random.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "game/sharks/shark.hpp"
#include "game/sharks/shark_attack.hpp"
#include "game/sharks/shark_controller.hpp"
#include "game/state/data_controller.hpp"
#include "game/tags.hpp"
#include "tuning/tuning.hpp"

namespace raft::game {

void SharkSpawnController::onFrame(float deltaTime) {
    if (isPaused) {
        return;
    }
    // The flag starts false and is set only by a search that found nothing, so Initialise or
    // SearchSpawnPoints has to be called once before any retry happens.
    if (searchingSpawnPoints) {
        searchDT += deltaTime;
        if (searchDT > searchInterval) {
            searchDT = 0.0f;
            SearchSpawnPoints();
        }
    }

    attackSharkInternalDT += deltaTime;
    if (attackSharkInternalDT > 1.0f) {
        // The surplus over a second is dropped, not carried: a whole second of play is
        // counted once its frames have summed past it.
        attackSharkInternalDT = 0.0f;
        DataController::attackSharkSpawnDT = std::min(DataController::attackSharkSpawnDT + 1.0f,
                                                      DataController::maxAttackSharkSpawnDT);
        debugSharkAccTime = DataController::attackSharkSpawnDT;
        debugSharkAttackedCount = DataController::sharkAttackCount;
    }

    // The first attack comes early, on the voyage after the first island.
    if (DataController::sharkAttackCount == 0 && DataController::islandArrivalCount == 1 &&
        DataController::islandProgress > firstAttackProgress) {
        // Zeroed so that the play time before this early attack does not count towards the next
        // one too. Once a shark is sent, the pause keeps this condition from being tested again on
        // the next frame, while the attack count may still be 0.
        DataController::attackSharkSpawnDT = 0.0f;
        SpawnSharkAttack();
    }

    if (spawnStarted) {
        spawnDT += deltaTime;
        if (spawnDT > spawnInterval) {
            spawnDT = 0.0f;
            const float builtUp = DataController::attackSharkSpawnDT;
            if (builtUp >= attackSharkSpawnInterval) {
                // Only the interval's worth is spent: with an interval of 120 and 125 built up, 5
                // seconds go towards the next attack. As this is looked at on a spawn tick, an
                // attack that is due waits for the next tick.
                DataController::attackSharkSpawnDT = builtUp - attackSharkSpawnInterval;
                SpawnSharkAttack();
            } else {
                SpawnSharkNPC();
            }
        }
    }

    if (debugSpawnAttackShark) {
        // Tested after the pause check, so a request made while paused is kept and carried out on
        // the first frame after Resume.
        SpawnSharkAttack();
        debugSpawnAttackShark = false;
    }
}

void SharkSpawnController::SearchSpawnPoints() {
    // The whole list is replaced, and the two flags are always set as opposites: either the spawn
    // tick runs or the search is repeated.
    NPC_SpawnPoints = engine().findAllWithTag(tags::sharkSpawnPoint);
    spawnStarted = !NPC_SpawnPoints.empty();
    searchingSpawnPoints = NPC_SpawnPoints.empty();
}

void SharkSpawnController::SpawnSharkAttack() {
    // One index picks both the spawn point and the attack point, so the two arrays must be filled
    // in matching order.
    const std::size_t i = DataController::boatLevel > 2 ? 1 : 0;
    engine::SceneObject* spawnPoint = Attack_SpawnPoints[i];
    if (spawnPoint == nullptr || !Attack_sharkTemplate.valid()) {
        spdlog::warn("no attacking shark to send: the scene lacks its template or spawn point");
        return;
    }
    const engine::Transform& at = spawnPoint->transform();
    auto& object = sceneObject().scene().instantiate(Attack_sharkTemplate, spawnPoint,
                                                     at.position(), at.rotation());
    if (auto* shark = object.getBehaviour<Shark_Attack>()) {
        shark->Initialise(SharkType::AttackShark, Attack_Points[i]);
        if (auto* sharks = SharkController::instance(engine())) {
            sharks->AddShark(*shark);
        }
    }
    // A killed shark's successor starts at one level's life whatever its level; a survivor comes
    // back with what it had left, but never with more than its level allows (only a hand-edited
    // save holds more).
    const std::int32_t life = DataController::sharkCurrentLife;
    // With a maximum of 300 and a lifePerLevel of 100, a stored -10 becomes 100, 450 becomes 300,
    // and 80 stays 80.
    const std::int32_t most = DataController::GetSharkMaxLife(tuning::of(engine()));
    if (life <= 0) {
        DataController::sharkCurrentLife = lifePerLevel;
    } else if (life > most) {
        DataController::sharkCurrentLife = most;
    }
    // Reached only when a shark was instantiated; the early return above leaves the spawner
    // running, so passing sharks can still come.
    isPaused = true;
}

void SharkSpawnController::SpawnSharkNPC() {
    // The empty test also protects the random pick below, which would otherwise draw from an empty
    // range and index an empty list.
    if (NPC_SpawnPoints.empty() || !NPC_sharkTemplate.valid()) {
        return;
    }
    const int count = static_cast<int>(NPC_SpawnPoints.size());
    engine::SceneObject* point =
        NPC_SpawnPoints[static_cast<std::size_t>(engine().random().range(0, count))];
    const engine::Transform& at = point->transform();
    auto& object =
        sceneObject().scene().instantiate(NPC_sharkTemplate, point, at.position(), at.rotation());
    if (auto* shark = object.getBehaviour<Shark_NPC>()) {
        shark->Initialise(SharkType::NPC_WalkPass);
        if (auto* sharks = SharkController::instance(engine())) {
            sharks->AddShark(*shark);
        }
    }
}

}  // namespace raft::game
