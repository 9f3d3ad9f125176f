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
#include "scenes/raft_rig.hpp"
#include "tuning/tuning.hpp"

namespace raft::scenes {

namespace {

using namespace raft_rig;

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
