#include "game/voyage/ui_controller_island.hpp"

#include <cmath>
#include <string>

#include <spdlog/spdlog.h>

#include "engine/engine.hpp"
#include "engine/label.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"
#include "game/gathering/collection_system.hpp"
#include "game/gathering/resource.hpp"
#include "game/scene_links.hpp"
#include "game/state/data_controller.hpp"
#include "game/voyage/travel_controller.hpp"

namespace raft::game {

void UIController_Island::Open() {
    setActive(UI, true);
    Refresh();
}

void UIController_Island::Close() {
    setActive(UI, false);
}

void UIController_Island::Refresh() {
    // Each island brings one chest. The panel opens again at the same island when the
    // offline panel closes there; by then the chest may be open, and is not offered twice.
    setActive(chestButton, engine().findWithTag("Chest") != nullptr);

    const std::int32_t weapon = DataController::weaponLevel;
    const std::int32_t boatLevel = DataController::boatLevel;
    // Rows that leave a control alone keep what the last opening or pick left: by then the
    // button is hidden, because that opening hid it or the player took its weapon.
    if (DataController::sharkAttackCount == 0) {
        setActive(weaponButton, false);
        setText(nextWeaponStats, "available after 1 shark attack");
    } else if (weapon == 0) {
        setActive(weaponButton, true);
        setText(weaponButtonLabel, "Get Stone");
        nextWeaponLevel = 1;
        setText(nextWeaponStats, "require level 6 raft");
    } else if (weapon == 1) {
        if (boatLevel >= 5) {
            setActive(weaponButton, true);
            setText(weaponButtonLabel, "Get Spear");
            setSprite(nextWeaponIcon, "Spear_White");
            nextWeaponLevel = 2;
            setText(nextWeaponStats, "require level 9 raft");
        } else {
            setText(nextWeaponStats, "require level 6 raft");
        }
    } else if (weapon == 2) {
        if (boatLevel >= 8) {
            setActive(weaponButton, true);
            setText(weaponButtonLabel, "Get Bow");
            setSprite(nextWeaponIcon, "Bow_White");
            nextWeaponLevel = 3;
            setText(nextWeaponStats, "require level 15 raft");
        } else {
            setText(nextWeaponStats, "require level 9 raft");
        }
    } else {
        setActive(weaponButton, false);
        setSprite(nextWeaponIcon, "Bow_White");
        setText(nextWeaponStats, "require level 15 raft");
    }
}

void UIController_Island::ChestButtonOnClick() {
    setActive(chestButton, false);
    engine::SceneObject* chest = engine().findWithTag("Chest");
    if (chest == nullptr) {
        spdlog::warn("island panel: no chest on the island to open; nothing is paid");
        return;
    }

    // The price of the next raft at the moment of the tap, not at the arrival.
    const Cost cost = DataController::GetBoatUpgradeCost();
    DataController::wood = DataController::wood + std::trunc(cost.wood * chestShare);
    DataController::plastic = DataController::plastic + std::trunc(cost.plastic * chestShare);
    DataController::metal = DataController::metal + std::trunc(cost.metal * chestShare);

    if (auto* icons = CollectionSystem::instance()) {
        for (const auto type : {Resource::ResourceType::Wood, Resource::ResourceType::Plastic,
                                Resource::ResourceType::Metal}) {
            icons->Collect(static_cast<std::int32_t>(type), chestIconsPerMaterial, *chest);
        }
    }
    auto& opened = chest->scene().instantiate(chestCollectFXTemplate, chest);
    opened.setParent(chest->parent(), true);
    chest->destroy();
}

void UIController_Island::GetWeaponButtonOnClick() {
    DataController::weaponLevel = nextWeaponLevel;
    setActive(weaponButton, false);
}

void UIController_Island::LeaveIslandButtonOnClick() {
    Close();
    if (auto* voyage = TravelController::instance()) {
        voyage->LeaveIsland();
    }
}

}  // namespace raft::game
