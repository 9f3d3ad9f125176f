// The voyage: the meter beside the play area, the island that comes at its end with the
// points it sails between, the camera's two views, and the island panel along the bottom.

#include <algorithm>
#include <array>

#include <spdlog/spdlog.h>
#include <glm/glm.hpp>

#include "engine/camera.hpp"
#include "engine/panel.hpp"
#include "engine/scene.hpp"
#include "engine/widget.hpp"
#include "game/screens/ui_controller_in_game.hpp"
#include "game/voyage/camera_controller.hpp"
#include "game/voyage/camera_lerp.hpp"
#include "game/voyage/island_controller.hpp"
#include "game/voyage/travel_controller.hpp"
#include "game/voyage/ui_controller_island.hpp"
#include "scenes/authoring.hpp"
#include "scenes/island_models.hpp"
#include "scenes/main_scene_parts.hpp"
#include "tuning/tuning.hpp"

namespace raft::scenes {

namespace {

using authoring::addSprite;
using authoring::addWidget;
using authoring::button;
using authoring::child;
using authoring::text;
using Align = engine::Label::Align;

// --- editor values ----------------------------------------------------------------------

// When the island is called up, where it sails and the camera's two views are in the
// tuning sheet under "voyage." (tuning/sheet.hpp), with their reasons.

// The meter: a slim track along the left edge between the counters and the upgrade panel,
// the island at its top, the raft climbing it and the percentage under it.
constexpr glm::vec2 meterSize{52.0f, 470.0f};
constexpr glm::vec2 meterAt{10.0f, 16.0f};  // from the left edge's middle
constexpr float trackLength = 360.0f;
constexpr float trackWidth = 14.0f;
constexpr float trackBottom = 40.0f;
constexpr glm::vec2 markerSize{44.0f, 44.0f};
constexpr glm::vec2 islandIconSize{48.0f, 48.0f};

// ---------------------------------------------------------------------------------------

engine::SceneObject& point(engine::SceneObject& parent, const char* name, glm::vec3 at) {
    auto& object = parent.createChild(name);
    object.transform().setLocalPosition(at);
    return object;
}

// A camera pose that looks at `centre` on the sea along `angles`.
engine::SceneObject& cameraPose(engine::SceneObject& parent, const char* name, glm::vec3 centre,
                                glm::vec3 angles) {
    auto& pose = parent.createChild(name);
    pose.transform().setLocalEulerAngles(angles);
    pose.transform().setLocalPosition(
        centre - pose.transform().forward() * tuning::of(parent).number("voyage.camera.distance"));
    return pose;
}

void buildIslands(engine::Scene& scene) {
    const auto& t = tuning::of(scene);
    auto& root = scene.createObject("Islands");
    auto& controller = root.addBehaviour<game::IslandController>();
    controller.islandTemplate = {"Island", [](engine::SceneObject& o) { buildIsland(o); }};
    controller.islandSpawnPoint = &point(root, "IslandSpawnPoint", t.vector("voyage.island.spawn"));
    controller.islandStayPoints = {
        &point(root, "IslandStayPoint_Small", t.vector("voyage.island.stay.small")),
        &point(root, "IslandStayPoint_Big", t.vector("voyage.island.stay.big"))};
    controller.islandDestroyPoint =
        &point(root, "IslandDestroyPoint", t.vector("voyage.island.removed"));
    controller.islandParent = &root;
    controller.islandMoveSpeed = t.number("voyage.island.speed");
    controller.destroyDistance = t.number("voyage.island.destroyDistance");
}

void buildCamera(engine::Scene& scene) {
    const auto& t = tuning::of(scene);
    engine::SceneObject* camera = scene.findWithTag(engine::mainCameraTag);
    if (camera == nullptr) {
        spdlog::error("main scene: no main camera; the island view is left out");
        return;
    }
    auto& root = scene.createObject("CameraController");
    auto& controller = root.addBehaviour<game::CameraController>();
    controller.mainCamera = camera;
    auto& normal = cameraPose(root, "NormalCameraPosition", t.vector("voyage.camera.normalCentre"),
                              t.vector("voyage.camera.normalAngles"));
    controller.normalCameraPosition = &normal;
    controller.islandCameraPositions = {
        &cameraPose(root, "IslandCameraPosition_Small",
                    t.vector("voyage.camera.islandCentre.small"),
                    t.vector("voyage.camera.islandAngles")),
        &cameraPose(root, "IslandCameraPosition_Big", t.vector("voyage.camera.islandCentre.big"),
                    t.vector("voyage.camera.islandAngles"))};
    controller.normalSize = t.number("voyage.camera.normalSize");
    controller.islandSize = t.number("voyage.camera.islandSize");

    // Speeds from the longest way of each kind, so the glide, turn and zoom end together.
    float way = 0.0f;
    float turn = 0.0f;
    for (const engine::SceneObject* pose : controller.islandCameraPositions) {
        way = std::max(way,
                       glm::distance(normal.transform().position(), pose->transform().position()));
        turn = std::max(turn, glm::degrees(glm::angle(glm::inverse(normal.transform().rotation()) *
                                                      pose->transform().rotation())));
    }
    controller.cameraMoveSpeed = way / t.number("voyage.camera.glide");
    controller.cameraRotateSpeed = turn / t.number("voyage.camera.glide");
    controller.sizeChangeSpeed =
        (t.number("voyage.camera.islandSize") - t.number("voyage.camera.normalSize")) /
        t.number("voyage.camera.glide");

    auto& follow = camera->addBehaviour<game::CameraLerp>();
    follow.moveSpeed = t.number("voyage.cameraFollow.move");
    follow.rotateSpeed = t.number("voyage.cameraFollow.turn");
    follow.stoppingDistance = t.number("voyage.cameraFollow.stop");
    follow.startupDelay = t.number("voyage.cameraFollow.delay");
}

void buildMeter(engine::Scene& scene, engine::SceneObject& hud) {
    const auto& t = tuning::of(scene);
    auto& voyage = scene.createObject("TravelController").addBehaviour<game::TravelController>();
    voyage.arrivingIslandProgressLv012 = t.number("voyage.arrivingProgress.small");
    voyage.arrivingIslandProgressLv3Plus = t.number("voyage.arrivingProgress.big");
    voyage.arrivedIslandProgress = t.number("voyage.arrivedProgress");
    voyage.smallRaftSpeedUp = t.number("voyage.smallRaftSpeedUp");

    auto& group = child(hud, "TravelGroup", engine::Anchor::Left, meterAt, meterSize);
    group.getBehaviour<engine::Widget>()->pivot = {0.0f, 0.5f};
    auto& track = child(group, "Track", engine::Anchor::Bottom, {0.0f, trackBottom},
                        {trackWidth, trackLength});
    addSprite(track, "Bar", tuning::of(hud).colour("palette.voyage.trackColour"));
    // The bar and the marker grow from the bottom of the track.
    auto& fill = child(track, "TravelBar", engine::Anchor::Bottom, {}, {trackWidth, 0.0f});
    auto& bar = addSprite(fill, "Bar", tuning::of(hud).colour("palette.voyage.fillColour"));
    auto& destination = child(track, "Island", engine::Anchor::Top,
                              {0.0f, islandIconSize.y * 0.5f + 4.0f}, islandIconSize);
    addSprite(destination, "Island", engine::Colour::white());
    // Named over the island, so the bar reads as the way there and not as a gauge.
    authoring::addLabel(child(track, "VoyageCaption", engine::Anchor::Top,
                              {0.0f, islandIconSize.y * 0.5f + 24.0f}, {80.0f, 18.0f}),
                        "VOYAGE", 14, tuning::of(hud).colour("palette.foam"), Align::Center);
    auto& marker = child(track, "HeadIcon", engine::Anchor::Bottom, {}, markerSize);
    marker.getBehaviour<engine::Widget>()->pivot = {0.5f, 0.5f};
    addSprite(marker, "RaftMarker", engine::Colour::white());
    auto& percentage = authoring::addLabel(
        child(group, "TravelPercentage", engine::Anchor::Bottom, {0.0f, 6.0f}, {64.0f, 26.0f}),
        "0%", 20, tuning::of(hud).colour("palette.foam"), Align::Center);
    group.setActive(false);

    voyage.travelGroup = &group;
    voyage.headIcon = &marker;
    voyage.travelBar = &bar;
    voyage.travelPercentageLabel = &percentage;
    voyage.headMinY = 0.0f;
    voyage.headMaxY = trackLength;
    voyage.travelBarMinLength = 0.0f;
    voyage.travelBarMaxLength = trackLength;
}

// Along the bottom, where the upgrade panel is while sailing: the chest, the weapon offer
// and the way back to sea, so the island and the raft stay in view above.
void buildIslandPanel(engine::SceneObject& canvas) {
    auto& panel = canvas.createChild("IslandUI");
    addWidget(panel, engine::Anchor::Stretch, {}, {});
    panel.addBehaviour<engine::Panel>();
    auto& island = panel.addBehaviour<game::UIController_Island>();
    island.UI = &panel;
    island.chestShare = tuning::of(canvas).number("voyage.chestShare");
    island.chestCollectFXTemplate = {"OpenedChest",
                                     [](engine::SceneObject& o) { buildOpenedChest(o); }};

    // Three columns of one height and, under them across the card, the line about the next
    // weapon: squeezed between the buttons it ran into them.
    auto& card = child(panel, "Card", engine::Anchor::Bottom, {0, 12}, {516, 246});
    addSprite(card, "Panel", tuning::of(canvas).colour("palette.ink"));
    text(card, "Heading", {0, -8}, {480, 28}, "ISLAND", 22,
         tuning::of(canvas).colour("palette.sand"));
    constexpr float columnTop = -40.0f;
    constexpr glm::vec2 sideButton{136, 166};

    // The chest, on the left.
    auto& chest = button(card, "chestButton", engine::Anchor::TopLeft, {14, columnTop}, sideButton,
                         "Button", tuning::of(canvas).colour("palette.sand"));
    chest.onClick = [&island] { island.ChestButtonOnClick(); };
    addSprite(child(chest.sceneObject(), "Icon", engine::Anchor::Top, {0, -8}, {100, 100}), "Chest",
              engine::Colour::white());
    text(chest.sceneObject(), "Text", {0, -112}, {130, 40}, "OPEN", 28,
         tuning::of(canvas).colour("palette.navy"));
    island.chestButton = &chest.sceneObject();

    // The weapon, in the middle: the next one's icon and the offer.
    auto& weapon = child(card, "Weapon", engine::Anchor::Top, {0, columnTop}, {208, sideButton.y});
    auto& disc = child(weapon, "IconDisc", engine::Anchor::Top, {0, -8}, {72, 72});
    addSprite(disc, "Circle", tuning::of(canvas).colour("palette.navy"));
    island.nextWeaponIcon =
        &addSprite(child(disc, "nextWeaponIcon", engine::Anchor::Center, {}, {54, 54}),
                   "Rock_Color", engine::Colour::white());
    auto& get = button(weapon, "weaponButton", engine::Anchor::Top, {0, -94}, {176, 56}, "Button",
                       tuning::of(canvas).colour("palette.buyGreen"));
    get.onClick = [&island] { island.GetWeaponButtonOnClick(); };
    island.weaponButtonLabel = &text(get.sceneObject(), "Text", {0, -10}, {170, 36}, "Get Stone",
                                     24, engine::Colour::white());
    island.weaponButton = &get.sceneObject();
    island.nextWeaponStats = &text(card, "nextWeaponStats", {0, columnTop - sideButton.y - 6},
                                   {488, 30}, "Stone: available after 1 shark attack", 17,
                                   tuning::of(canvas).colour("palette.foam"));

    // Back to sea, on the right.
    auto& leave = button(card, "leaveIslandButton", engine::Anchor::TopRight, {-14, columnTop},
                         sideButton, "Button", tuning::of(canvas).colour("palette.buyGreen"));
    leave.onClick = [&island] { island.LeaveIslandButtonOnClick(); };
    addSprite(child(leave.sceneObject(), "Icon", engine::Anchor::Top, {0, -14}, {88, 88}),
              "RaftMarker", engine::Colour::white());
    text(leave.sceneObject(), "Text", {0, -112}, {130, 40}, "SET SAIL", 24,
         engine::Colour::white());

    panel.setActive(false);
}

}  // namespace

void buildVoyage(engine::Scene& scene) {
    buildIslands(scene);
    buildCamera(scene);
    engine::SceneObject* canvas = scene.findByName("HUDCanvas");
    // Asked of the scene, not the engine: a scene built in the background is asleep, and
    // its controllers answer for nothing until it wakes.
    engine::SceneObject* hudObject = scene.findByName("UIController_InGame");
    auto* hud =
        hudObject == nullptr ? nullptr : hudObject->getBehaviour<game::UIController_InGame>();
    if (canvas == nullptr || hud == nullptr || hud->UI == nullptr) {
        spdlog::error(
            "main scene: no heads-up display; the voyage meter and island panel are "
            "left out");
        return;
    }
    buildMeter(scene, *hud->UI);
    buildIslandPanel(*canvas);
}

}  // namespace raft::scenes
