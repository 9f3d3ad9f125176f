#include "engine/camera.hpp"
#include "engine/collider.hpp"
#include "engine/scene.hpp"
#include "engine/shape.hpp"
#include "game/state/coordinate_utilities.hpp"
#include "game/state/game_controller.hpp"
#include "scenes/authoring.hpp"
#include "scenes/main_scene_parts.hpp"
#include "scenes/scenes.hpp"

namespace raft::scenes {

namespace {

using authoring::addShape;

using game::seaFloorLayer;

constexpr engine::Colour seaBlue{0.12f, 0.55f, 0.78f, 1.0f};
constexpr engine::Colour logBrown{0.55f, 0.36f, 0.18f, 1.0f};
constexpr engine::Colour plankBrown{0.68f, 0.48f, 0.26f, 1.0f};
constexpr engine::Colour sailWhite{0.96f, 0.94f, 0.88f, 1.0f};
constexpr engine::Colour flagRed{0.90f, 0.25f, 0.20f, 1.0f};

// The first raft: five logs lashed under two planks, a mast with a sail and a flag.
void buildRaft(engine::Scene& scene) {
    auto& raft = scene.createObject("Raft");
    using Kind = engine::Shape::Kind;
    for (int i = 0; i < 5; ++i) {
        const float x = -2.0f + static_cast<float>(i);
        addShape(raft, "Log", Kind::Cylinder, {x, 0.3f, 0.0f}, {0.9f, 4.4f, 0.9f}, logBrown,
                 {90.0f, 0.0f, 0.0f});
    }
    for (const float z : {-1.4f, 1.4f}) {
        addShape(raft, "Plank", Kind::Box, {0.0f, 0.8f, z}, {5.2f, 0.15f, 0.6f}, plankBrown);
    }
    addShape(raft, "Mast", Kind::Cylinder, {0.0f, 2.6f, 0.6f}, {0.18f, 4.2f, 0.18f}, logBrown);
    addShape(raft, "Sail", Kind::Box, {0.0f, 2.9f, 0.75f}, {2.4f, 2.2f, 0.05f}, sailWhite);
    addShape(raft, "Flag", Kind::Cone, {0.0f, 4.9f, 0.6f}, {0.4f, 0.6f, 0.4f}, flagRed);
}

}  // namespace

void buildMainScene(engine::Scene& scene) {
    auto& cameraObject = scene.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    cameraObject.transform().setLocalPosition({0.0f, 30.0f, -30.0f});
    cameraObject.transform().setLocalEulerAngles({45.0f, 0.0f, 0.0f});
    auto& camera = cameraObject.addBehaviour<engine::Camera>();
    camera.orthographicSize = 12.0f;

    auto& seaFloor = scene.createObject("SeaFloor");
    seaFloor.setTag("SeaFloor");
    seaFloor.setLayer(seaFloorLayer);
    engine::Collider::box(seaFloor, {400.0f, 0.1f, 400.0f});
    auto& sea = seaFloor.addBehaviour<engine::Shape>();
    sea.kind = engine::Shape::Kind::Water;
    sea.size = {90.0f, 0.0f, 90.0f};
    sea.colour = seaBlue;

    buildRaft(scene);
    buildGathering(scene);
    buildHud(scene);

    scene.createObject("GameController").addBehaviour<game::GameController>();
}

}  // namespace raft::scenes
