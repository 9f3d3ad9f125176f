// The islands the raft puts in at, and the treasure chest waiting on each one's beach.
//
// The camera looks down at 45 degrees toward +z, so how high a point shows on screen goes
// with y + z and how near it is with y - z. An island is a low dome of sand with a grassy
// rise on its far side (+z, and a little -x, away from the raft), where the tall things
// stand: palms, the hut, the crags. The chest has the near, raft side of the beach to
// itself, in front of all of them, so nothing can stand between it and the player.
//
// The renderer has no depth buffer: it sorts triangles by their middles, far ones first.
// A big flat face (a cylinder's cap, a box's top) is a few long triangles whose middles
// lie far from most of the face, and would paint over what stands on it; so the ground
// here is squashed spheres, whose many small facets sort where they are. What stands on
// the ground, and the chest's bands and lock on the chest, are moved toward the camera
// along its line of sight: they show in the very same place and sort in front of what
// they stand on. So the models are drawn for this camera only, and the island's root
// must not be turned.

#include "scenes/island_models.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/scene_object.hpp"
#include "engine/shape.hpp"
#include "game/motion/appear_scale_change.hpp"
#include "game/motion/auto_rotate.hpp"
#include "game/motion/random_enable.hpp"
#include "game/tags.hpp"
#include "scenes/authoring.hpp"
#include "tuning/tuning.hpp"

