#include "game/screens/ui_controller_debug.hpp"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/engine.hpp"
#include "engine/scene_object.hpp"
#include "game/sharks/shark_spawn_controller.hpp"
#include "game/voyage/travel_controller.hpp"
#include "tuning/tuning.hpp"

namespace raft::game {

void UIController_Debug::onCreated() {
    if (UI != nullptr) {
        UI->setActive(debugBuild);
    }
}

void UIController_Debug::AddResource() {
    // The one cheat that guards itself: the rest are out of reach once the panel is hidden.
    if (!debugBuild) {
        return;
    }
    for (const StoredValue<double>* material :
         {&DataController::wood, &DataController::plastic, &DataController::metal}) {
        *material = (material->get() + 10.0) * 10.0;
    }
}

void UIController_Debug::ResetGame() {
    DataController::setupNewGameVariables(tuning::of(engine()));
    // Straight to the loading scene, not through a background load: nothing of the old game
    // should run another frame on the new values.
    engine().loadScene(resetSceneName);
}

void UIController_Debug::WeaponButtonOnClick() {
    // Past the bow the crew would fight with the bow all the same, and the save's check
    // would take the level back to it.
    DataController::weaponLevel =
        std::min(DataController::weaponLevel + 1, DataController::highestWeaponLevel);
}

void UIController_Debug::SharkButtonOnClick() {
    if (auto* spawner = SharkSpawnController::instance(engine())) {
        spawner->debugSpawnAttackShark = true;
    } else {
        spdlog::warn("debug panel: the scene has no shark spawner to send a shark");
    }
}

void UIController_Debug::IslandButtonOnClick() {
    if (auto* voyage = TravelController::instance(engine())) {
        voyage->debugArrivingIsland = true;
    } else {
        spdlog::warn("debug panel: the scene has no voyage to call an island up");
    }
}

void UIController_Debug::ToggleDrawer() {
    if (drawer != nullptr) {
        drawer->setActive(!drawer->activeSelf());
    }
    if (testScreen != nullptr && drawer != nullptr && !drawer->activeSelf()) {
        testScreen->setActive(false);
    }
}

void UIController_Debug::OpenTestScreen() {
    if (testScreen != nullptr) {
        testScreen->setActive(true);
    }
}

void UIController_Debug::CloseTestScreen() {
    if (testScreen != nullptr) {
        testScreen->setActive(false);
    }
}

}  // namespace raft::game
