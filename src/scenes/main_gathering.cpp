// The gathering part of the main scene: where materials and rocks come from, what they look
// like, and the touch volume that sweeps them up.
//
// The camera looks down at 45 degrees from (0, 30, -30) with a half height of 12, so on the
// sea it sees x within about +-6.75 and z within about +-17. The current runs toward the
// viewer (-z): things enter at the top of the screen and leave at the bottom, passing the
// 5 x 5 raft at the origin on either side.

#include <glm/glm.hpp>

#include "engine/camera.hpp"
#include "engine/collider.hpp"
#include "engine/scene.hpp"
#include "engine/shape.hpp"
#include "game/gathering/resource.hpp"
#include "game/gathering/resource_collect_controller.hpp"
#include "game/gathering/resource_spawn_controller.hpp"
#include "game/gathering/rock_spawner.hpp"
#include "game/gathering/tdm_controller.hpp"
#include "game/gathering/touch_controller.hpp"
#include "game/gathering/touch_sphere.hpp"
#include "game/motion/auto_movement.hpp"
#include "game/motion/delayed_movement.hpp"
#include "game/motion/out_of_area_destroyer.hpp"
#include "game/motion/random_enable.hpp"
#include "game/tags.hpp"
#include "scenes/authoring.hpp"
#include "scenes/main_scene_parts.hpp"
#include "tuning/tuning.hpp"

