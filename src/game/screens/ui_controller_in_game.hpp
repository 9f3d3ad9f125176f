#pragma once

#include "engine/single_instance.hpp"

namespace raft::engine {
class SceneObject;
class Sprite;
}  // namespace raft::engine

namespace raft::game {

class CountingDisplay;

// The in-game heads-up display: the three material counters and the weapon indicator,
// brought up to date from the save ten times a second.
class UIController_InGame : public engine::SingleInstance<UIController_InGame> {
  public:
    engine::SceneObject* UI = nullptr;
    CountingDisplay* wood = nullptr;
    CountingDisplay* plastic = nullptr;
    CountingDisplay* metal = nullptr;
    engine::SceneObject* emptyWeaponLabel = nullptr;
    engine::SceneObject* weaponGroup = nullptr;
    engine::Sprite* weaponIcon = nullptr;
    float DT = 0.0f;
    float updateInterval = 0.1f;

    void onFrame(float deltaTime) override;

    void Open();
    void Close();
    void Refresh_UI();
};

}  // namespace raft::game
