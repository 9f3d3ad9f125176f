#pragma once

#include <cstdint>

#include "engine/single_instance.hpp"

namespace raft::engine {
class Label;
class SceneObject;
class Sprite;
}  // namespace raft::engine

namespace raft::game {

class CountingDisplay;

// The in-game heads-up display: the three material counters, the weapon indicator with
// the weapon's name and the sound switch, brought up to date from the save ten times a
// second.
class UIController_InGame : public engine::SingleInstance<UIController_InGame> {
  public:
    engine::SceneObject* UI = nullptr;
    CountingDisplay* wood = nullptr;
    CountingDisplay* plastic = nullptr;
    CountingDisplay* metal = nullptr;
    engine::SceneObject* emptyWeaponLabel = nullptr;
    engine::SceneObject* weaponGroup = nullptr;
    engine::Sprite* weaponIcon = nullptr;
    engine::Label* weaponNameLabel = nullptr;  // under the disc while there is a weapon
    engine::Sprite* soundIcon = nullptr;       // the speaker, crossed out while muted
    float DT = 0.0f;
    float updateInterval = 0.1f;

    void onFrame(float deltaTime) override;

    void Open();
    void Close();
    void Refresh_UI();
    // The speaker button: the other setting, kept in the save and heard at once.
    void SoundOnClick();

    static const char* weaponName(std::int32_t weaponLevel);
};

}  // namespace raft::game
