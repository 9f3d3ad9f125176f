#include "game/flow/follow_save.hpp"

#include "engine/engine.hpp"
#include "game/raft/all_level_raft_controller.hpp"
#include "game/state/store_follower.hpp"

namespace raft::game {

void followSave(engine::Engine& engine) {
    // The views first: the raft of the level is shown, and its parts are then found.
    for (engine::Behaviour* behaviour : engine.activeBehaviours()) {
        if (auto* follower = dynamic_cast<StoreFollower*>(behaviour)) {
            follower->followStore();
        }
    }
    if (auto* rafts = AllLevelRaftController::find(engine)) {
        rafts->SearchRaftItemsHealth();
    }
}

}  // namespace raft::game
