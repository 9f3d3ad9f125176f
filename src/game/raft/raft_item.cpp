/*
 * Mirrors one part's saved health on screen. Creation finds the bar, its track and the flames by
 * child name and refreshes at once; after that a timer polls the save. Refresh only reads the
 * health, and it copes with pieces that were not found.
 */
#include "game/raft/raft_item.hpp"

#include <array>

#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"
#include "engine/widget.hpp"
#include "game/state/data_controller.hpp"
#include "game/state/other_utilities.hpp"

namespace raft::game {

namespace {

// Kept in the order of the enum's values, because nameOf uses the value as the index.
constexpr std::array<std::string_view, RaftItem::itemTypeCount> itemTypeNames = {
    "Pole", "Tent", "Barrel", "CampFire", "SteeringWheel", "SharkRack", "FishingPole"};

constexpr float refreshInterval = 0.1f;
constexpr int fireBelow = 50;
constexpr float barHeight = 100.0f;

}  // namespace

std::string_view RaftItem::nameOf(ItemType type) {
    const auto index = static_cast<std::int32_t>(type);
    if (index < 0 || index >= itemTypeCount) {
        return {};
    }
    return itemTypeNames[static_cast<std::size_t>(index)];
}

void RaftItem::onCreated() {
    if (engine::SceneObject* canvas = OtherUtilities::getChild(sceneObject(), "Canvas")) {
        if (engine::SceneObject* image = OtherUtilities::getChild(*canvas, "Image")) {
            // Colour and width belong to two behaviours of the same Image object, hence the two
            // lookups.
            _image = image->getBehaviour<engine::Sprite>();
            bar_ = image->getBehaviour<engine::Widget>();
        }
        back_ = OtherUtilities::getChild(*canvas, "Back");
    }
    _fireGroup = OtherUtilities::getChild(sceneObject(), "Damage Fire");
    Refresh();
}

void RaftItem::onFrame(float deltaTime) {
    DT += deltaTime;
    if (DT > refreshInterval) {
        DT = 0.0f;
        Refresh();
    }
}

void RaftItem::Refresh() {
    const int health = DataController::GetRaftItemHealth(static_cast<int>(type));
    const bool whole = health == DataController::intactHealth;
    if (_image != nullptr) {
        _image->sceneObject().setActive(!whole);
    }
    // The track behind the bar comes and goes with it.
    if (back_ != nullptr) {
        back_->setActive(!whole);
    }
    // The limit is exclusive: at 50 the bar is still green without flames, at 49 it is red with
    // them.
    const bool burning = !whole && health < fireBelow;
    if (_fireGroup != nullptr) {
        _fireGroup->setActive(burning);
    }
    // The bar is hidden now, so its size and colour can stay as they were; the next damage sets
    // both again.
    if (whole) {
        return;
    }
    // A wrecked part at 0 keeps its track and flames, with no bar on it.
    if (bar_ != nullptr) {
        // One unit of width for each point of health: 73 left makes a bar 73 wide.
        bar_->size = {static_cast<float>(health), barHeight};
    }
    if (_image != nullptr) {
        static const engine::Colour healthyGreen = OtherUtilities::CreateColorFromHex("#00F81E");
        _image->colour = burning ? engine::Colour{1.0f, 0.0f, 0.0f, 1.0f} : healthyGreen;
    }
}

}  // namespace raft::game
