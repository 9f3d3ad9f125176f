// The looks of the raft at every level, from four lashed logs with a sail to a long raft
// with a cabin, a lookout and two masts.
//
// The camera looks down at 45 degrees toward +z, so how high a point shows on screen goes
// with y + z: whatever stands tall hides the deck behind it. The mast therefore keeps the
// middle, the tall parts stand off to its sides or behind it, and the low ones (fire,
// barrels, the wheel) take the front, nearest the player's thumb. The bow is +z, away from
// the viewer, since the raft sails against the current; the stern and the wheel are nearest.
// Materials drift by at |x| >= 3.2, so the raft never grows wider than |x| = 2.7; it grows
// in length and in height instead.

#include "scenes/raft_models.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene_object.hpp"
#include "engine/shape.hpp"
#include "scenes/authoring.hpp"
#include "tuning/tuning.hpp"

namespace raft::scenes {

namespace {

using authoring::addShape;
using Kind = engine::Shape::Kind;
using ItemType = game::RaftItem::ItemType;

// ---- Colours ------------------------------------------------------------------------------

// ---- Sizes and places ---------------------------------------------------------------------

// The logs float half sunk; the planks on them put the deck top where the crew stands.
constexpr float logY = 0.3f;
constexpr float logDiameter = 0.9f;
constexpr float deckY = 0.8f;
constexpr float deckTop = 0.875f;
constexpr float plankThickness = 0.15f;

// The raft's ends and its log count. The stern stops growing at level 8, where the fishing
// rod leans out over it and must still end inside the view; from there the raft grows
// toward the bow, then only upward.
struct Hull {
    float stern;
    float bow;
    int logs;
};
constexpr Hull hulls[raftLevelCount] = {
    {-2.2f, 2.2f, 4}, {-2.4f, 2.4f, 5}, {-2.6f, 2.8f, 5}, {-2.9f, 3.2f, 5}, {-3.2f, 3.6f, 6},
    {-3.5f, 4.0f, 6}, {-3.8f, 4.4f, 6}, {-4.1f, 4.8f, 6}, {-4.4f, 5.2f, 6}, {-4.4f, 5.5f, 6},
    {-4.4f, 5.8f, 6}, {-4.4f, 6.1f, 6}, {-4.4f, 6.1f, 6}, {-4.4f, 6.1f, 6}, {-4.4f, 6.1f, 6},
};

// When the rest of the raft's looks arrive.
constexpr int plankDeckLevel = 2;
constexpr int bigSailLevel = 4;
constexpr int cargoChoiceLevel = 5;
constexpr int braceLevel = 7;
constexpr int sternRailLevel = 8;
constexpr int cabinLevel = 9;
constexpr int topSailLevel = 10;
constexpr int lookoutLevel = 11;
constexpr int lanternLevel = 12;
constexpr int bowStaffLevel = 13;
constexpr int foremastLevel = 14;

// Where each damageable part stands, its base on the deck. They stay put from level to
// level and the raft grows around them. Nothing that can be tapped stands right behind
// the sail, which would hide it.
constexpr glm::vec3 mastAt{0.0f, deckTop, 0.6f};
constexpr glm::vec3 tentAt{-1.55f, deckTop, -1.3f};
constexpr glm::vec3 barrelsAt{-2.05f, deckTop, 1.7f};
constexpr glm::vec3 campFireAt{1.45f, deckTop, -1.3f};
constexpr glm::vec3 wheelAt{0.0f, deckTop, -3.1f};
constexpr glm::vec3 sharkRackAt{2.05f, deckTop, 2.0f};
constexpr glm::vec3 fishingPoleAt{2.0f, deckTop, -3.7f};

// The cabin fills the bow from here; its roof is the upper deck.
constexpr float cabinFront = 3.3f;
constexpr float upperDeckTop = 2.075f;
constexpr float railHeight = 0.55f;

// The sail hangs on the side of the mast toward the camera.
constexpr float sailZ = -0.15f;

// ---- Helpers ------------------------------------------------------------------------------

engine::SceneObject& group(engine::SceneObject& parent, const char* name, glm::vec3 position,
                           glm::vec3 euler = glm::vec3(0.0f)) {
    auto& object = parent.createChild(name);
    object.transform().setLocalPosition(position);
    object.transform().setLocalEulerAngles(euler);
    return object;
}

void addPart(RaftModel& model, ItemType type, engine::SceneObject& object, glm::vec3 barOffset,
             glm::vec3 colliderCenter, glm::vec3 colliderSize,
             glm::vec3 fireOffset = {0.0f, 0.9f, 0.0f}) {
    model.parts.push_back({type, &object, barOffset, fireOffset, colliderCenter, colliderSize});
}

// The renderer sorts triangles by their middles, far ones first. A small mark on a large
// face (a door on a wall, a stripe on a flag) can sort behind the face's other triangle
// and vanish; moved toward the camera along its line of sight it shows in the very same
// place and sorts in front.
glm::vec3 lifted(glm::vec3 at, float by) {
    return at + glm::vec3(0.0f, by, -by);
}

// A rope or pole from one point to another: a thin cylinder turned so its axis runs along
// the way between them.
void addRod(engine::SceneObject& parent, const char* name, glm::vec3 from, glm::vec3 to,
            float thickness, engine::Colour colour) {
    const glm::vec3 along = to - from;
    const float length = glm::length(along);
    const glm::vec3 d = along / length;
    const glm::vec3 euler = glm::degrees(
        glm::vec3(std::asin(std::clamp(d.z, -1.0f, 1.0f)), 0.0f, std::atan2(-d.x, d.y)));
    addShape(parent, name, Kind::Cylinder, (from + to) * 0.5f, {thickness, length, thickness},
             colour, euler);
}

float logX(const Hull& hull, int i) {
    const float spacing = hull.logs == 6 ? 0.9f : 1.0f;
    return (static_cast<float>(i) - static_cast<float>(hull.logs - 1) * 0.5f) * spacing;
}

float halfWidthOf(const Hull& hull) {
    return hull.logs == 4 ? 2.1f : hull.logs == 5 ? 2.6f : 2.7f;
}

// A piece of every log between two z, lying along the raft.
void addLogPieces(engine::SceneObject& raft, const Hull& hull, int level, float from, float to) {
    for (int i = 0; i < hull.logs; ++i) {
        addShape(raft, "Log", Kind::Cylinder, {logX(hull, i), logY, (from + to) * 0.5f},
                 {logDiameter, to - from, logDiameter},
                 level > 0 && i % 2 == 1 ? tuning::of(raft).colour("palette.raftModel.logDark")
                                         : tuning::of(raft).colour("palette.raftModel.logBrown"),
                 {90.0f, 0.0f, 0.0f});
    }
}

// ---- The hull -----------------------------------------------------------------------------

// First logs with a couple of planks across them, then a deck of planks laid edge to edge
// with the log ends showing fore and aft. Logs are only built where they can be seen, in
// short pieces: one long log under a plank would sort in front of it.
void buildHull(engine::SceneObject& raft, int level) {
    const Hull& hull = hulls[level];
    const float width = 2.0f * halfWidthOf(hull);
    if (level < plankDeckLevel) {
        const float planks[] = {level == 0 ? -1.4f : -1.5f, level == 0 ? 1.4f : 1.5f};
        constexpr float plankDepth = 0.6f;
        float from = hull.stern;
        for (const float z : planks) {
            addLogPieces(raft, hull, level, from, z - plankDepth * 0.5f);
            addShape(raft, "Plank", Kind::Box, {0.0f, deckY, z},
                     {width, plankThickness, plankDepth},
                     tuning::of(raft).colour("palette.raftModel.plankBrown"));
            from = z + plankDepth * 0.5f;
        }
        addLogPieces(raft, hull, level, from, hull.bow);
        if (level > 0) {
            for (const float z : {hull.stern + 0.28f, hull.bow - 0.28f}) {
                addShape(raft, "Lashing", Kind::Box, {0.0f, 0.83f, z}, {width - 0.3f, 0.1f, 0.16f},
                         tuning::of(raft).colour("palette.raftModel.ropeTan"));
            }
        }
        return;
    }
    constexpr float logEnds = 0.3f;
    const float deckStart = hull.stern + logEnds;
    const bool cabin = level >= cabinLevel;
    const float deckEnd = cabin ? cabinFront : hull.bow - logEnds;
    addLogPieces(raft, hull, level, hull.stern, deckStart);
    if (!cabin) {
        addLogPieces(raft, hull, level, deckEnd, hull.bow);
    }
    const int planks = std::max(1, static_cast<int>(std::lround((deckEnd - deckStart) / 0.75f)));
    const float pitch = (deckEnd - deckStart) / static_cast<float>(planks);
    for (int i = 0; i < planks; ++i) {
        addShape(raft, "Plank", Kind::Box,
                 {0.0f, deckY, deckStart + pitch * (static_cast<float>(i) + 0.5f)},
                 {width, plankThickness, pitch},
                 i % 2 == 0 ? tuning::of(raft).colour("palette.raftModel.plankBrown")
                            : tuning::of(raft).colour("palette.raftModel.plankPale"));
    }
}

// ---- The mast: the Pole -------------------------------------------------------------------

// The sail's cloth in one of three patterns, each of strips laid edge to edge: stripes
// painted on a sail would sort behind it.
void addSailPatterns(engine::SceneObject& pole, float width, float bottom, float top,
                     RaftModel& model) {
    const float height = top - bottom;
    const glm::vec3 at{0.0f, bottom, sailZ};
    auto strip = [&](engine::SceneObject& sail, float from, float to, engine::Colour colour) {
        addShape(sail, "Cloth", Kind::Box, {0.0f, height * (from + to) * 0.5f, 0.0f},
                 {width, height * (to - from), 0.05f}, colour);
    };
    auto& plain = group(pole, "SailPlain", at);
    strip(plain, 0.0f, 1.0f, tuning::of(pole).colour("palette.raftModel.sailWhite"));
    auto& redFoot = group(pole, "SailRedFoot", at);
    strip(redFoot, 0.0f, 0.38f, tuning::of(pole).colour("palette.raftModel.stripeRed"));
    strip(redFoot, 0.38f, 1.0f, tuning::of(pole).colour("palette.raftModel.sailWhite"));
    auto& blueBand = group(pole, "SailBlueBand", at);
    strip(blueBand, 0.0f, 0.36f, tuning::of(pole).colour("palette.raftModel.sailWhite"));
    strip(blueBand, 0.36f, 0.64f, tuning::of(pole).colour("palette.raftModel.stripeBlue"));
    strip(blueBand, 0.64f, 1.0f, tuning::of(pole).colour("palette.raftModel.sailWhite"));
    model.variants.push_back({&plain, &redFoot, &blueBand});
}

// A flag at the masthead in one of three colours.
void addFlags(engine::SceneObject& pole, float height, RaftModel& model) {
    const glm::vec3 at{0.42f, height - 0.3f, 0.0f};
    const glm::vec3 size{0.75f, 0.45f, 0.04f};
    auto& red = group(pole, "FlagRed", at);
    addShape(red, "Cloth", Kind::Box, {}, size,
             tuning::of(pole).colour("palette.raftModel.flagRed"));
    auto& gold = group(pole, "FlagGold", at);
    addShape(gold, "Cloth", Kind::Box, {}, size,
             tuning::of(pole).colour("palette.raftModel.flagGold"));
    auto& blue = group(pole, "FlagBlue", at);
    addShape(blue, "Cloth", Kind::Box, {}, size,
             tuning::of(pole).colour("palette.raftModel.flagBlue"));
    addShape(blue, "Stripe", Kind::Box, lifted({0.0f, 0.0f, -0.02f}, 0.08f), {0.76f, 0.12f, 0.02f},
             tuning::of(pole).colour("palette.raftModel.sailWhite"));
    model.variants.push_back({&red, &gold, &blue});
}

// The mast with its sail and flag. Until it can be damaged it is the first raft's mast,
// with a cone for a flag; then it carries a yard and a cloth flag, later a bigger sail in a
// pattern, braces to the yard's ends, a top sail and a lookout. The mast is built in pieces
// around what hangs in front of it, for the same sorting reason as the logs.
void buildMast(engine::SceneObject& raft, int level, RaftModel& model) {
    const bool part = level >= plankDeckLevel;
    auto& pole = group(raft, part ? "Pole" : "Mast", mastAt);
    const bool big = level >= bigSailLevel;
    const bool topSail = level >= topSailLevel;
    const bool lookout = level >= lookoutLevel;
    const float height = topSail ? 5.6f : big ? 4.4f : 3.825f;
    const float thickness = big ? 0.22f : 0.18f;
    const float sailWidth = big ? 2.8f : 2.4f;
    const float sailBottom = big ? 1.05f : 0.925f;
    const float sailTop = big ? 3.55f : 3.125f;
    constexpr float topSailTop = 4.25f;
    constexpr float lookoutBottom = 4.55f;
    constexpr float lookoutTop = 5.0f;
    const float clothTop = topSail ? topSailTop : sailTop;

    auto mastPiece = [&](float from, float to) {
        addShape(pole, "Mast", Kind::Cylinder, {0.0f, (from + to) * 0.5f, 0.0f},
                 {thickness, to - from, thickness},
                 tuning::of(raft).colour("palette.raftModel.logBrown"));
    };
    mastPiece(-0.375f, sailBottom + 0.1f);
    mastPiece(clothTop - 0.15f, lookout ? lookoutBottom + 0.05f : height);
    if (lookout) {
        mastPiece(lookoutTop, height);
        addShape(pole, "Lookout", Kind::Cylinder, {0.0f, lookoutBottom + 0.05f, 0.0f},
                 {1.0f, 0.1f, 1.0f}, tuning::of(raft).colour("palette.raftModel.beamDark"));
        addShape(pole, "Basket", Kind::Cylinder,
                 {0.0f, (lookoutBottom + 0.1f + lookoutTop) * 0.5f, 0.0f},
                 {0.9f, lookoutTop - lookoutBottom - 0.1f, 0.9f},
                 tuning::of(raft).colour("palette.raftModel.logBrown"));
    }
    if (big) {
        addSailPatterns(pole, sailWidth, sailBottom, sailTop, model);
    } else {
        addShape(pole, "Sail", Kind::Box, {0.0f, (sailBottom + sailTop) * 0.5f, sailZ},
                 {sailWidth, sailTop - sailBottom, 0.05f},
                 tuning::of(raft).colour("palette.raftModel.sailWhite"));
    }
    if (!part) {
        addShape(pole, "Flag", Kind::Cone, {0.0f, 4.025f, 0.0f}, {0.4f, 0.6f, 0.4f},
                 tuning::of(raft).colour("palette.raftModel.flagRed"));
        return;
    }
    const float yardY = sailTop + 0.03f;
    const float yardZ = sailZ - 0.08f;
    addShape(pole, "Yard", Kind::Cylinder, {0.0f, yardY, yardZ}, {0.1f, sailWidth + 0.3f, 0.1f},
             tuning::of(raft).colour("palette.raftModel.logDark"), {0.0f, 0.0f, 90.0f});
    if (topSail) {
        addShape(pole, "TopSail", Kind::Box, {0.0f, (sailTop + topSailTop) * 0.5f, sailZ},
                 {2.0f, topSailTop - sailTop, 0.05f},
                 tuning::of(raft).colour("palette.raftModel.sailWhite"));
        addShape(pole, "TopYard", Kind::Cylinder, {0.0f, topSailTop + 0.03f, yardZ},
                 {0.08f, 2.2f, 0.08f}, tuning::of(raft).colour("palette.raftModel.logDark"),
                 {0.0f, 0.0f, 90.0f});
    }
    addShape(pole, "Knob", Kind::Sphere, {0.0f, height + 0.05f, 0.0f}, {0.18f, 0.18f, 0.18f},
             tuning::of(raft).colour("palette.raftModel.logDark"));
    addFlags(pole, height, model);
    if (level >= braceLevel) {
        // From the deck edges up to the yard's ends, clear of the sail.
        for (const float side : {-1.0f, 1.0f}) {
            addRod(pole, "Brace", {side * 2.45f, 0.02f, yardZ},
                   {side * (sailWidth * 0.5f + 0.12f), yardY, yardZ}, 0.04f,
                   tuning::of(raft).colour("palette.raftModel.ropeTan"));
        }
    }
    // The whole rig can be tapped, sail included: it is the biggest target on the raft.
    const float top = height + 0.15f;
    // The mast's flames burn at its foot on the camera's side, low enough to stay under the
    // sail on screen: there they sort in front of it.
    addPart(model, ItemType::Pole, pole, {0.0f, top + 0.45f, 0.0f}, {0.0f, top * 0.5f, -0.05f},
            {sailWidth + 0.2f, top, 1.2f}, {-0.5f, 0.9f, -0.85f});
}

// ---- The other parts ----------------------------------------------------------------------

// A ridge tent with its door toward the camera, in green or orange canvas.
void buildTent(engine::SceneObject& raft, RaftModel& model) {
    auto& tent = group(raft, "Tent", tentAt);
    constexpr float halfWidth = 0.8f;
    constexpr float height = 1.25f;
    constexpr float length = 1.7f;
    const float slope = std::hypot(halfWidth, height);
    const float lean = glm::degrees(std::atan2(halfWidth, height));
    std::vector<engine::SceneObject*> canvases;
    for (const auto& [name, colour] :
         {std::pair{"CanvasGreen", tuning::of(raft).colour("palette.raftModel.canvasGreen")},
          std::pair{"CanvasOrange", tuning::of(raft).colour("palette.raftModel.canvasOrange")}}) {
        auto& canvas = group(tent, name, {});
        for (const float side : {-1.0f, 1.0f}) {
            addShape(canvas, "Side", Kind::Box, {side * halfWidth * 0.5f, height * 0.5f, 0.0f},
                     {0.06f, slope, length}, colour, {0.0f, 0.0f, side * lean});
        }
        // A cone pressed flat shows as a triangle: the gable.
        addShape(canvas, "Gable", Kind::Cone, {0.0f, height * 0.5f, -length * 0.5f + 0.02f},
                 {2.0f * halfWidth, height, 0.04f}, colour);
        canvases.push_back(&canvas);
    }
    model.variants.push_back(canvases);
    addShape(tent, "Door", Kind::Cone, lifted({0.0f, 0.42f, -length * 0.5f - 0.01f}, 0.12f),
             {0.7f, 0.84f, 0.03f}, tuning::of(raft).colour("palette.raftModel.shadowDark"));
    addShape(tent, "Ridge", Kind::Cylinder, {0.0f, height + 0.02f, 0.0f},
             {0.07f, length + 0.2f, 0.07f}, tuning::of(raft).colour("palette.raftModel.logDark"),
             {90.0f, 0.0f, 0.0f});
    addPart(model, ItemType::Tent, tent, {0.0f, height + 0.55f, 0.0f}, {0.0f, 0.7f, 0.0f},
            {2.0f * halfWidth + 0.3f, 1.5f, length + 0.3f}, {0.0f, 0.9f, -0.5f * length - 0.3f});
}

// A standing barrel, hooped at the foot and the head, its lid lifted into the sort's favour.
void addBarrel(engine::SceneObject& parent, glm::vec3 at, float scale) {
    auto& barrel = group(parent, "Barrel", at);
    barrel.transform().setLocalScale(glm::vec3(scale));
    addShape(barrel, "Hoop", Kind::Cylinder, {0.0f, 0.04f, 0.0f}, {0.64f, 0.08f, 0.64f},
             tuning::of(parent).colour("palette.raftModel.hoopDark"));
    addShape(barrel, "Staves", Kind::Cylinder, {0.0f, 0.43f, 0.0f}, {0.62f, 0.7f, 0.62f},
             tuning::of(parent).colour("palette.raftModel.barrelWood"));
    addShape(barrel, "Hoop", Kind::Cylinder, {0.0f, 0.82f, 0.0f}, {0.64f, 0.08f, 0.64f},
             tuning::of(parent).colour("palette.raftModel.hoopDark"));
    addShape(barrel, "Lid", Kind::Cylinder, lifted({0.0f, 0.875f, 0.0f}, 0.2f), {0.5f, 0.03f, 0.5f},
             tuning::of(parent).colour("palette.raftModel.lidPale"));
}

// Two barrels one behind the other beside the sail; a keg joins them in front later.
void buildBarrels(engine::SceneObject& raft, int level, RaftModel& model) {
    auto& barrels = group(raft, "Barrel", barrelsAt);
    addBarrel(barrels, {0.06f, 0.0f, 0.37f}, 1.0f);
    addBarrel(barrels, {0.0f, 0.0f, -0.35f}, 1.0f);
    if (level >= topSailLevel) {
        addBarrel(barrels, {0.02f, 0.0f, -1.05f}, 0.8f);
    }
    addPart(model, ItemType::Barrel, barrels, {0.0f, 1.35f, 0.0f}, {0.0f, 0.55f, -0.25f},
            {1.3f, 1.2f, 2.0f}, {0.0f, 0.9f, -1.45f});
}

// Three logs stood as a little cone in a ring of stones, burning on an iron plate so the
// deck does not catch.
void buildCampFire(engine::SceneObject& raft, RaftModel& model) {
    auto& fire = group(raft, "CampFire", campFireAt);
    addShape(fire, "Plate", Kind::Cylinder, {0.0f, 0.03f, 0.0f}, {1.3f, 0.06f, 1.3f},
             tuning::of(raft).colour("palette.raftModel.metalGrey"));
    constexpr int stones = 6;
    for (int i = 0; i < stones; ++i) {
        const float a = 2.0f * std::numbers::pi_v<float> * (static_cast<float>(i) + 0.5f) / stones;
        addShape(fire, "Stone", Kind::Sphere, {0.48f * std::cos(a), 0.15f, 0.48f * std::sin(a)},
                 {0.32f, 0.26f, 0.32f},
                 i % 2 == 0 ? tuning::of(raft).colour("palette.raftModel.stoneGrey")
                            : tuning::of(raft).colour("palette.raftModel.stoneDark"));
    }
    for (int i = 0; i < 3; ++i) {
        const float yaw = 120.0f * static_cast<float>(i) + 30.0f;
        const float a = glm::radians(yaw);
        addShape(fire, "Firewood", Kind::Cylinder,
                 {-0.22f * std::sin(a), 0.33f, -0.22f * std::cos(a)}, {0.12f, 0.7f, 0.12f},
                 tuning::of(raft).colour("palette.raftModel.logDark"), {40.0f, yaw, 0.0f});
    }
    addShape(fire, "Flame", Kind::Cone, {0.0f, 0.42f, 0.0f}, {0.46f, 0.72f, 0.46f},
             tuning::of(raft).colour("palette.raftModel.emberOrange"));
    addShape(fire, "Heart", Kind::Cone, lifted({0.0f, 0.3f, -0.12f}, 0.12f), {0.28f, 0.46f, 0.28f},
             tuning::of(raft).colour("palette.raftModel.flameYellow"));
    addPart(model, ItemType::CampFire, fire, {0.0f, 1.2f, 0.0f}, {0.0f, 0.5f, 0.0f},
            {1.5f, 1.2f, 1.5f});
}

// A ship's wheel on a post at the stern, leaning back a little so its face shows. The
// wheel's own object turns about its local z.
void buildSteeringWheel(engine::SceneObject& raft, RaftModel& model) {
    auto& stand = group(raft, "SteeringWheel", wheelAt);
    addShape(stand, "Foot", Kind::Box, {0.0f, 0.05f, 0.0f}, {0.5f, 0.1f, 0.5f},
             tuning::of(raft).colour("palette.raftModel.beamDark"));
    addShape(stand, "Post", Kind::Box, {0.0f, 0.55f, 0.0f}, {0.22f, 1.1f, 0.22f},
             tuning::of(raft).colour("palette.raftModel.beamDark"));
    auto& wheel = group(stand, "Wheel", {0.0f, 1.15f, -0.16f}, {20.0f, 0.0f, 0.0f});
    constexpr int rimSegments = 8;
    constexpr float rimRadius = 0.45f;
    for (int i = 0; i < rimSegments; ++i) {
        const float degrees = 360.0f * static_cast<float>(i) / rimSegments;
        const float a = glm::radians(degrees);
        addShape(wheel, "Rim", Kind::Box, {rimRadius * std::cos(a), rimRadius * std::sin(a), 0.0f},
                 {0.38f, 0.09f, 0.09f}, tuning::of(raft).colour("palette.raftModel.logBrown"),
                 {0.0f, 0.0f, degrees + 90.0f});
    }
    // Each spoke runs through the hub and past the rim at both ends: the handles.
    for (int i = 0; i < 4; ++i) {
        addShape(wheel, "Spoke", Kind::Box, {0.0f, 0.0f, 0.01f}, {1.3f, 0.07f, 0.07f},
                 tuning::of(raft).colour("palette.raftModel.plankPale"),
                 {0.0f, 0.0f, 22.5f + 45.0f * static_cast<float>(i)});
    }
    addShape(wheel, "Hub", Kind::Cylinder, {0.0f, 0.0f, -0.1f}, {0.24f, 0.12f, 0.24f},
             tuning::of(raft).colour("palette.raftModel.beamDark"), {90.0f, 0.0f, 0.0f});
    model.steeringWheel = &wheel;
    model.wheelSpinAxis = {0.0f, 0.0f, 1.0f};
    addPart(model, ItemType::SteeringWheel, stand, {0.0f, 2.2f, 0.0f}, {0.0f, 0.95f, -0.1f},
            {1.5f, 1.9f, 1.0f}, {-0.85f, 0.9f, 0.0f});
}

// A frame of two posts with two grey fins hung up to dry and a tail fin set on top.
void buildSharkRack(engine::SceneObject& raft, RaftModel& model) {
    auto& rack = group(raft, "SharkRack", sharkRackAt);
    for (const float x : {-0.55f, 0.55f}) {
        addShape(rack, "Post", Kind::Box, {x, 0.85f, 0.0f}, {0.1f, 1.7f, 0.1f},
                 tuning::of(raft).colour("palette.raftModel.logDark"));
    }
    constexpr float barY = 1.62f;
    addShape(rack, "Bar", Kind::Cylinder, {0.0f, barY, 0.0f}, {0.09f, 1.3f, 0.09f},
             tuning::of(raft).colour("palette.raftModel.logBrown"), {0.0f, 0.0f, 90.0f});
    for (const float x : {-0.26f, 0.26f}) {
        addShape(rack, "String", Kind::Box, {x, barY - 0.1f, 0.0f}, {0.02f, 0.2f, 0.02f},
                 tuning::of(raft).colour("palette.raftModel.ropeTan"));
        // A cone pressed flat, point up where the string holds it: a fin.
        addShape(rack, "Fin", Kind::Cone, {x, barY - 0.56f, 0.0f}, {0.44f, 0.72f, 0.05f},
                 tuning::of(raft).colour("palette.raftModel.finGrey"), {0.0f, 0.0f, 8.0f});
    }
    // The tail's two lobes, the upper one longer, forked up from the bar.
    for (const auto& [degrees, length] : {std::pair{28.0f, 0.62f}, std::pair{-42.0f, 0.42f}}) {
        const float a = glm::radians(degrees);
        const glm::vec3 along{-std::sin(a), std::cos(a), 0.0f};
        addShape(rack, "Tail", Kind::Cone,
                 glm::vec3(0.0f, barY + 0.02f, 0.0f) + along * (length * 0.5f),
                 {0.24f, length, 0.05f}, tuning::of(raft).colour("palette.raftModel.finGrey"),
                 {0.0f, 0.0f, degrees});
    }
    addPart(model, ItemType::SharkRack, rack, {0.0f, 2.55f, 0.0f}, {0.0f, 1.05f, 0.0f},
            {1.3f, 2.1f, 1.0f}, {0.0f, 0.9f, -0.7f});
}

// A rod propped at the stern, leaning out over the water behind the raft with its line
// down to a red bobber, and a bucket with the day's catch.
void buildFishingPole(engine::SceneObject& raft, RaftModel& model) {
    auto& fishing = group(raft, "FishingPole", fishingPoleAt);
    // Leaning across the stern as well as out over it, so the camera sees the rod's length.
    constexpr float rodLength = 2.6f;
    const glm::vec3 butt{0.35f, 0.1f, 0.3f};
    const glm::vec3 along = glm::normalize(glm::vec3(-0.6f, 0.62f, -0.5f));
    const glm::vec3 rest = butt + along * 0.5f;
    const glm::vec3 tip = butt + along * rodLength;
    addShape(fishing, "Prop", Kind::Box, {rest.x, rest.y * 0.5f, rest.z}, {0.1f, rest.y, 0.1f},
             tuning::of(raft).colour("palette.raftModel.beamDark"));
    addRod(fishing, "Rod", butt, tip, 0.09f, tuning::of(raft).colour("palette.raftModel.logDark"));
    addShape(fishing, "Reel", Kind::Cylinder, butt + along * 0.3f + glm::vec3(0.0f, -0.05f, 0.0f),
             {0.16f, 0.08f, 0.16f}, tuning::of(raft).colour("palette.raftModel.metalGrey"),
             {0.0f, 0.0f, 90.0f});
    // The bobber rides on the sea, drawn a little aft by the current, clear of the log ends.
    const glm::vec3 bobber{tip.x, 0.2f - deckTop, tip.z - 0.6f};
    addRod(fishing, "Line", tip, bobber + glm::vec3(0.0f, 0.1f, 0.0f), 0.035f,
           tuning::of(raft).colour("palette.raftModel.lineWhite"));
    addShape(fishing, "Bobber", Kind::Sphere, bobber, {0.24f, 0.24f, 0.24f},
             tuning::of(raft).colour("palette.raftModel.bobberRed"));
    addShape(fishing, "BobberTop", Kind::Sphere, bobber + glm::vec3(0.0f, 0.11f, 0.0f),
             {0.13f, 0.13f, 0.13f}, tuning::of(raft).colour("palette.raftModel.boneWhite"));
    addShape(fishing, "Bucket", Kind::Cylinder, {-0.35f, 0.17f, 0.45f}, {0.38f, 0.34f, 0.38f},
             tuning::of(raft).colour("palette.raftModel.metalGrey"));
    addShape(fishing, "Catch", Kind::Cone, {-0.35f, 0.44f, 0.45f}, {0.2f, 0.26f, 0.03f},
             tuning::of(raft).colour("palette.raftModel.fishSilver"), {0.0f, 0.0f, 180.0f});
    addPart(model, ItemType::FishingPole, fishing, {(butt.x + tip.x) * 0.5f, tip.y + 0.4f, -0.4f},
            {-0.4f, 0.85f, -0.35f}, {1.6f, 1.7f, 1.7f});
}

// ---- Deck furniture -----------------------------------------------------------------------

// A crate of three layers, dark slats top and bottom: bands wrapped around a box would sort
// behind it.
engine::SceneObject& addCrate(engine::SceneObject& parent, glm::vec3 at) {
    auto& crate = group(parent, "Crate", at);
    addShape(crate, "Slat", Kind::Box, {0.0f, 0.05f, 0.0f}, {0.66f, 0.1f, 0.6f},
             tuning::of(parent).colour("palette.raftModel.beamDark"));
    addShape(crate, "Box", Kind::Box, {0.0f, 0.3f, 0.0f}, {0.62f, 0.4f, 0.56f},
             tuning::of(parent).colour("palette.raftModel.crateWood"));
    addShape(crate, "Slat", Kind::Box, {0.0f, 0.55f, 0.0f}, {0.66f, 0.1f, 0.6f},
             tuning::of(parent).colour("palette.raftModel.beamDark"));
    return crate;
}

engine::SceneObject& addSack(engine::SceneObject& parent, glm::vec3 at) {
    auto& sack = group(parent, "Sack", at);
    addShape(sack, "Body", Kind::Sphere, {0.0f, 0.3f, 0.0f}, {0.75f, 0.6f, 0.65f},
             tuning::of(parent).colour("palette.raftModel.sackBeige"));
    addShape(sack, "Tie", Kind::Cylinder, {0.0f, 0.62f, 0.0f}, {0.18f, 0.1f, 0.18f},
             tuning::of(parent).colour("palette.raftModel.ropeTan"));
    return sack;
}

// The odd crate of salvage. Early on it stands where the fire will go; once there is a fire
// it moves to the stern, where it is a crate or a sack. Later more goes up on the cabin roof
// and a coil of rope lies by the wheel.
void buildCargo(engine::SceneObject& raft, int level, RaftModel& model) {
    if (level >= 1 && level < cargoChoiceLevel) {
        addCrate(raft, {campFireAt.x, deckTop, -1.5f});
    }
    if (level >= cargoChoiceLevel) {
        const glm::vec3 at{-1.85f, deckTop, -3.1f};
        model.variants.push_back({&addCrate(raft, at), &addSack(raft, at)});
    }
    if (level >= topSailLevel) {
        addCrate(raft, {1.75f, upperDeckTop, 4.4f});
        addCrate(raft, {1.77f, upperDeckTop + 0.6f, 4.42f});
    }
    if (level >= bowStaffLevel) {
        const glm::vec3 coil{-1.0f, deckTop + 0.07f, -3.65f};
        addShape(raft, "RopeCoil", Kind::Cylinder, coil, {0.55f, 0.14f, 0.55f},
                 tuning::of(raft).colour("palette.raftModel.ropeTan"));
        addShape(raft, "CoilHole", Kind::Cylinder,
                 lifted(coil + glm::vec3(0.0f, 0.07f, 0.0f), 0.15f), {0.2f, 0.02f, 0.2f},
                 tuning::of(raft).colour("palette.raftModel.shadowDark"));
    }
}

void addLantern(engine::SceneObject& parent, glm::vec3 at) {
    auto& lantern = group(parent, "Lantern", at);
    addShape(lantern, "Glow", Kind::Box, {0.0f, 0.17f, 0.0f}, {0.28f, 0.34f, 0.28f},
             tuning::of(parent).colour("palette.raftModel.lanternGlow"));
    addShape(lantern, "Cap", Kind::Cone, {0.0f, 0.45f, 0.0f}, {0.38f, 0.22f, 0.38f},
             tuning::of(parent).colour("palette.raftModel.hoopDark"));
}

// A rail across the stern in front of the wheel, lanterns on its corner posts later. Rails
// along the sides would be long solids the deck sorts over, and the camera sees them edge
// on anyway.
void buildSternRail(engine::SceneObject& raft, int level) {
    const float z = hulls[level].stern + 0.45f;
    for (const float x : {-2.55f, -1.3f, 1.3f, 2.55f}) {
        addShape(raft, "RailPost", Kind::Box, {x, deckTop + railHeight * 0.5f, z},
                 {0.1f, railHeight, 0.1f}, tuning::of(raft).colour("palette.raftModel.beamDark"));
    }
    addShape(raft, "Rail", Kind::Box, {0.0f, deckTop + railHeight, z}, {5.2f, 0.09f, 0.09f},
             tuning::of(raft).colour("palette.raftModel.plankBrown"));
    if (level >= lanternLevel) {
        for (const float x : {-2.55f, 2.55f}) {
            addLantern(raft, {x, deckTop + railHeight + 0.045f, z});
        }
    }
}

// The cabin over the bow: a plank wall with a door beside the barrels, its roof the upper deck
// with a rail along the front.
void buildCabin(engine::SceneObject& raft, int level) {
    const Hull& hull = hulls[level];
    auto& cabin = group(raft, "Cabin", {0.0f, deckTop, cabinFront});
    const float roofY = upperDeckTop - deckTop - plankThickness * 0.5f;
    // Down to the planks' underside, so no sea shows beneath the wall.
    const float wallBottom = -plankThickness;
    const float wallTop = roofY - plankThickness * 0.5f;
    const float wallY = (wallBottom + wallTop) * 0.5f;
    const float wallHeight = wallTop - wallBottom;
    addShape(cabin, "Wall", Kind::Box, {0.0f, wallY, 0.0f}, {5.1f, wallHeight, 0.12f},
             tuning::of(raft).colour("palette.raftModel.plankBrown"));
    for (const float x : {-2.55f, 2.55f}) {
        addShape(cabin, "Corner", Kind::Box, {x, wallY, 0.0f}, {0.16f, wallHeight, 0.18f},
                 tuning::of(raft).colour("palette.raftModel.beamDark"));
    }
    addShape(cabin, "Door", Kind::Box, lifted({-1.95f, 0.42f, -0.08f}, 0.3f), {0.6f, 0.85f, 0.04f},
             tuning::of(raft).colour("palette.raftModel.shadowDark"));
    // The roof in planks across, like the deck: one wide board would sort over what stands
    // on it.
    const float depth = hull.bow - 0.15f - cabinFront;
    constexpr int roofPlanks = 3;
    for (int i = 0; i < roofPlanks; ++i) {
        addShape(cabin, "Roof", Kind::Box,
                 {0.0f, roofY, depth * (static_cast<float>(i) + 0.5f) / roofPlanks},
                 {5.2f, plankThickness, depth / roofPlanks},
                 i % 2 == 0 ? tuning::of(raft).colour("palette.raftModel.plankPale")
                            : tuning::of(raft).colour("palette.raftModel.plankBrown"));
    }
    addShape(cabin, "Edge", Kind::Box, {0.0f, roofY + 0.02f, 0.0f}, {5.3f, 0.15f, 0.18f},
             tuning::of(raft).colour("palette.raftModel.beamDark"));
    const float floor = roofY + plankThickness * 0.5f;
    for (const float x : {-2.5f, -0.85f, 0.85f, 2.5f}) {
        addShape(cabin, "RailPost", Kind::Box, {x, floor + railHeight * 0.5f, 0.05f},
                 {0.09f, railHeight, 0.09f}, tuning::of(raft).colour("palette.raftModel.beamDark"));
    }
    addShape(cabin, "Rail", Kind::Box, {0.0f, floor + railHeight, 0.05f}, {5.1f, 0.08f, 0.09f},
             tuning::of(raft).colour("palette.raftModel.plankBrown"));
    if (level >= lanternLevel) {
        for (const float x : {-2.5f, 2.5f}) {
            addLantern(cabin, {x, floor + railHeight + 0.04f, 0.05f});
        }
    }
}

// A pennant on a staff at the bow, and on the last raft a second, smaller mast in its place.
void buildBow(engine::SceneObject& raft, int level) {
    if (level >= foremastLevel) {
        auto& mast = group(raft, "Foremast", {0.0f, upperDeckTop, 4.9f});
        constexpr float sailBottom = 0.55f;
        constexpr float sailTop = 1.85f;
        constexpr float top = 2.7f;
        addShape(mast, "Mast", Kind::Cylinder, {0.0f, (sailBottom + 0.1f) * 0.5f, 0.0f},
                 {0.16f, sailBottom + 0.1f, 0.16f},
                 tuning::of(raft).colour("palette.raftModel.logBrown"));
        addShape(mast, "Mast", Kind::Cylinder, {0.0f, (sailTop - 0.15f + top) * 0.5f, 0.0f},
                 {0.16f, top - sailTop + 0.15f, 0.16f},
                 tuning::of(raft).colour("palette.raftModel.logBrown"));
        addShape(mast, "Sail", Kind::Box, {0.0f, (sailBottom + sailTop) * 0.5f, -0.12f},
                 {1.9f, sailTop - sailBottom, 0.05f},
                 tuning::of(raft).colour("palette.raftModel.sailWhite"));
        addShape(mast, "Yard", Kind::Cylinder, {0.0f, sailTop + 0.03f, -0.2f}, {0.08f, 2.1f, 0.08f},
                 tuning::of(raft).colour("palette.raftModel.logDark"), {0.0f, 0.0f, 90.0f});
        addShape(mast, "Pennant", Kind::Cone, {0.35f, top - 0.15f, 0.0f}, {0.3f, 0.7f, 0.04f},
                 tuning::of(raft).colour("palette.raftModel.flagRed"), {0.0f, 0.0f, -90.0f});
        return;
    }
    if (level >= bowStaffLevel) {
        auto& staff = group(raft, "BowStaff", {0.0f, upperDeckTop, hulls[level].bow - 0.5f});
        addShape(staff, "Staff", Kind::Cylinder, {0.0f, 0.8f, 0.0f}, {0.08f, 1.6f, 0.08f},
                 tuning::of(raft).colour("palette.raftModel.logDark"));
        addShape(staff, "Pennant", Kind::Cone, {0.35f, 1.42f, 0.0f}, {0.3f, 0.7f, 0.04f},
                 tuning::of(raft).colour("palette.raftModel.flagRed"), {0.0f, 0.0f, -90.0f});
    }
}

}  // namespace

RaftDeck raftDeck(int level) {
    level = std::clamp(level, 0, raftLevelCount - 1);
    const Hull& hull = hulls[level];
    constexpr float logEnds = 0.3f;
    RaftDeck deck;
    deck.top = level < plankDeckLevel ? logY + logDiameter * 0.5f : deckTop;
    deck.stern = hull.stern + logEnds;
    deck.bow = level >= cabinLevel ? cabinFront : hull.bow - logEnds;
    deck.halfWidth = halfWidthOf(hull) - 0.35f;
    return deck;
}

glm::vec3 partBase(game::RaftItem::ItemType type) {
    using Type = game::RaftItem::ItemType;
    switch (type) {
        case Type::Pole:
            return mastAt;
        case Type::Tent:
            return tentAt;
        case Type::Barrel:
            return barrelsAt;
        case Type::CampFire:
            return campFireAt;
        case Type::SteeringWheel:
            return wheelAt;
        case Type::SharkRack:
            return sharkRackAt;
        case Type::FishingPole:
            return fishingPoleAt;
    }
    return mastAt;
}

RaftModel buildRaftModel(engine::SceneObject& parent, int level) {
    level = std::clamp(level, 0, raftLevelCount - 1);
    RaftModel model;
    auto& raft = parent.createChild("Raft_" + std::to_string(level));
    model.root = &raft;
    buildHull(raft, level);
    buildMast(raft, level, model);
    if (level >= 3) {
        buildTent(raft, model);
    }
    if (level >= 4) {
        buildBarrels(raft, level, model);
    }
    if (level >= 5) {
        buildCampFire(raft, model);
    }
    if (level >= 6) {
        buildSteeringWheel(raft, model);
    }
    if (level >= 7) {
        buildSharkRack(raft, model);
    }
    if (level >= 8) {
        buildFishingPole(raft, model);
    }
    buildCargo(raft, level, model);
    if (level >= sternRailLevel) {
        buildSternRail(raft, level);
    }
    if (level >= cabinLevel) {
        buildCabin(raft, level);
    }
    buildBow(raft, level);
    return model;
}

}  // namespace raft::scenes
