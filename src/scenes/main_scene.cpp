#include "engine/camera.hpp"
#include "engine/collider.hpp"
#include "engine/scene.hpp"
#include "game/state/game_controller.hpp"
#include "scenes/scenes.hpp"

namespace raft::scenes {

namespace {

// The layer the sea floor is on: touch rays look for it.
constexpr int seaFloorLayer = 14;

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

    scene.createObject("GameController").addBehaviour<game::GameController>();
}

}  // namespace raft::scenes
