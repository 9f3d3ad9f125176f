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
    // The chest's share of the next raft upgrade's price.
    static constexpr double chestShare = static_cast<double>(0.15f);
    static constexpr std::int32_t chestIconsPerMaterial = 3;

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
    void GetWeaponButtonOnClick();
    void LeaveIslandButtonOnClick();
};

}  // namespace raft::game