namespace raft::scenes {

namespace {

using authoring::addShape;

// The editor values (intervals, speeds, lanes, radii) are in the tuning sheet under
// "gathering." (tuning/sheet.hpp), with their reasons.

// ---- Looks --------------------------------------------------------------------------------

using Kind = engine::Shape::Kind;

// A look starts inactive; the Resource shows the one it picks.
engine::SceneObject& look(engine::SceneObject& root, const char* name) {
    auto& object = root.createChild(name);
    object.setActive(false);
    return object;
}

// A brown log lying along the current, as drifting logs do, with a stub of a branch.
engine::SceneObject& woodLook(engine::SceneObject& root) {
    auto& wood = look(root, "Wood");
    addShape(wood, "Log", Kind::Cylinder, {0, 0, 0}, {0.5f, 1.6f, 0.5f},
             tuning::of(root).colour("palette.gathering.logBrown"), {90, 0, 0});
    addShape(wood, "Branch", Kind::Cylinder, {0.22f, 0.2f, 0.3f}, {0.14f, 0.45f, 0.14f},
             tuning::of(root).colour("palette.gathering.barkDark"), {0, 0, -40});
    return wood;
}

// A blue jerrycan bobbing upright, white cap on one shoulder.
engine::SceneObject& plasticLook(engine::SceneObject& root) {
    auto& plastic = look(root, "Plastic");
    addShape(plastic, "Can", Kind::Box, {0, 0.12f, 0}, {0.75f, 0.85f, 0.45f},
             tuning::of(root).colour("palette.gathering.jerrycanBlue"));
    addShape(plastic, "Cap", Kind::Cylinder, {0.22f, 0.6f, 0}, {0.2f, 0.16f, 0.2f},
             tuning::of(root).colour("palette.gathering.capWhite"));
    addShape(plastic, "Handle", Kind::Box, {-0.1f, 0.6f, 0}, {0.32f, 0.12f, 0.14f},
             tuning::of(root).colour("palette.gathering.jerrycanBlue"));
    return plastic;
}

// A grey oil barrel on its side, with two dark hoops.
engine::SceneObject& metalLook(engine::SceneObject& root) {
    auto& metal = look(root, "Metal");
    addShape(metal, "Barrel", Kind::Cylinder, {0, 0, 0}, {0.8f, 1.0f, 0.8f},
             tuning::of(root).colour("palette.gathering.barrelGrey"), {0, 0, 90});
    for (const float x : {-0.25f, 0.25f}) {
        addShape(metal, "Hoop", Kind::Cylinder, {x, 0, 0}, {0.85f, 0.07f, 0.85f},
                 tuning::of(root).colour("palette.gathering.hoopDark"), {0, 0, 90});
    }
    return metal;
}

// A fat sack tied at the neck with red rope.
engine::SceneObject& bagLook(engine::SceneObject& root) {
    auto& bag = look(root, "Sack");
    addShape(bag, "Body", Kind::Sphere, {0, 0.12f, 0}, {1.25f, 1.0f, 1.1f},
             tuning::of(root).colour("palette.gathering.sackBeige"));
    addShape(bag, "Tie", Kind::Cylinder, {0, 0.65f, 0}, {0.3f, 0.1f, 0.3f},
             tuning::of(root).colour("palette.gathering.ropeRed"));
    addShape(bag, "Tuft", Kind::Cone, {0, 0.85f, 0}, {0.42f, 0.32f, 0.42f},
             tuning::of(root).colour("palette.gathering.sackBeige"));
    return bag;
}

// What every floating object carries: the tag and collider the touch volume looks for, the
// drift on the current (the spawn point faces downstream, so +z is with it), and removal
// once it has floated out of the play area.
void floating(engine::SceneObject& root, float radius) {
    const auto& t = tuning::of(root);
    root.setTag(game::tags::floatObject);
    root.transform().setLocalPosition({0.0f, 0.2f, 0.0f});
    engine::Collider::sphere(root, radius);
    root.addBehaviour<game::AutoMovement>().speed = {0.0f, 0.0f, t.number("gathering.driftSpeed")};
    auto& limit = root.addBehaviour<game::OutOfAreaDestroyer>();
    limit.areaMin = t.vector("gathering.playArea.min");
    limit.areaMax = t.vector("gathering.playArea.max");
}

const engine::SceneTemplate floatingMaterial{
    "FloatingMaterial", [](engine::SceneObject& root) {
        floating(root, tuning::of(root).number("gathering.materialRadius"));
        auto& resource = root.addBehaviour<game::Resource>();
        resource.mesh = {&woodLook(root), &plasticLook(root), &metalLook(root)};
    }};

const engine::SceneTemplate floatingBag{
    "FloatingBag", [](engine::SceneObject& root) {
        floating(root, tuning::of(root).number("gathering.bagRadius"));
        auto& resource = root.addBehaviour<game::Resource>();
        resource.isBag = true;
        resource.mesh = {&bagLook(root)};
    }};

// Rocks come in three looks, one picked as each rock appears, so the sea does not repeat
// itself: a low boulder with a smaller one leaning on it, a flat reef stone, and a stack
// with weed on top. None has a collider, so touches pass them by.
const engine::SceneTemplate rock{
    "Rock", [](engine::SceneObject& root) {
        auto& boulders = root.createChild("Boulders");
        addShape(boulders, "Boulder", Kind::Sphere, {0, 0, 0}, {1.6f, 0.9f, 1.3f},
                 tuning::of(root).colour("palette.gathering.rockGrey"));
        addShape(boulders, "Stone", Kind::Sphere, {0.75f, -0.05f, -0.4f}, {0.8f, 0.6f, 0.7f},
                 tuning::of(root).colour("palette.gathering.rockGrey"));
        auto& reef = root.createChild("Reef");
        addShape(reef, "Slab", Kind::Sphere, {0, -0.1f, 0}, {2.0f, 0.5f, 1.2f},
                 tuning::of(root).colour("palette.gathering.rockDark"));
        addShape(reef, "Pebble", Kind::Sphere, {-0.7f, 0.0f, 0.5f}, {0.5f, 0.4f, 0.5f},
                 tuning::of(root).colour("palette.gathering.rockGrey"));
        auto& stack = root.createChild("Stack");
        addShape(stack, "Base", Kind::Sphere, {0, 0, 0}, {1.2f, 0.8f, 1.1f},
                 tuning::of(root).colour("palette.gathering.rockGrey"));
        addShape(stack, "Top", Kind::Sphere, {0.1f, 0.5f, 0.05f}, {0.7f, 0.5f, 0.6f},
                 tuning::of(root).colour("palette.gathering.rockDark"));
        addShape(stack, "Weed", Kind::Cone, {0.1f, 0.85f, 0.05f}, {0.3f, 0.35f, 0.3f},
                 tuning::of(root).colour("palette.gathering.weedGreen"));
        root.addBehaviour<game::RandomEnable>().items = {&boulders, &reef, &stack};
        const auto& t = tuning::of(root);
        auto& move = root.addBehaviour<game::DelayedMovement>();
        move.delay = t.number("gathering.rockDelay");
        move.movementSpeed = {0.0f, 0.0f, -t.number("gathering.driftSpeed")};
        move.movementType = game::DelayedMovement::MovementType::LocalPosition;
        auto& limit = root.addBehaviour<game::OutOfAreaDestroyer>();
        limit.areaMin = t.vector("gathering.playArea.min");
        limit.areaMax = t.vector("gathering.playArea.max");
    }};

}  // namespace

void buildGathering(engine::Scene& scene) {
    const auto& t = tuning::of(scene);
    const float spawnLineZ = t.number("gathering.spawnLineZ");
    // A single comes at its lane's point; a line's rows spread 2 x spawnGap outward from it
    // (the left points are mirrored for that), so with looks at most 1 wide every row stays
    // clear of the raft (|x| < 2.6) and inside the screen (|x| < 6.75).
    const float spawnPointXs[] = {
        t.number("gathering.lane.outerLeft"), t.number("gathering.lane.innerLeft"),
        t.number("gathering.lane.innerRight"), t.number("gathering.lane.outerRight")};
    // Three materials already drift down the lanes when the game opens, a few seconds
    // apart, while the first spawns are still under the counters.
    const glm::vec3 startingMaterials[] = {t.vector("gathering.startingMaterial.1"),
                                           t.vector("gathering.startingMaterial.2"),
                                           t.vector("gathering.startingMaterial.3")};
    auto& points = scene.createObject("ResourceSpawnPoints");
    for (const float x : spawnPointXs) {
        auto& point = points.createChild("SpawnPoint");
        point.transform().setLocalPosition({x, 0.0f, spawnLineZ});
        // Facing downstream: local +z is the current and a line trails back upstream, its
        // rows toward world +x, or toward -x on the left where the point is mirrored.
        point.transform().setLocalEulerAngles({0.0f, 180.0f, 0.0f});
        point.transform().setLocalScale({x < 0.0f ? -1.0f : 1.0f, 1.0f, 1.0f});
    }
    // Turned like the spawn points, so they drift with the current as the spawned ones do.
    auto& startingDrift = scene.createObject("StartingMaterials");
    startingDrift.transform().setLocalEulerAngles({0.0f, 180.0f, 0.0f});
    for (const glm::vec3& at : startingMaterials) {
        auto& material = scene.instantiate(floatingMaterial, &startingDrift);
        material.transform().setPosition(at);
    }

    auto& spawner =
        scene.createObject("ResourceSpawnController").addBehaviour<game::ResourceSpawnController>();
    spawner.spawnInterval = t.number("gathering.spawnInterval");
    spawner.templates = {floatingMaterial, floatingBag};
    spawner.spawnPointsParent = &points;
    spawner.startingMaterials = &startingDrift;
    spawner.spawnGap = t.number("gathering.spawnGap");
    spawner.gapDiv = t.number("gathering.gapDiv");
    spawner.groupSpawnInterval = t.number("gathering.groupSpawnInterval");

    // Rocks join a still object at the raft's origin once they set off, so whatever the
    // spawner may later be attached to does not carry them along.
    auto& rockLane = scene.createObject("RockLane");
    auto& rockSpawnerObject = scene.createObject("RockSpawner");
    rockSpawnerObject.transform().setLocalPosition(t.vector("gathering.rockSpawner"));
    auto& rocks = rockSpawnerObject.addBehaviour<game::RockSpawner>();
    rocks.rockTemplate = rock;
    rocks.allRaftParent = &rockLane;
    rocks.interval = t.number("gathering.rockInterval");

    // The touch volume exists only while a finger is down, so it starts inactive. The foam
    // disc shows the player where the sweep reaches.
    const float touchRadius = t.number("gathering.touchRadius");
    auto& cube = scene.createObject("TouchVolume");
    engine::Collider::sphere(cube, touchRadius, {}, true);
    cube.addBehaviour<game::TouchSphere>().stayInterval = t.number("gathering.stayInterval");
    addShape(cube, "Foam", Kind::Cylinder, {0, 0.02f, 0},
             {2.0f * touchRadius, 0.02f, 2.0f * touchRadius},
             tuning::of(scene).colour("palette.gathering.foamWhite"));
    cube.setActive(false);

    auto& touch = scene.createObject("TouchController").addBehaviour<game::TouchController>();
    if (auto* camera = scene.findWithTag(engine::mainCameraTag)) {
        touch.cam = camera->getBehaviour<engine::Camera>();
    }
    touch.cube = &cube;

    scene.createObject("ResourceCollectController")
        .addBehaviour<game::ResourceCollectController>()
        .resourceOverHeadDisplayOffset = t.vector("gathering.textOffset");
    // Its textManager is found at creation: the heads-up display builds the package.
    scene.createObject("TDMController").addBehaviour<game::TDMController>();
}

}  // namespace raft::scenes
