#include "game/flow/follow_save.hpp"

#include "game/raft/all_level_raft_controller.hpp"
#include "game/raft/ui_controller_upgrade.hpp"

namespace raft::game {

void followSave(engine::Engine& engine) {
    // The panel first: its refresh shows the raft of the level, whose parts are then found.
    if (auto* upgrades = UIController_Upgrade::find(engine)) {
        upgrades->Refresh();
    }
    if (auto* rafts = AllLevelRaftController::find(engine)) {
        rafts->SearchRaftItemsHealth();
    }
}

}  // namespace raft::game
