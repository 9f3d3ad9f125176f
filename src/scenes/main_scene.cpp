/*
 * Builds the main scene from an empty one: the camera and the sea floor first, then each part
 * through its own builder, then the game controller. Later builders find earlier objects by tag or
 * name, so the calls in buildMainScene depend on their order. The gulls are the one part built
 * here.
 */
#include "engine/camera.hpp"
#include "engine/collider.hpp"
#include "engine/scene.hpp"
#include "engine/shape.hpp"
#include "game/flow/game_controller.hpp"
#include "game/motion/auto_destroy.hpp"
#include "game/motion/delay_enable.hpp"
#include "game/motion/move_forward.hpp"
#include "game/state/coordinate_utilities.hpp"
#include "game/tags.hpp"
#include "scenes/authoring.hpp"
#include "scenes/main_scene_parts.hpp"
#include "scenes/scenes.hpp"
#include "tuning/tuning.hpp"

namespace raft::scenes {

namespace {

using authoring::addShape;

using game::seaFloorLayer;

// Two gulls cross the sky a few seconds into a session, high over the raft, and are gone
// once they are off screen: something to notice before the first catch.
constexpr float gullDelay = 7.0f;
constexpr float gullSpeed = 3.2f;
constexpr float gullLifetime = 9.0f;  // 29 units at 3.2 a second: across and out of view

void buildGulls(engine::Scene& scene) {
    auto& holder = scene.createObject("Gulls");
    auto& flock = holder.createChild("Flock");
    struct Gull {
        glm::vec3 at;
        float heading;
    };
    // The second gull starts 1.5 units behind and 0.4 above the first, on the same heading, so the
    // pair keeps its spacing all the way. At 80 degrees, 28.8 units of flight take the first from
    // x -14 to about 14.4.
    for (const Gull g : {Gull{{-14.0f, 5.0f, 2.0f}, 80.0f}, Gull{{-15.5f, 5.4f, 0.6f}, 80.0f}}) {
        auto& gull = flock.createChild("Gull");
        gull.transform().setLocalPosition(g.at);
        gull.transform().setLocalEulerAngles({0.0f, g.heading, 0.0f});
        addShape(gull, "Body", engine::Shape::Kind::Sphere, {}, {0.35f, 0.3f, 0.8f},
                 tuning::of(scene).colour("palette.scene.gullWhite"));
        addShape(gull, "Beak", engine::Shape::Kind::Cone, {0, 0, 0.45f}, {0.12f, 0.2f, 0.12f},
                 tuning::of(scene).colour("palette.scene.beakYellow"), {90, 0, 0});
        // Mirrors one wing: side -1 sits at x -0.6 with a roll of 18 degrees, side 1 at 0.6 with
        // -18, so both tips droop.
        for (const float side : {-1.0f, 1.0f}) {
            addShape(gull, "Wing", engine::Shape::Kind::Box, {side * 0.6f, 0.12f, 0.0f},
                     {1.0f, 0.05f, 0.35f}, tuning::of(scene).colour("palette.scene.gullGrey"),
                     {0, 0, side * -18.0f});
        }
        gull.addBehaviour<game::MoveForward>().speed = gullSpeed;
        gull.addBehaviour<game::AutoDestroy>().destroyAfter = gullLifetime;
    }
    // The delay sits on the holder, outside the flock it targets.
    auto& late = holder.addBehaviour<game::DelayEnable>();
    late.delay = gullDelay;
    late.target = &flock;
}
}  // namespace

void buildMainScene(engine::Scene& scene) {
    auto& cameraObject = scene.createObject("Main Camera");
    // buildVoyage finds the camera by this tag; without it the island view is left out with an
    // error.
    cameraObject.setTag(engine::mainCameraTag);
    cameraObject.transform().setLocalPosition({0.0f, 30.0f, -30.0f});
    cameraObject.transform().setLocalEulerAngles({45.0f, 0.0f, 0.0f});
    auto& camera = cameraObject.addBehaviour<engine::Camera>();
    camera.orthographicSize = 12.0f;

    auto& seaFloor = scene.createObject("SeaFloor");
    seaFloor.setTag(game::tags::seaFloor);
    seaFloor.setLayer(seaFloorLayer);
    // Far wider than the 90 units of water drawn below.
    engine::Collider::box(seaFloor, {400.0f, 0.1f, 400.0f});
    auto& sea = seaFloor.addBehaviour<engine::Shape>();
    sea.kind = engine::Shape::Kind::Water;
    sea.size = {90.0f, 0.0f, 90.0f};
    sea.colour = tuning::of(scene).colour("palette.scene.seaBlue");

    // The voyage, tutorial and rating builders look up HUDCanvas by name and skip their panels if
    // it is absent, so they follow buildHud.
    buildAnalytics(scene);
    buildAds(scene);
    buildRaft(scene);
    buildGathering(scene);
    buildHud(scene);
    buildRaftPanels(scene);
    buildSharks(scene);
    buildVoyage(scene);
    buildTutorial(scene);
    buildGulls(scene);
    buildOfflinePanel(scene);
    buildNotifications(scene);
    buildRatingPanel(scene);
    buildDebugPanel(scene);

    scene.createObject("GameController").addBehaviour<game::GameController>();
}

}  // namespace raft::scenes
