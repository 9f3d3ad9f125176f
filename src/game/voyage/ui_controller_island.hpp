#pragma once

#include <cstdint>

#include "engine/scene_template.hpp"
#include "engine/single_instance.hpp"

namespace raft::engine {
class Label;
class SceneObject;
class Sprite;
}  // namespace raft::engine

namespace raft::game {

// The panel of a stay at an island: its chest, which pays a share of the next raft's
// price, the crew's next weapon once it has earned it, and the way back to sea.
class UIController_Island : public engine::SingleInstance<UIController_Island> {
  public:
    // The chest's share of the next raft upgrade's price (voyage.chestShare).
    float chestShare = 0.0f;
    static constexpr std::int32_t chestIconsPerMaterial = 3;
    // The raft levels (as the save counts them, from 0) that bring the spear and the bow.
    static constexpr std::int32_t spearBoatLevel = 5;
    static constexpr std::int32_t bowBoatLevel = 8;
    // The line under the offer, about the weapon after it (players count rafts from 1).
    static constexpr const char* firstAttackLine = "Stone: available after 1 shark attack";
    static constexpr const char* spearLine = "Spear: needs a level 6 raft";
    static constexpr const char* bowLine = "Bow: needs a level 9 raft";
    static constexpr const char* lastWeaponLine = "Bow: the best weapon";
    static constexpr const char* bestWeaponLine = "Bow: the crew has the best weapon";
    static constexpr const char* oneWeaponLine = "One weapon an island: the next waits ahead";

    engine::SceneObject* UI = nullptr;
    engine::SceneObject* chestButton = nullptr;
    engine::SceneTemplate chestCollectFXTemplate;
    engine::SceneObject* weaponButton = nullptr;
    engine::Label* nextWeaponStats = nullptr;
    engine::Label* weaponButtonLabel = nullptr;
    std::int32_t nextWeaponLevel = 0;
    engine::Sprite* nextWeaponIcon = nullptr;

    void Open();
    void Close();
    void Refresh();
    void ChestButtonOnClick();
    // The island's closed chest becomes the opened one, with nothing paid: the tap's own
    // last step, and how a stay restored after a restart shows a chest opened before it.
    void ShowOpenedChest();
    void GetWeaponButtonOnClick();
    void LeaveIslandButtonOnClick();

  private:
    engine::SceneObject* closedChest() const;
};

}  // namespace raft::game
