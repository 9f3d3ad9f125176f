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
#include "game/state/panel_stack.hpp"
#include "game/tags.hpp"
#include "game/voyage/travel_controller.hpp"
#include "tuning/tuning.hpp"

namespace raft::game {

void UIController_Island::Open() {
    if (UI != nullptr) {
        PanelStack::current().open(Panel::Island);
    }
    setActive(UI, true);
    Refresh();
}

void UIController_Island::Close() {
    setActive(UI, false);
    PanelStack::current().close(Panel::Island);
}

void UIController_Island::Refresh() {
    // Each island brings one chest. The panel opens again at the same island when the
    // offline panel closes there, and after a restart there; an opened chest is not offered
    // twice.
    setActive(chestButton, !DataController::islandChestOpened && closedChest() != nullptr);

    // Every row sets every control. One left alone keeps what the panel was built with: a
    // stone on offer that gives weapon level 0, which took the stone from a crew holding it.
    // The icon is the weapon the line is about.
    struct Offer {
        bool shown;
        const char* caption;
        std::int32_t level;
        const char* icon;
        const char* stats;
    };
    const std::int32_t weapon = DataController::weaponLevel;
    const std::int32_t boatLevel = DataController::boatLevel;
    Offer offer{false, nullptr, 0, "Bow_White", bestWeaponLine};
    if (weapon <= 0 && DataController::sharkAttackCount <= 0) {
        offer = {false, nullptr, 0, "Rock_Color", firstAttackLine};
    } else if (weapon <= 0) {
        offer = {true, "Get Stone", 1, "Rock_Color", spearLine};
    } else if (weapon == 1) {
        offer = boatLevel >= spearBoatLevel ? Offer{true, "Get Spear", 2, "Spear_White", bowLine}
                                            : Offer{false, nullptr, 0, "Spear_White", spearLine};
    } else if (weapon == 2) {
        offer = boatLevel >= bowBoatLevel ? Offer{true, "Get Bow", 3, "Bow_White", lastWeaponLine}
                                          : Offer{false, nullptr, 0, "Bow_White", bowLine};
    }
    // One weapon an island, however often the panel opens again there (after time away,
    // after a restart): the next one waits for the next island.
    if (DataController::islandWeaponTaken && offer.shown) {
        offer = {false, nullptr, 0, offer.icon, oneWeaponLine};
    }
    setActive(weaponButton, offer.shown);
    if (offer.shown) {
        setText(weaponButtonLabel, offer.caption);
    }
    nextWeaponLevel = offer.level;
    setSprite(nextWeaponIcon, offer.icon);
    setText(nextWeaponStats, offer.stats);
}

void UIController_Island::ChestButtonOnClick() {
    setActive(chestButton, false);
    if (DataController::islandChestOpened) {
        spdlog::warn("island panel: this island's chest is already open; nothing is paid");
        return;
    }
    engine::SceneObject* chest = closedChest();
    if (chest == nullptr) {
        spdlog::warn("island panel: no chest on the island to open; nothing is paid");
        return;
    }

    // The price of the next raft at the moment of the tap, not at the arrival. The mark goes
    // with the pay, in the same frame and so the same commit: a game killed at any moment
    // has either both or neither.
    // The share is the single-precision value widened to double.
    const Cost cost = DataController::GetBoatUpgradeCost(tuning::of(engine()));
    const auto share = static_cast<double>(chestShare);
    DataController::wood = DataController::wood + std::trunc(cost.wood * share);
    DataController::plastic = DataController::plastic + std::trunc(cost.plastic * share);
    DataController::metal = DataController::metal + std::trunc(cost.metal * share);
    DataController::islandChestOpened = true;

    if (auto* icons = CollectionSystem::instance(engine())) {
        for (const auto type : {Resource::ResourceType::Wood, Resource::ResourceType::Plastic,
                                Resource::ResourceType::Metal}) {
            icons->Collect(static_cast<std::int32_t>(type), chestIconsPerMaterial, *chest);
        }
    }
    ShowOpenedChest();
}

void UIController_Island::ShowOpenedChest() {
    engine::SceneObject* chest = closedChest();
    if (chest == nullptr) {
        return;
    }
    auto& opened = chest->scene().instantiate(chestCollectFXTemplate, chest);
    opened.setParent(chest->parent(), true);
    chest->destroy();
}

engine::SceneObject* UIController_Island::closedChest() const {
    engine::SceneObject* chest = engine().findWithTag(tags::chest);
    return chest != nullptr && !chest->isDestroyed() ? chest : nullptr;
}

void UIController_Island::GetWeaponButtonOnClick() {
    setActive(weaponButton, false);
    // A pick only ever raises the weapon, whatever the panel was left showing.
    if (nextWeaponLevel > DataController::weaponLevel && !DataController::islandWeaponTaken) {
        DataController::weaponLevel = nextWeaponLevel;
        DataController::islandWeaponTaken = true;
    }
}

void UIController_Island::LeaveIslandButtonOnClick() {
    Close();
    if (auto* voyage = TravelController::instance(engine())) {
        voyage->LeaveIsland();
    }
}

}  // namespace raft::game
