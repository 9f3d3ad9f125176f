#include "game/screens/ui_controller.hpp"

#include <cstdint>
#include <string>

#include <spdlog/spdlog.h>

#include "engine/label.hpp"
#include "game/raft/all_level_raft_controller.hpp"
#include "game/raft/ui_controller_repair.hpp"
#include "game/raft/ui_controller_upgrade.hpp"
#include "game/screens/ui_controller_in_game.hpp"
#include "game/state/data_controller.hpp"
#include "game/state/panel_stack.hpp"
#include "game/voyage/travel_controller.hpp"
#include "game/voyage/ui_controller_island.hpp"

namespace raft::game {

namespace {

// A panel through its controller's instance; a scene without it skips that panel.
template <class PanelController>
void open(const engine::Engine& engine, const char* panelName) {
    if (auto* panel = PanelController::find(engine)) {
        panel->Open();
    } else {
        spdlog::warn("screen switch: the scene has no {} to open", panelName);
    }
}

template <class PanelController>
void close(const engine::Engine& engine) {
    if (auto* panel = PanelController::find(engine)) {
        panel->Close();
    }
}

}  // namespace

void UIController::onStart() {
    if (auto* voyage = TravelController::find(engine())) {
        arrivals_ = voyage->arrived.connect([this] { arrivedAtIsland(); });
        departures_ = voyage->departed.connect([this] { ShowInGameUI(); });
    }
    if (auto* repair = UIController_Repair::find(engine())) {
        repairWanted_ = repair->panelWanted.connect([this] { ShowRepairUI(); });
        repairDone_ = repair->panelDone.connect([this] { ShowInGameUI(); });
    }
}

// Under an open offline panel the island's screen waits: closing the panel opens it, by
// the voyage's status, so the two panels are never up at once.
void UIController::arrivedAtIsland() {
    if (!PanelStack::current().isOpen(Panel::Offline)) {
        ShowIslandUI();
    }
}

void UIController::onFrame(float /*deltaTime*/) {
    if (levelLabel == nullptr) {
        return;
    }
    // Players count raft levels from 1; the save counts from 0.
    std::string text =
        "Lv." + std::to_string(static_cast<std::int64_t>(DataController::boatLevel.get()) + 1);
    if (text != levelLabel->text) {
        levelLabel->text = std::move(text);
    }
}

// The screens, each as its set of panels in a fixed order. The offline panel is not among
// them: it opens over whatever screen is up and reopens the right one when it closes.
void UIController::CloseAll() {
    close<UIController_InGame>(engine());
    close<UIController_Upgrade>(engine());
    close<UIController_Repair>(engine());
    close<UIController_Island>(engine());
}

void UIController::ShowInGameUI() {
    CloseAll();
    open<UIController_InGame>(engine(), "in-game display");
    open<UIController_Upgrade>(engine(), "upgrade panel");
    // The repair and offline panels hide the rafts behind them.
    if (auto* rafts = AllLevelRaftController::instance(engine())) {
        rafts->ShowHideAllRiftParent(true);
    }
}

void UIController::ShowRepairUI() {
    CloseAll();
    open<UIController_Repair>(engine(), "repair panel");
}

void UIController::ShowIslandUI() {
    CloseAll();
    open<UIController_InGame>(engine(), "in-game display");
    open<UIController_Island>(engine(), "island panel");
}

}  // namespace raft::game
