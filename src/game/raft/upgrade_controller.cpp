/*
 * Chooses which raft object is on screen for the stored level, and plays an animation in its place
 * while an upgrade runs. StartUpgradeAnimation hides the rafts and sets upgradeAnimationDT,
 * onFrame counts it down, and FinishUpgradeAnimation brings up the new raft. While that timer is
 * above zero Refresh does nothing, so no raft appears over the animation. Level changes from
 * elsewhere are picked up by followStore.
 */
#include "game/raft/upgrade_controller.hpp"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/scene_object.hpp"
#include "game/raft/all_level_raft_controller.hpp"
#include "game/state/data_controller.hpp"

namespace raft::game {

// A level past the last raft shows the last one: with 3 rafts, level 5 gives index 2. With no
// rafts the result is still 0, so callers must check for an empty list before indexing.
std::size_t UpgradeController::raftIndexFor(int level) const {
    if (rafts.empty() || level <= 0) {
        return 0;
    }
    return std::min(static_cast<std::size_t>(level), rafts.size() - 1);
}

void UpgradeController::Initialise() {
    HideAll();
    Refresh();
}

void UpgradeController::HideAll() {
    for (engine::SceneObject* raft : rafts) {
        if (raft != nullptr) {
            raft->setActive(false);
        }
    }
    for (engine::SceneObject* animation : upgradeAnimations) {
        if (animation != nullptr) {
            animation->setActive(false);
        }
    }
}

void UpgradeController::Refresh() {
    if (upgradeAnimationDT > 0.0f) {
        return;
    }
    const int level = DataController::boatLevel.get();
    // Remembered so that followStore can tell when the stored level has moved away from what is on
    // screen.
    shownLevel_ = level;
    const std::size_t shown = raftIndexFor(level);
    for (std::size_t i = 0; i < rafts.size(); ++i) {
        if (rafts[i] != nullptr) {
            rafts[i]->setActive(i == shown);
        }
    }
    if (Lv0Group != nullptr) {
        Lv0Group->setActive(level <= 0);
    }
    if (Lv1AboveGroup != nullptr) {
        Lv1AboveGroup->setActive(level > 0);
    }
}

void UpgradeController::StartUpgradeAnimation() {
    // The new level's groups first (the raft sets sail as it is bought); its raft waits
    // for the animation.
    Refresh();
    const int level = DataController::boatLevel.get();
    // Animation 0 belongs to the step up to level 1, so level 3 plays index 2. The subtraction is
    // held at 0 before the cast, as a negative number would become a huge index.
    const auto index = static_cast<std::size_t>(std::max(level - 1, 0));
    if (level < 1 || index >= upgradeAnimations.size() || index >= animationLengths.size() ||
        upgradeAnimations[index] == nullptr) {
        spdlog::warn("raft level {} has no upgrade animation; the new raft shows at once", level);
        upgradeAnimationDT = 0.0f;
        Refresh();
        return;
    }
    // A length of 0 or less would never run out, leaving no raft on screen.
    upgradeAnimationDT = std::max(animationLengths[index], 1e-3f);
    // Hides the raft that the Refresh above has just shown, along with any animation still up from
    // an earlier upgrade.
    HideAll();
    playing_ = upgradeAnimations[index];
    playing_->setActive(true);
}

void UpgradeController::onFrame(float deltaTime) {
    if (upgradeAnimationDT > 0.0f) {
        upgradeAnimationDT -= deltaTime;
        if (upgradeAnimationDT <= 0.0f) {
            FinishUpgradeAnimation();
        }
    }
    followStore();
}

void UpgradeController::followStore() {
    if (!isUpgrading() && shownLevel_ != DataController::boatLevel.get()) {
        Refresh();
    }
}

void UpgradeController::FinishUpgradeAnimation() {
    if (playing_ != nullptr) {
        playing_->setActive(false);
        playing_ = nullptr;
    }
    if (!rafts.empty()) {
        // The level is read again at the end rather than remembered from the start, so a further
        // upgrade bought during the animation shows the right raft.
        if (engine::SceneObject* raft = rafts[raftIndexFor(DataController::boatLevel.get())]) {
            raft->setActive(true);
        }
    }
    if (auto* damage = AllLevelRaftController::instance(engine())) {
        // The search comes after the new raft is activated, and before the damage call, which uses
        // the size of the list. That call forces no bite: it adds one frame to the damage clock
        // and lowers health only if the interval has been passed.
        damage->SearchRaftItemsHealth();
        damage->RefreshRaftItemsDamage();
    }
}

}  // namespace raft::game