namespace raft::scenes {

namespace {

using authoring::addShape;
using Kind = engine::Shape::Kind;

// ---- Colours ------------------------------------------------------------------------------

// Brighter than white, so the glint stays white on the side the sun leaves in shade.

// ---- Sizes --------------------------------------------------------------------------------

// Nothing of an island goes deeper than this under the sea's rest height: what lies wholly
// under the water is still sorted and filled before the sea covers it.
constexpr float lowest = -0.2f;

// Things standing on the ground are moved toward the camera along its line of sight by
// this much: they show in the very same place, and the facets of the ground round their
// foot, which reach under them, sort behind them.
constexpr float standLift = 0.25f;

// In the chest's own space the lock is on the -z side. Turned this far it faces between
// the camera and the raft: straight at the raft, the lock would be edge-on to the player.
constexpr float chestYaw = -35.0f;
constexpr float chestWidth = 0.9f;
constexpr float chestDepth = 0.6f;
constexpr float bodyHeight = 0.42f;
constexpr float lidBase = 0.14f;  // the straight part of the lid, below its rounded top
constexpr float lidRise = 0.14f;  // how far the rounded top rises above it
constexpr float bandX = 0.29f;
// Thrown back past upright, so the lid leans on its hinge and the gold shows.
constexpr float lidOpenDegrees = 110.0f;
// How far the bands and the lock are moved toward the camera: past the long triangles of
// the lid's rounded top, which would otherwise cut the bands into pieces.
constexpr float bandLift = 0.2f;
// The chest stands a little further out than the rest, so nothing on the ground sorts
// in front of it.
constexpr float chestLift = 0.3f;

// ---- Helpers ------------------------------------------------------------------------------

engine::SceneObject& group(engine::SceneObject& parent, const char* name, glm::vec3 position,
                           glm::vec3 euler = glm::vec3(0.0f)) {
    auto& object = parent.createChild(name);
    object.transform().setLocalPosition(position);
    object.transform().setLocalEulerAngles(euler);
    return object;
}

glm::vec3 lifted(glm::vec3 at, float by = standLift) {
    return at + glm::vec3(0.0f, by, -by);
}

// A solid whose local z runs from `from` to `to`, its local y as near `up` as that allows.
engine::Shape& addAlong(engine::SceneObject& parent, const char* name, Kind kind, glm::vec3 from,
                        glm::vec3 to, glm::vec3 up, glm::vec2 across, engine::Colour colour) {
    const glm::vec3 along = to - from;
    const glm::vec3 z = glm::normalize(along);
    const glm::vec3 y = glm::normalize(up - z * glm::dot(up, z));
    const glm::vec3 x = glm::cross(y, z);
    auto& shape = addShape(parent, name, kind, (from + to) * 0.5f,
                           {across.x, across.y, glm::length(along)}, colour);
    shape.sceneObject().transform().setLocalRotation(glm::quat_cast(glm::mat3(x, y, z)));
    return shape;
}

// A low mound: a squashed sphere, set no deeper than `lowest`.
struct Dome {
    glm::vec3 centre;
    glm::vec3 size;  // across, twice its height over its middle, and deep
};

void addDome(engine::SceneObject& parent, const char* name, const Dome& dome,
             engine::Colour colour) {
    addShape(parent, name, Kind::Sphere, dome.centre, dome.size, colour);
}

// How high the dome's top is over a point, on the ideal surface (its facets lie a little
// under it), or below the sea off its edge: where to stand things on it.
float heightOn(const Dome& dome, float x, float z) {
    const glm::vec2 d = (glm::vec2(x, z) - glm::vec2(dome.centre.x, dome.centre.z)) /
                        (glm::vec2(dome.size.x, dome.size.z) * 0.5f);
    const float across = glm::dot(d, d);
    if (across >= 1.0f) {
        return -1.0f;
    }
    return dome.centre.y + dome.size.y * 0.5f * std::sqrt(1.0f - across);
}

// Pale water in a ring round the beach: flat strips along its edge that reach under the
// sand no further than needed to meet it between strips. A strip reaching far under the
// beach would sort over its near edge.
void addShallows(engine::SceneObject& look, const Dome& beach) {
    constexpr int strips = 10;
    constexpr float width = 0.7f;
    constexpr float under = 0.25f;
    const glm::vec2 middle(beach.centre.x, beach.centre.z);
    const glm::vec2 half(beach.size.x * 0.5f, beach.size.z * 0.5f);
    const float length = 1.1f * 2.0f * std::numbers::pi_v<float> * std::max(half.x, half.y) /
                         static_cast<float>(strips);
    for (int i = 0; i < strips; ++i) {
        const float a = 2.0f * std::numbers::pi_v<float> * (static_cast<float>(i) + 0.5f) /
                        static_cast<float>(strips);
        const glm::vec2 rim = middle + half * glm::vec2(std::cos(a), std::sin(a));
        const glm::vec2 out = glm::normalize(glm::vec2(std::cos(a) / half.x, std::sin(a) / half.y));
        const glm::vec2 at = rim + out * (width * 0.5f - under);
        const float yaw = glm::degrees(std::atan2(out.x, out.y));
        addShape(look, "Shallows", Kind::Plane, {at.x, 0.005f, at.y}, {length, 1.0f, width},
                 tuning::of(look).colour("palette.island.shallowsBlue"), {0.0f, yaw, 0.0f});
    }
}

// The sand with its shallows and, on its far side, a rise. `on` stands things on them.
struct Ground {
    Dome beach;
    Dome rise;
    glm::vec3 on(float x, float z) const {
        return {x, std::max({heightOn(beach, x, z), heightOn(rise, x, z), 0.0f}), z};
    }
};

void addGround(engine::SceneObject& look, const Ground& ground, engine::Colour rise) {
    addShallows(look, ground.beach);
    addDome(look, "Beach", ground.beach, tuning::of(look).colour("palette.island.sandWarm"));
    addDome(look, "Rise", ground.rise, rise);
}

// ---- Palms --------------------------------------------------------------------------------

struct Palm {
    glm::vec3 base;
    float height;   // along the trunk
    float bend;     // degrees the trunk curves over its height
    float heading;  // the way it leans, degrees from +x toward +z
    float spin;     // degrees the crown is turned about the trunk, so no two look alike
};

// A trunk of three banded pieces curving over, a crown of six drooping fronds and a
// coconut under them. The trunk goes a little into the ground at `base`.
void addPalm(engine::SceneObject& parent, const Palm& palm) {
    constexpr int pieces = 3;
    constexpr float widths[pieces] = {0.34f, 0.29f, 0.25f};
    const float piece = palm.height / pieces;
    const float turn = palm.bend / pieces;
    auto& root = group(parent, "Palm", lifted(palm.base - glm::vec3(0.0f, 0.1f, 0.0f)),
                       {0.0f, -palm.heading, 0.0f});
    engine::SceneObject* at = &group(root, "Trunk", {}, {0.0f, 0.0f, -turn * 0.5f});
    for (int i = 0; i < pieces; ++i) {
        const float w = widths[i];
        addShape(*at, "Bark", Kind::Cylinder, {0.0f, piece * 0.5f, 0.0f}, {w, piece * 1.06f, w},
                 i % 2 == 0 ? tuning::of(parent).colour("palette.island.trunkBrown")
                            : tuning::of(parent).colour("palette.island.trunkDark"));
        if (i + 1 < pieces) {
            at = &group(*at, "Bend", {0.0f, piece, 0.0f}, {0.0f, 0.0f, -turn});
        }
    }
    // The crown rights itself a little from the lean, as a palm's does.
    auto& crown = group(*at, "Crown", {0.0f, piece, 0.0f}, {0.0f, palm.spin, turn});
    constexpr int fronds = 6;
    const glm::vec3 up{0.0f, 1.0f, 0.0f};
    for (int i = 0; i < fronds; ++i) {
        const float a = glm::radians(360.0f * static_cast<float>(i) / fronds);
        const glm::vec3 out{std::cos(a), 0.0f, std::sin(a)};
        const float length = i % 2 == 0 ? 1.6f : 1.35f;
        const float droop = glm::radians(i % 2 == 0 ? 30.0f : 20.0f);
        addAlong(crown, "Frond", Kind::Sphere, out * 0.05f + up * 0.1f,
                 out * (length * std::cos(droop)) + up * (0.1f - length * std::sin(droop)), up,
                 {0.5f, 0.07f},
                 i % 2 == 0 ? tuning::of(parent).colour("palette.island.frondGreen")
                            : tuning::of(parent).colour("palette.island.frondDark"));
    }
    addShape(crown, "Coconut", Kind::Sphere, {0.1f, -0.1f, -0.1f}, glm::vec3(0.22f),
             tuning::of(parent).colour("palette.island.coconutBrown"));
}

// ---- Small things -------------------------------------------------------------------------

// A boulder bedded in the ground at `at`, never deeper than the island goes; returns the
// top of it.
glm::vec3 addRock(engine::SceneObject& parent, glm::vec3 at, glm::vec3 size, float yaw,
                  std::optional<engine::Colour> tint = std::nullopt) {
    const engine::Colour colour =
        tint.value_or(tuning::of(parent).colour("palette.island.rockGrey"));
    at.y = std::max(at.y + size.y * 0.1f, lowest + size.y * 0.5f);
    at = lifted(at);
    addShape(parent, "Rock", Kind::Sphere, at, size, colour, {0.0f, yaw, 0.0f});
    return at + glm::vec3(0.0f, size.y * 0.5f, 0.0f);
}

// A tuft of grass on top of a rock, moved a little further toward the camera than the rock.
void addTuft(engine::SceneObject& parent, glm::vec3 top, float size, engine::Colour colour) {
    addShape(parent, "Tuft", Kind::Cone, lifted(top, 0.1f), {size, size * 0.7f, size}, colour);
}

// A block of rock standing on end, tipped by `euler`: the crags of the rocky isle.
void addCrag(engine::SceneObject& parent, glm::vec3 at, glm::vec3 size, glm::vec3 euler,
             engine::Colour colour) {
    addShape(parent, "Crag", Kind::Box, at, size, colour, euler);
}

void addBush(engine::SceneObject& parent, glm::vec3 at, float size) {
    addShape(parent, "Bush", Kind::Sphere, lifted(at), {size, size * 0.7f, size},
             tuning::of(parent).colour("palette.island.grassDark"));
}

// ---- The looks ----------------------------------------------------------------------------

// A round island: two palms leaning apart over a grassy rise, rocks at the water's edge.
void buildPalmPair(engine::SceneObject& look) {
    const Ground ground{{{0.0f, 0.05f, 0.1f}, {7.5f, 0.5f, 7.2f}},
                        {{-0.9f, 0.45f, 1.0f}, {4.2f, 1.3f, 3.8f}}};
    addGround(look, ground, tuning::of(look).colour("palette.island.grassGreen"));
    addPalm(look, {ground.on(-1.6f, 1.3f), 3.2f, 26.0f, 160.0f, 10.0f});
    addPalm(look, {ground.on(-0.3f, 1.9f), 2.6f, 22.0f, 60.0f, 40.0f});
    addBush(look, ground.on(-0.6f, 0.2f), 0.8f);
    addBush(look, ground.on(-2.4f, 0.3f), 0.6f);
    addRock(look, ground.on(2.4f, 1.3f), {1.1f, 0.8f, 0.9f}, 20.0f);
    addRock(look, ground.on(3.1f, 0.5f), {0.6f, 0.45f, 0.55f}, -30.0f,
            tuning::of(look).colour("palette.island.rockDark"));
    addRock(look, ground.on(-2.9f, -1.1f), {0.7f, 0.5f, 0.6f}, 50.0f);
}

// A wider island with a thatched hut among three palms.
void buildHutGrove(engine::SceneObject& look) {
    const Ground ground{{{0.0f, 0.05f, 0.2f}, {7.6f, 0.5f, 7.0f}},
                        {{-0.8f, 0.45f, 1.3f}, {5.0f, 1.3f, 3.8f}}};
    addGround(look, ground, tuning::of(look).colour("palette.island.grassGreen"));

    auto& hut = group(look, "Hut", lifted(ground.on(-0.9f, 1.5f) - glm::vec3(0.0f, 0.15f, 0.0f)));
    addShape(hut, "Wall", Kind::Cylinder, {0.0f, 0.5f, 0.0f}, {1.5f, 1.0f, 1.5f},
             tuning::of(look).colour("palette.island.hutWall"));
    addShape(hut, "Roof", Kind::Cone, {0.0f, 1.5f, 0.0f}, {2.1f, 1.1f, 2.1f},
             tuning::of(look).colour("palette.island.thatch"));
    // The door looks out toward the chest and the raft, moved along the line of sight so it
    // sorts in front of the wall, and low enough to stay clear of the eaves, which the
    // moved door would sort in front of too.
    constexpr float doorTurn = 30.0f;
    const glm::vec3 door{0.74f * std::sin(glm::radians(doorTurn)), 0.33f,
                         -0.74f * std::cos(glm::radians(doorTurn))};
    addShape(hut, "Door", Kind::Box, lifted(door), {0.42f, 0.54f, 0.03f},
             tuning::of(look).colour("palette.island.doorDark"), {0.0f, -doorTurn, 0.0f});

    addPalm(look, {ground.on(-2.4f, 0.5f), 3.1f, 24.0f, 200.0f, 0.0f});
    addPalm(look, {ground.on(0.8f, 2.1f), 2.8f, 24.0f, 40.0f, 25.0f});
    addPalm(look, {ground.on(-1.7f, 2.1f), 3.4f, 16.0f, 150.0f, 50.0f});
    addRock(look, ground.on(2.9f, 1.3f), {0.8f, 0.55f, 0.7f}, 10.0f);
    addRock(look, ground.on(-3.1f, -1.3f), {0.6f, 0.4f, 0.5f}, -20.0f,
            tuning::of(look).colour("palette.island.rockDark"));
}

// A rocky isle: a heap of boulders and crags with a tiny flag on top, and one palm bent
// far over the sand toward the raft.
void buildRockyIsle(engine::SceneObject& look) {
    const Ground ground{{{0.1f, 0.05f, -0.1f}, {7.3f, 0.5f, 6.9f}},
                        {{-1.0f, 0.35f, 1.3f}, {3.4f, 1.1f, 2.8f}}};
    addGround(look, ground, tuning::of(look).colour("palette.island.rockGrey"));
    addRock(look, {-1.9f, 0.8f, 1.6f}, {1.8f, 1.3f, 1.6f}, 15.0f,
            tuning::of(look).colour("palette.island.rockDark"));
    const glm::vec3 middleTop = addRock(look, {-0.2f, 0.7f, 1.9f}, {1.5f, 1.0f, 1.3f}, -25.0f);
    const glm::vec3 leftTop = addRock(look, {-2.5f, 0.4f, 0.3f}, {1.2f, 0.8f, 1.0f}, 40.0f);
    addRock(look, {-0.7f, 0.4f, 0.4f}, {1.0f, 0.6f, 0.8f}, 70.0f,
            tuning::of(look).colour("palette.island.rockDark"));
    addCrag(look, {-1.2f, 1.8f, 2.1f}, {0.85f, 2.2f, 0.8f}, {6.0f, 30.0f, -5.0f},
            tuning::of(look).colour("palette.island.rockGrey"));
    addCrag(look, {0.1f, 1.5f, 2.3f}, {0.7f, 1.4f, 0.7f}, {-6.0f, -20.0f, 12.0f},
            tuning::of(look).colour("palette.island.rockDark"));
    addTuft(look, leftTop, 0.5f, tuning::of(look).colour("palette.island.grassGreen"));
    addTuft(look, middleTop, 0.45f, tuning::of(look).colour("palette.island.grassDark"));

    // A tiny flag on the highest crag, as if someone got here first.
    auto& flag = group(look, "Flag", {-1.25f, 2.85f, 2.1f});
    addShape(flag, "Pole", Kind::Cylinder, {0.0f, 0.5f, 0.0f}, {0.06f, 1.0f, 0.06f},
             tuning::of(look).colour("palette.island.poleBrown"));
    addShape(flag, "Cloth", Kind::Box, {0.27f, 0.84f, 0.0f}, {0.5f, 0.3f, 0.04f},
             tuning::of(look).colour("palette.island.flagRed"));

    addPalm(look, {ground.on(0.6f, 0.8f), 3.0f, 55.0f, 10.0f, 20.0f});
    addRock(look, ground.on(2.6f, 0.9f), {0.7f, 0.5f, 0.6f}, 30.0f);
    addRock(look, ground.on(-2.7f, -1.2f), {0.8f, 0.55f, 0.7f}, -10.0f,
            tuning::of(look).colour("palette.island.rockDark"));
}

// ---- The chest ----------------------------------------------------------------------------

// Along the camera's line of sight toward it, in the space of a part of the chest turned
// by `turn` within the chest's own turned space.
glm::vec3 towardCamera(float by, glm::quat turn = glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) {
    const glm::quat yaw = glm::angleAxis(glm::radians(chestYaw), glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::quat unturn = glm::inverse(yaw * turn);
    return unturn * glm::vec3(0.0f, by, -by);
}

// A gold strap across a face: a thin plate from `from` to `to` standing off the face along
// `out`, moved toward the camera. Plates and not rings or boxes round the chest: the large
// faces a ring or box would hide inside the wood would show once moved.
void addStrap(engine::SceneObject& parent, glm::vec3 from, glm::vec3 to, glm::vec3 out,
              glm::quat turn = glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) {
    constexpr float thickness = 0.02f;
    constexpr float width = 0.08f;
    const glm::vec3 off = out * (thickness * 0.5f) + towardCamera(bandLift, turn);
    // A little long, so the plates round the lid meet at its edges.
    const glm::vec3 over = (to - from) * 0.06f;
    addAlong(parent, "Band", Kind::Box, from - over + off, to + over + off, out, {width, thickness},
             tuning::of(parent).colour("palette.island.gold"));
}

// The lid from its hinge at the top of the back: a straight rim and a rounded top, with a
// gold band over each end. The bands follow the facets of the rounded top the camera sees,
// from the front edge over the ridge.
void buildLid(engine::SceneObject& lid) {
    const glm::quat turn = lid.transform().localRotation();
    const float middle = -chestDepth * 0.5f;
    const float front = middle - (chestDepth + 0.04f) * 0.5f;
    addShape(lid, "Rim", Kind::Box, {0.0f, lidBase * 0.5f, middle},
             {chestWidth + 0.04f, lidBase, chestDepth + 0.04f},
             tuning::of(lid).colour("palette.island.lidWood"));
    // A cylinder lying along x, its lower half inside the rim; its facets meet every 30
    // degrees, one ridge on top.
    const float topDepth = chestDepth + 0.02f;
    addShape(lid, "Top", Kind::Cylinder, {0.0f, lidBase, middle},
             {lidRise * 2.0f, chestWidth + 0.04f, topDepth},
             tuning::of(lid).colour("palette.island.lidWood"), {0.0f, 0.0f, 90.0f});
    auto onTop = [&](float x, float degrees) {
        const float a = glm::radians(degrees);
        return glm::vec3(x, lidBase + lidRise * std::cos(a),
                         middle + topDepth * 0.5f * std::sin(a));
    };
    for (const float side : {-1.0f, 1.0f}) {
        const float x = side * bandX;
        addStrap(lid, {x, 0.0f, front}, {x, lidBase, front}, {0.0f, 0.0f, -1.0f}, turn);
        for (float a = -90.0f; a < 30.0f; a += 30.0f) {
            const glm::vec3 from = onTop(x, a);
            const glm::vec3 to = onTop(x, a + 30.0f);
            const glm::vec3 along = to - from;
            const glm::vec3 out = glm::normalize(glm::vec3(0.0f, along.z, -along.y));
            addStrap(lid, from, to, out, turn);
        }
    }
}

// The chest in its own turned space, its base at the origin; the lid shut or thrown back.
engine::SceneObject& buildChestModel(engine::SceneObject& parent, bool open) {
    auto& model = group(parent, "Model", lifted({}, chestLift), {0.0f, chestYaw, 0.0f});
    addShape(model, "Body", Kind::Box, {0.0f, bodyHeight * 0.5f, 0.0f},
             {chestWidth, bodyHeight, chestDepth},
             tuning::of(parent).colour("palette.island.chestWood"));
    const float front = -chestDepth * 0.5f;
    for (const float side : {-1.0f, 1.0f}) {
        addStrap(model, {side * bandX, 0.0f, front}, {side * bandX, bodyHeight, front},
                 {0.0f, 0.0f, -1.0f});
    }
    auto& lid = group(model, "Lid", {0.0f, bodyHeight, chestDepth * 0.5f},
                      {open ? lidOpenDegrees : 0.0f, 0.0f, 0.0f});
    buildLid(lid);
    // The lock hangs from the lid's rim over the body's front.
    const glm::vec3 lock{0.0f, bodyHeight - 0.04f, front - 0.03f};
    addShape(model, "Lock", Kind::Box, lock + towardCamera(bandLift + 0.06f), {0.17f, 0.2f, 0.05f},
             tuning::of(parent).colour("palette.island.goldBright"));
    addShape(model, "Keyhole", Kind::Box,
             lock + glm::vec3(0.0f, -0.03f, -0.03f) + towardCamera(bandLift + 0.1f),
             {0.05f, 0.08f, 0.02f}, tuning::of(parent).colour("palette.island.keyholeBlack"));
    return model;
}

}  // namespace

void buildIsland(engine::SceneObject& root) {
    auto& picker = root.addBehaviour<game::RandomEnable>();
    void (*const looks[islandLookCount])(engine::SceneObject&) = {buildPalmPair, buildHutGrove,
                                                                  buildRockyIsle};
    for (int i = 0; i < islandLookCount; ++i) {
        auto& look = root.createChild("Look_" + std::to_string(i));
        looks[i](look);
        picker.items.push_back(&look);
    }
    auto& chest = group(root, "Chest", islandChestSpot);
    chest.setTag(game::tags::chest);
    buildChestModel(chest, false);
}

void buildOpenedChest(engine::SceneObject& root) {
    auto& model = buildChestModel(root, true);
    // Heaped over the rim, a coin and a gem on top of the pile and a couple spilt on the sand.
    addShape(model, "Gold", Kind::Sphere, {0.0f, bodyHeight, 0.0f}, {0.82f, 0.34f, 0.52f},
             tuning::of(root).colour("palette.island.gold"));
    addShape(model, "Coin", Kind::Cylinder,
             glm::vec3(0.16f, bodyHeight + 0.15f, -0.06f) + towardCamera(0.05f),
             {0.16f, 0.03f, 0.16f}, tuning::of(root).colour("palette.island.goldBright"),
             {14.0f, 0.0f, -20.0f});
    addShape(model, "Gem", Kind::Sphere,
             glm::vec3(-0.08f, bodyHeight + 0.15f, 0.04f) + towardCamera(0.05f), glm::vec3(0.15f),
             tuning::of(root).colour("palette.island.gemRed"));
    for (const glm::vec3 at : {glm::vec3(0.6f, 0.02f, -0.45f), glm::vec3(-0.58f, 0.02f, -0.48f)}) {
        addShape(model, "Coin", Kind::Cylinder, at, {0.17f, 0.03f, 0.17f},
                 tuning::of(root).colour("palette.island.gold"));
    }

    // A four-pointed star spinning over the gold, tipped to face the camera: face on it
    // flashes, edge on it vanishes.
    auto& glint = group(root, "Glint", {0.0f, 1.15f, 0.0f});
    glint.addBehaviour<game::AutoRotate>().rotateSpeed = {0.0f, 220.0f, 0.0f};
    auto& star = group(glint, "Star", {}, {45.0f, 0.0f, 0.0f});
    addShape(star, "Ray", Kind::Sphere, {}, {0.08f, 0.6f, 0.02f},
             tuning::of(root).colour("palette.island.glintWhite"));
    addShape(star, "Ray", Kind::Sphere, {}, {0.44f, 0.08f, 0.02f},
             tuning::of(root).colour("palette.island.glintWhite"));

    auto& pop = root.addBehaviour<game::AppearScaleChange>();
    pop.startScale = glm::vec3(0.3f);
    pop.maxScale = glm::vec3(1.25f);
    pop.finalScale = glm::vec3(1.0f);
    pop.duration = 0.4f;
    pop.speed = 10.0f;
}

}  // namespace raft::scenes
