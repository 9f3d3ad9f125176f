#pragma once

#include <optional>
#include <vector>

#include "engine/single_instance.hpp"
#include "game/state/store_follower.hpp"

namespace raft::engine {
class SceneObject;
}

namespace raft::game {

// Shows the raft of the current level, and plays the one-off upgrade animation when the
// level rises before the new raft takes its place. It follows the stored level itself.
class UpgradeController : public engine::SingleInstance<UpgradeController>, public StoreFollower {
  public:
    std::vector<engine::SceneObject*> rafts;
    // Entry n - 1 plays, for animationLengths[n - 1] seconds, when the level becomes n.
    std::vector<engine::SceneObject*> upgradeAnimations;
    std::vector<float> animationLengths;
    engine::SceneObject* Lv0Group = nullptr;
    engine::SceneObject* Lv1AboveGroup = nullptr;
    float upgradeAnimationDT = 0.0f;

    void onFrame(float deltaTime) override;
    // Shows the raft of the stored level when that is not the one shown, unless an upgrade
    // animation holds the stage.
    void followStore() override;

    void Initialise();
    void Refresh();
    void StartUpgradeAnimation();
    void FinishUpgradeAnimation();
    bool isUpgrading() const { return upgradeAnimationDT > 0.0f; }

    // The raft a level shows: a level outside the rafts there are (a save edited or
    // from a game with more rafts) shows the nearest one.
    std::size_t raftIndexFor(int level) const;

  private:
    void HideAll();
    // The animation that is playing, so it is the one stopped even if the level has
    // moved on in the meantime.
    engine::SceneObject* playing_ = nullptr;
    // The level the rafts were last set for.
    std::optional<int> shownLevel_;
};

}  // namespace raft::game
