// The crew's figures and what they hold; how they move is in crew_clips.cpp.
//
//
// A held prop is built in the pose it is used in: its frame is the inverse of the hand's
// turn in that pose, so it is authored as if it stood in the figure's own frame with the

#include "scenes/crew_models.hpp"

#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/animation.hpp"
#include "engine/scene_object.hpp"
#include "engine/shape.hpp"
#include "scenes/authoring.hpp"
#include "scenes/crew_rig.hpp"
#include "scenes/posing.hpp"
#include "tuning/tuning.hpp"

namespace raft::scenes {

namespace {

using authoring::addShape;
using posing::joint;
using Kind = engine::Shape::Kind;
using crew::forearm;
using crew::headDiameter;
using crew::headY;
using crew::heldFrame;
using crew::HeldProp;
using crew::hip;
using crew::hipY;
using crew::neck;
using crew::shoulder;
using crew::thigh;
using crew::upperArm;
using crew::waist;

// ---- Building -----------------------------------------------------------------------------

engine::SceneObject& prop(engine::SceneObject& hand, const char* name, const glm::quat& frame) {
    auto& object = hand.createChild(name);
    object.transform().setLocalRotation(frame);
    object.setActive(false);
    return object;
}

// A pole or line between two points: a thin box along the way between them.
void addStick(engine::SceneObject& parent, const char* name, glm::vec3 from, glm::vec3 to,
              float thickness, engine::Colour colour) {
    const glm::vec3 along = to - from;
    const float length = glm::length(along);
    auto& object = parent.createChild(name);
    object.transform().setLocalPosition((from + to) * 0.5f);
    object.transform().setLocalRotation(glm::rotation(glm::vec3(0.0f, 1.0f, 0.0f), along / length));
    auto& shape = object.addBehaviour<engine::Shape>();
    shape.kind = Kind::Box;
    shape.size = {thickness, length, thickness};
    shape.colour = colour;
}

engine::Colour darker(engine::Colour c, float by) {
    return {c.r * by, c.g * by, c.b * by, c.a};
}

void buildHead(engine::SceneObject& chest, const CrewLook& look) {
    auto& head = joint(chest, "Head", neck);
    addShape(head, "Face", Kind::Sphere, {0.0f, headY, 0.01f}, glm::vec3(headDiameter), look.skin);
    // Barely standing out of the face, or they would peek over the crown of a head seen
    // from behind as it looks up.
    auto& eyes = joint(head, "Eyes", {0.0f, headY - 0.01f, 0.185f});
    for (const float side : {-1.0f, 1.0f}) {
        addShape(eyes, "Eye", Kind::Box, {side * 0.075f, 0.0f, 0.0f}, {0.05f, 0.075f, 0.03f},
                 tuning::of(chest).colour("palette.crew.eyeDark"));
    }
    addShape(head, "Nose", Kind::Box, {0.0f, headY - 0.07f, 0.2f}, {0.06f, 0.06f, 0.05f},
             darker(look.skin, 0.92f));
    // The hair caps the top and back of the head and leaves the face. The renderer sorts
    // whole triangles, so where two solids cross at a shallow angle their facets interleave
    // in a checker: the hair sits well back, to cross the face steeply along a clean line.
    // Under a hat it is cut short, so it does not poke through the brim.
    if (look.hat) {
        addShape(head, "Hair", Kind::Sphere, {0.0f, headY - 0.02f, -0.065f}, {0.43f, 0.3f, 0.43f},
                 look.hair);
    } else {
        addShape(head, "Hair", Kind::Sphere, {0.0f, headY + 0.055f, -0.065f}, {0.44f, 0.39f, 0.44f},
                 look.hair);
    }
    if (look.hat) {
        const float brimY = headY + 0.15f;
        const glm::vec3 tilt{-8.0f, 0.0f, 0.0f};
        addShape(head, "Brim", Kind::Cylinder, {0.0f, brimY, -0.01f}, {0.62f, 0.035f, 0.62f},
                 tuning::of(chest).colour("palette.crew.strawYellow"), tilt);
        addShape(head, "Band", Kind::Cylinder, {0.0f, brimY + 0.04f, -0.02f}, {0.31f, 0.05f, 0.31f},
                 tuning::of(chest).colour("palette.crew.strawBand"), tilt);
        addShape(head, "Crown", Kind::Cylinder, {0.0f, brimY + 0.11f, -0.03f}, {0.29f, 0.1f, 0.29f},
                 tuning::of(chest).colour("palette.crew.strawDark"), tilt);
    }
}

struct Arm {
    engine::SceneObject* hand = nullptr;
};

Arm buildArm(engine::SceneObject& chest, const CrewLook& look, float side) {
    const bool right = side > 0.0f;
    auto& arm = joint(chest, right ? "ArmR" : "ArmL", {side * shoulder.x, shoulder.y, 0.0f});
    addShape(arm, "Sleeve", Kind::Box, {0.0f, -0.075f, 0.0f}, {0.125f, 0.19f, 0.135f}, look.shirt);
    auto& elbow = joint(arm, right ? "ElbowR" : "ElbowL", {0.0f, -upperArm, 0.0f});
    addShape(elbow, "Forearm", Kind::Box, {0.0f, -0.06f, 0.0f}, {0.1f, 0.14f, 0.1f}, look.skin);
    addShape(elbow, "Fist", Kind::Box, {0.0f, -forearm, 0.0f}, {0.125f, 0.11f, 0.125f}, look.skin);
    return {&joint(elbow, right ? "HandR" : "HandL", {0.0f, -forearm, 0.0f})};
}

void buildLeg(engine::SceneObject& body, const CrewLook& look, float side) {
    const bool right = side > 0.0f;
    auto& leg = joint(body, right ? "LegR" : "LegL", {side * hip.x, 0.0f, 0.0f});
    addShape(leg, "Thigh", Kind::Box, {0.0f, -0.09f, 0.0f}, {0.15f, 0.2f, 0.16f}, look.trousers);
    auto& knee = joint(leg, right ? "KneeR" : "KneeL", {0.0f, -thigh, 0.0f});
    addShape(knee, "Shin", Kind::Box, {0.0f, -0.07f, 0.0f}, {0.13f, 0.15f, 0.14f},
             darker(look.trousers, 0.9f));
    addShape(knee, "Foot", Kind::Box, {0.0f, -hipY + thigh + 0.03f, 0.04f}, {0.13f, 0.06f, 0.22f},
             look.skin);
}

// ---- Props in the hand --------------------------------------------------------------------

// Held out at fishing, reaching up and forward over the water and off to the right: the
// fisher faces the camera over the stern, and a rod pointing straight out would point at
// the camera and show no length; it rises more steeply than it reaches, so it does not seem
// to droop on screen. The line drops straight from the tip to a float riding on
// the sea below the deck.
engine::SceneObject& buildHandRod(engine::SceneObject& hand) {
    auto& rod = prop(hand, "FishingRod", heldFrame(HeldProp::FishingRod));
    const glm::vec3 butt{0.0f, -0.12f, -0.16f};
    const glm::vec3 along = glm::normalize(glm::vec3(0.5f, 0.7f, 0.5f));
    constexpr float length = 2.4f;
    // In three tapering pieces: the renderer sorts a solid by its triangles' middles, and
    // one long stick over the deck would sort behind the planks it crosses.
    constexpr int pieces = 3;
    for (int i = 0; i < pieces; ++i) {
        const float from = length * static_cast<float>(i) / pieces;
        const float to = length * static_cast<float>(i + 1) / pieces;
        addStick(rod, "Rod", butt + along * from, butt + along * to,
                 0.055f - 0.01f * static_cast<float>(i),
                 tuning::of(hand).colour("palette.crew.woodDark"));
    }
    const glm::vec3 tip = butt + along * length;
    addShape(rod, "Reel", Kind::Cylinder, butt + along * 0.2f + glm::vec3(0.05f, -0.03f, 0.0f),
             {0.11f, 0.06f, 0.11f}, tuning::of(hand).colour("palette.crew.ironGrey"),
             {0.0f, 0.0f, 90.0f});
    // The hand is about 0.63 above the deck and the deck 0.875 above the sea: the float
    // rides on the water some 1.5 out from the fisher's feet, clear of the log ends.
    const glm::vec3 bob{tip.x, -1.35f, tip.z};
    const glm::vec3 halfway = (tip + bob) * 0.5f;
    addStick(rod, "Line", tip, halfway, 0.025f, tuning::of(hand).colour("palette.crew.lineWhite"));
    addStick(rod, "Line", halfway, bob + glm::vec3(0.0f, 0.08f, 0.0f), 0.025f,
             tuning::of(hand).colour("palette.crew.lineWhite"));
    addShape(rod, "Float", Kind::Sphere, bob, glm::vec3(0.17f),
             tuning::of(hand).colour("palette.crew.floatRed"));
    addShape(rod, "FloatTop", Kind::Sphere, bob + glm::vec3(0.0f, 0.08f, 0.0f), glm::vec3(0.09f),
             tuning::of(hand).colour("palette.crew.lineWhite"));
    return rod;
}

// Level in front at cooking, the handle in the fist, an egg frying in the middle.
engine::SceneObject& buildHandPan(engine::SceneObject& hand) {
    auto& pan = prop(hand, "FryPan", heldFrame(HeldProp::FryPan));
    addShape(pan, "Handle", Kind::Box, {-0.04f, 0.0f, 0.1f}, {0.05f, 0.04f, 0.24f},
             tuning::of(hand).colour("palette.crew.woodDark"), {0.0f, -15.0f, 0.0f});
    const glm::vec3 middle{-0.16f, 0.02f, 0.34f};
    addShape(pan, "Pan", Kind::Cylinder, middle, {0.34f, 0.06f, 0.34f},
             tuning::of(hand).colour("palette.crew.ironDark"));
    addShape(pan, "EggWhite", Kind::Cylinder, middle + glm::vec3(0.0f, 0.035f, 0.0f),
             {0.19f, 0.02f, 0.17f}, tuning::of(hand).colour("palette.crew.eggWhite"));
    addShape(pan, "Yolk", Kind::Sphere, middle + glm::vec3(0.01f, 0.055f, -0.01f),
             {0.08f, 0.05f, 0.08f}, tuning::of(hand).colour("palette.crew.yolkYellow"));
    return pan;
}

// At the bottom of a stroke the handle reaches forward out of the fist with the head
// pointing down at the work; oversized so it shows at arm's length.
engine::SceneObject& buildHandHammer(engine::SceneObject& hand) {
    auto& hammer = prop(hand, "Hammer", heldFrame(HeldProp::Hammer));
    addShape(hammer, "Handle", Kind::Box, {0.0f, 0.0f, 0.11f}, {0.055f, 0.055f, 0.38f},
             tuning::of(hand).colour("palette.crew.woodPale"));
    addShape(hammer, "Head", Kind::Box, {0.0f, -0.02f, 0.29f}, {0.12f, 0.25f, 0.12f},
             tuning::of(hand).colour("palette.crew.ironGrey"));
    return hammer;
}

engine::SceneObject& buildHandRock(engine::SceneObject& hand) {
    auto& rock = prop(hand, "Rock", heldFrame(HeldProp::Rock));
    addShape(rock, "Stone", Kind::Sphere, {0.0f, -0.05f, 0.02f}, {0.23f, 0.2f, 0.22f},
             tuning::of(hand).colour("palette.crew.stoneGrey"));
    return rock;
}

// Along +z at the thrust, gripped a third of the way from its butt.
engine::SceneObject& buildHandSpear(engine::SceneObject& hand) {
    auto& spear = prop(hand, "Spear", heldFrame(HeldProp::Spear));
    constexpr float back = -0.45f;
    constexpr float front = 0.9f;
    addShape(spear, "Shaft", Kind::Box, {0.0f, 0.0f, (back + front) * 0.5f},
             {0.045f, 0.045f, front - back}, tuning::of(hand).colour("palette.crew.woodBrown"));
    addShape(spear, "Binding", Kind::Box, {0.0f, 0.0f, front - 0.02f}, {0.07f, 0.07f, 0.08f},
             tuning::of(hand).colour("palette.crew.strawYellow"));
    addShape(spear, "Point", Kind::Cone, {0.0f, 0.0f, front + 0.11f}, {0.1f, 0.24f, 0.06f},
             tuning::of(hand).colour("palette.crew.flintGrey"), {90.0f, 0.0f, 0.0f});
    return spear;
}

// Upright in the left hand at the draw, its string on the archer's side.
engine::SceneObject& buildHandBow(engine::SceneObject& hand) {
    auto& bow = prop(hand, "Bow", heldFrame(HeldProp::Bow));
    addShape(bow, "Grip", Kind::Box, {0.0f, 0.0f, 0.0f}, {0.06f, 0.16f, 0.06f},
             tuning::of(hand).colour("palette.crew.woodDark"));
    for (const float side : {-1.0f, 1.0f}) {
        addShape(bow, "Limb", Kind::Box, {0.0f, side * 0.25f, -0.05f}, {0.045f, 0.36f, 0.045f},
                 tuning::of(hand).colour("palette.crew.woodBrown"), {-side * 22.0f, 0.0f, 0.0f});
    }
    addShape(bow, "String", Kind::Box, {0.0f, 0.0f, -0.14f}, {0.015f, 0.78f, 0.015f},
             tuning::of(hand).colour("palette.crew.lineWhite"));
    return bow;
}

// Nocked in the right hand at the draw, along +z from the hand past the bow.
engine::SceneObject& buildHandArrow(engine::SceneObject& hand) {
    auto& arrow = prop(hand, "Arrow", heldFrame(HeldProp::Arrow));
    constexpr float length = 0.9f;
    const glm::vec3 aim{0.0f, 0.0f, 1.0f};
    addStick(arrow, "Shaft", glm::vec3(0.0f), aim * length, 0.025f,
             tuning::of(hand).colour("palette.crew.woodPale"));
    addShape(arrow, "Point", Kind::Cone, aim * (length + 0.06f), {0.07f, 0.13f, 0.07f},
             tuning::of(hand).colour("palette.crew.flintGrey"), {90.0f, 0.0f, 0.0f});
    addStick(arrow, "Fletching", aim * 0.02f, aim * 0.16f, 0.06f,
             tuning::of(hand).colour("palette.crew.featherRed"));
    return arrow;
}

}  // namespace

CrewFigure buildCrewFigure(engine::SceneObject& root, const CrewLook& look, CrewStance stance) {
    auto& body = joint(root, "Body", {0.0f, hipY, 0.0f});
    addShape(body, "Hips", Kind::Box, {0.0f, 0.03f, 0.0f}, {0.33f, 0.14f, 0.23f}, look.trousers);
    auto& chest = joint(body, "Chest", waist);
    addShape(chest, "Torso", Kind::Cylinder, {0.0f, 0.135f, 0.0f}, {0.4f, 0.29f, 0.27f},
             look.shirt);
    buildHead(chest, look);
    const Arm left = buildArm(chest, look, -1.0f);
    const Arm right = buildArm(chest, look, 1.0f);
    buildLeg(body, look, -1.0f);
    buildLeg(body, look, 1.0f);

    CrewFigure figure;
    figure.handFishingRod = &buildHandRod(*right.hand);
    figure.handFryPan = &buildHandPan(*right.hand);
    figure.hammer = &buildHandHammer(*right.hand);
    figure.rock = &buildHandRock(*right.hand);
    figure.spear = &buildHandSpear(*right.hand);
    figure.bow = &buildHandBow(*left.hand);
    figure.arrow = &buildHandArrow(*right.hand);
    crew::addAnimator(root, stance);
    figure.animator = root.getBehaviour<engine::Animator>();
    return figure;
}

// ---- Props at rest ------------------------------------------------------------------------

// Leaning back on a forked stick, the float hanging from the tip on a short line.
engine::SceneObject& buildRestingFishingRod(engine::SceneObject& parent) {
    auto& rest = parent.createChild("RestingFishingRod");
    addShape(rest, "Foot", Kind::Box, {0.0f, 0.03f, 0.0f}, {0.22f, 0.06f, 0.22f},
             tuning::of(parent).colour("palette.crew.woodDark"));
    addShape(rest, "Post", Kind::Box, {0.0f, 0.3f, 0.0f}, {0.06f, 0.5f, 0.06f},
             tuning::of(parent).colour("palette.crew.woodBrown"));
    for (const float side : {-1.0f, 1.0f}) {
        addShape(rest, "Fork", Kind::Box, {side * 0.05f, 0.6f, 0.0f}, {0.04f, 0.16f, 0.04f},
                 tuning::of(parent).colour("palette.crew.woodBrown"), {0.0f, 0.0f, -side * 25.0f});
    }
    // Leaning off to one side as well, so it shows its length from any side but its own.
    const glm::vec3 fork{0.0f, 0.62f, 0.0f};
    const glm::vec3 along = glm::normalize(glm::vec3(0.35f, 0.6f, 0.5f));
    const glm::vec3 butt = fork - along * ((fork.y - 0.02f) / along.y);
    const glm::vec3 tip = butt + along * 1.5f;
    addStick(rest, "Rod", butt, tip, 0.05f, tuning::of(parent).colour("palette.crew.woodDark"));
    addShape(rest, "Reel", Kind::Cylinder, butt + along * 0.22f + glm::vec3(0.05f, 0.0f, 0.0f),
             {0.11f, 0.06f, 0.11f}, tuning::of(parent).colour("palette.crew.ironGrey"),
             {0.0f, 0.0f, 90.0f});
    const glm::vec3 bob = tip - glm::vec3(0.0f, 0.45f, 0.0f);
    addStick(rest, "Line", tip, bob + glm::vec3(0.0f, 0.08f, 0.0f), 0.025f,
             tuning::of(parent).colour("palette.crew.lineWhite"));
    addShape(rest, "Float", Kind::Sphere, bob, glm::vec3(0.16f),
             tuning::of(parent).colour("palette.crew.floatRed"));
    addShape(rest, "FloatTop", Kind::Sphere, bob + glm::vec3(0.0f, 0.08f, 0.0f), glm::vec3(0.09f),
             tuning::of(parent).colour("palette.crew.lineWhite"));
    return rest;
}

// Hanging by its handle from a hook on a post, its face toward the camera.
engine::SceneObject& buildRestingFryPan(engine::SceneObject& parent) {
    auto& rest = parent.createChild("RestingFryPan");
    addShape(rest, "Foot", Kind::Box, {0.0f, 0.03f, 0.0f}, {0.24f, 0.06f, 0.24f},
             tuning::of(parent).colour("palette.crew.woodDark"));
    addShape(rest, "Post", Kind::Box, {0.0f, 0.5f, 0.0f}, {0.08f, 0.9f, 0.08f},
             tuning::of(parent).colour("palette.crew.woodBrown"));
    addShape(rest, "Arm", Kind::Box, {0.0f, 0.9f, -0.1f}, {0.06f, 0.06f, 0.24f},
             tuning::of(parent).colour("palette.crew.woodBrown"));
    addShape(rest, "Hook", Kind::Box, {0.0f, 0.86f, -0.2f}, {0.03f, 0.1f, 0.03f},
             tuning::of(parent).colour("palette.crew.ironGrey"));
    // Hung a little off the plumb line, leaning back on the post, so its face shows from above.
    auto& pan = rest.createChild("Pan");
    pan.transform().setLocalPosition({0.0f, 0.82f, -0.21f});
    pan.transform().setLocalEulerAngles({-20.0f, 0.0f, 0.0f});
    addShape(pan, "Handle", Kind::Box, {0.0f, -0.12f, 0.0f}, {0.05f, 0.24f, 0.04f},
             tuning::of(parent).colour("palette.crew.woodDark"));
    addShape(pan, "Pan", Kind::Cylinder, {0.0f, -0.4f, 0.0f}, {0.36f, 0.06f, 0.36f},
             tuning::of(parent).colour("palette.crew.ironDark"), {90.0f, 0.0f, 0.0f});
    return rest;
}

// A green parrot with a red head and tail on a perch, looking along +z.
engine::SceneObject& buildParrot(engine::SceneObject& parent) {
    auto& stand = parent.createChild("Parrot");
    addShape(stand, "Base", Kind::Cylinder, {0.0f, 0.02f, 0.0f}, {0.3f, 0.04f, 0.3f},
             tuning::of(parent).colour("palette.crew.woodDark"));
    addShape(stand, "Pole", Kind::Box, {0.0f, 0.19f, 0.0f}, {0.045f, 0.32f, 0.045f},
             tuning::of(parent).colour("palette.crew.woodBrown"));
    constexpr float perchY = 0.35f;
    addShape(stand, "Perch", Kind::Box, {0.0f, perchY, 0.0f}, {0.32f, 0.035f, 0.035f},
             tuning::of(parent).colour("palette.crew.woodBrown"));

    auto& bird = stand.createChild("Bird");
    bird.transform().setLocalPosition({0.0f, perchY + 0.02f, 0.0f});
    for (const float side : {-1.0f, 1.0f}) {
        addShape(bird, "Claw", Kind::Box, {side * 0.035f, 0.0f, 0.015f}, {0.03f, 0.04f, 0.05f},
                 tuning::of(parent).colour("palette.crew.clawGrey"));
    }
    addShape(bird, "Tail", Kind::Box, {0.0f, 0.0f, -0.1f}, {0.07f, 0.2f, 0.025f},
             tuning::of(parent).colour("palette.crew.parrotRed"), {-40.0f, 0.0f, 0.0f});
    addShape(bird, "TailTip", Kind::Box, {0.0f, -0.08f, -0.17f}, {0.06f, 0.08f, 0.02f},
             tuning::of(parent).colour("palette.crew.parrotBlue"), {-40.0f, 0.0f, 0.0f});
    addShape(bird, "Body", Kind::Sphere, {0.0f, 0.1f, 0.0f}, {0.15f, 0.2f, 0.15f},
             tuning::of(parent).colour("palette.crew.parrotGreen"), {-12.0f, 0.0f, 0.0f});
    for (const float side : {-1.0f, 1.0f}) {
        addShape(bird, "Wing", Kind::Box, {side * 0.075f, 0.09f, -0.02f}, {0.035f, 0.15f, 0.1f},
                 tuning::of(parent).colour("palette.crew.parrotDeepGreen"),
                 {-15.0f, 0.0f, side * 6.0f});
    }
    addShape(bird, "Head", Kind::Sphere, {0.0f, 0.22f, 0.02f}, glm::vec3(0.125f),
             tuning::of(parent).colour("palette.crew.parrotRed"));
    addShape(bird, "Beak", Kind::Cone, {0.0f, 0.2f, 0.1f}, {0.065f, 0.1f, 0.065f},
             tuning::of(parent).colour("palette.crew.beakYellow"), {125.0f, 0.0f, 0.0f});
    for (const float side : {-1.0f, 1.0f}) {
        addShape(bird, "Eye", Kind::Box, {side * 0.055f, 0.235f, 0.04f}, {0.02f, 0.03f, 0.03f},
                 tuning::of(parent).colour("palette.crew.eyeDark"));
    }
    return stand;
}

}  // namespace raft::scenes
