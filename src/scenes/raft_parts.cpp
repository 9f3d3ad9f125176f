// The raft's damageable parts: the mast with its sail and flags, the tent, the barrels,
// the campfire, the steering wheel, the shark rack and the fishing pole. Each one's look,
// where its health bar floats and the box a tap must hit.

#include <numbers>
#include <string>
#include <vector>

#include "scenes/raft_rig.hpp"
#include "tuning/tuning.hpp"

namespace raft::scenes::raft_rig {

// ---- The mast: the Pole -------------------------------------------------------------------

namespace {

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

}  // namespace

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

namespace {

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

}  // namespace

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

}  // namespace raft::scenes::raft_rig
