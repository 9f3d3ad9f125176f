/*
 * Runs an attack on two clocks driven from onFrame: shakeDT steps the rafts through a cycle of
 * waiting, moving left and moving back, and attackDT spaces the damage ticks. AttackStarted and
 * AttackStopped flip the switch that lets onFrame run both. Damage lands in the stored health list
 * through raft_health, while the tagged displays in raftItemsHealth are merely counted, to know
 * how many entries to lower. That count belongs to the raft on screen, so UpgradeController has it
 * gathered again once a new raft is up.
 */
#include "game/raft/all_level_raft_controller.hpp"

#include <algorithm>

#include <glm/glm.hpp>

#include "engine/engine.hpp"
#include "engine/scene_object.hpp"
#include "game/state/data_controller.hpp"
#include "game/state/raft_health.hpp"
#include "game/tags.hpp"

namespace raft::game {

namespace {

// The save's list has 20 entries: more displays than that would damage parts that are not
// there.
constexpr std::size_t mostDamagedParts = DataController::raftItemCount;

}  // namespace

void AllLevelRaftController::onFrame(float /*deltaTime*/) {
    if constexpr (DataController::isDebugBuild) {
        debugItemsHealth = DataController::raftItemsHealth.get();
    }
    // From level 2 up an empty list is searched for again each frame until something is found; a
    // frame spent searching neither shakes nor bites.
    if (raftItemsHealth.empty() && DataController::boatLevel.get() >= 2) {
        SearchRaftItemsHealth();
        return;
    }
    if (attackStarted) {
        HandleShaking();
        RefreshRaftItemsDamage();
    }
}

void AllLevelRaftController::AttackStarted() {
    attackStarted = true;
    // In WaitingToMove this is the delay before the first lurch; later waits use waitDuration
    // instead.
    shakeDT = startDuration;
}

void AllLevelRaftController::AttackStopped() {
    attackStarted = false;
}

void AllLevelRaftController::SearchRaftItemsHealth() {
    raftItemsHealth = engine().findAllWithTag(tags::damageDisplay);
}

void AllLevelRaftController::HandleShaking() {
    if (allLevelRafts == nullptr) {
        return;
    }
    auto& rafts = allLevelRafts->transform();
    const float dt = engine().time().deltaTime;
    const glm::vec3 step{moveSpeed * dt, 0.0f, 0.0f};
    switch (currentStatus) {
        case Status::WaitingToMove:
            shakeDT -= dt;
            if (shakeDT <= 0.0f) {
                currentStatus = Status::MovingLeft;
                shakeDT = moveDuration;
            }
            break;
        // This phase and the next share one duration and one speed, so their moves roughly cancel:
        // 0.2 seconds at 0.5 units a second goes 0.1 left, then 0.1 back. Unequal phases would let
        // the rafts drift during a long attack.
        case Status::MovingLeft:
            shakeDT -= dt;
            if (shakeDT <= 0.0f) {
                currentStatus = Status::RestoringPosition;
                shakeDT = moveDuration;
            } else {
                rafts.setLocalPosition(rafts.localPosition() - step);
            }
            break;
        case Status::RestoringPosition:
            shakeDT -= dt;
            if (shakeDT <= 0.0f) {
                currentStatus = Status::WaitingToMove;
                shakeDT = waitDuration;
            } else {
                rafts.setLocalPosition(rafts.localPosition() + step);
            }
            break;
    }
}

void AllLevelRaftController::RefreshRaftItemsDamage() {
    attackDT += engine().time().deltaTime;
    if (!(attackDT > attackInterval)) {
        return;
    }
    attackDT = 0.0f;
    const std::size_t parts = std::min(raftItemsHealth.size(), mostDamagedParts);
    // Every bite of the tick lands on one copy of the list, written back once.
    auto health = raft_health::HealthList::read();
    for (std::size_t i = 0; i < parts; ++i) {
        const int type = static_cast<int>(i);
        // The upper end of the range is not drawn, hence the + 1: bites of 2 to 4 ask for range(2,
        // 5).
        const int bite = engine().random().range(leastBite, mostBite + 1);
        health.set(type, health.health(type) - bite);
    }
    health.write();
}

void AllLevelRaftController::ShowHideAllRiftParent(bool show) {
    if (allRaftsParent != nullptr) {
        allRaftsParent->setActive(show);
    }
}

}  // namespace raft::game
