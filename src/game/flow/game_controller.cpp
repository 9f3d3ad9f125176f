#include "game/flow/game_controller.hpp"

#include <spdlog/spdlog.h>

#include "game/offline/offline_controller.hpp"
#include "game/raft/ui_controller_upgrade.hpp"
#include "game/raft/upgrade_controller.hpp"
#include "game/screens/ui_controller.hpp"
#include "game/sharks/shark_controller.hpp"
#include "game/voyage/travel_controller.hpp"

namespace raft::game {

void GameController::onStart() {
    // The order matters: the upgrade panel and the raft are set up before the in-game
    // screen shows them, and the offline earnings come last because their panel may
    // replace that screen at once.
    if (auto* upgrades = UIController_Upgrade::instance(engine())) {
        upgrades->Initialise();
    }
    if (auto* rafts = UpgradeController::instance(engine())) {
        rafts->Initialise();
    }
    if (UIController* ui = UIController::find(engine())) {
        ui->ShowInGameUI();
    } else {
        spdlog::warn("main scene has no screen switch; the in-game screen stays as built");
    }
    // A game closed at an island comes back to it, over the in-game screen just shown.
    if (auto* voyage = TravelController::instance(engine())) {
        voyage->RestoreVoyage();
        if (UIController* ui = UIController::find(engine());
            ui != nullptr && voyage->currentTravelStatus == TravelStatus::Parked) {
            ui->ShowIslandUI();
        }
    }
    if (auto* sharks = SharkController::instance(engine())) {
        sharks->Initialise();
    }
    if (auto* offline = OfflineController::instance(engine())) {
        offline->Initialise();
    }
    startedUp_ = true;
    spdlog::info("main scene started");
}

}  // namespace raft::game
