#pragma once

#include <string>

#include "engine/single_instance.hpp"
#include "game/state/data_controller.hpp"

namespace raft::engine {
class SceneObject;
}

namespace raft::game {

// Cheats for development builds: materials, a fresh game, a better weapon, an attacking
// shark and the next island on demand. Player builds build the panel too but never show
// it.
class UIController_Debug : public engine::SingleInstance<UIController_Debug> {
  public:
    engine::SceneObject* UI = nullptr;
    // The button row that the panel's toggle folds away, and the ad test screen.
    engine::SceneObject* drawer = nullptr;
    engine::SceneObject* testScreen = nullptr;
    // The scene that starts the game over.
    std::string resetSceneName = "Loading";
    // The build's switch, held here so a test can play a player build in a development one.
    bool debugBuild = DataController::isDebugBuild;

    void AddResource();
    void ResetGame();
    void WeaponButtonOnClick();
    void SharkButtonOnClick();
    void IslandButtonOnClick();

    void ToggleDrawer();
    void OpenTestScreen();
    void CloseTestScreen();

    void onCreated() override;
};

}  // namespace raft::game
