// The two sharks: the grey-blue one that cruises past and the bigger, darker, scarred one
// that comes for the raft.
//
// How the sea draws them decides their build. The sea is opaque and the renderer has no
// depth buffer: a triangle lying wholly below the flat surface (y = 0 of the sea, waves
// aside) is drawn first and covered by the sea, and any triangle reaching above it is
// drawn over the sea whole, even the part of it that hangs below. So what should show (the
// back, the dorsal fin, the top of the tail) reaches above the surface, the belly and the
// fins sit deep enough to vanish, and what a player would glimpse through the water (the
// flanks, the pectoral fins, the sweep of the tail) is a dark, flat silhouette lying on
// the surface, drawn over the sea like any solid above it, so it shows on any wave. The
// waterline is ragged where a triangle crosses it; at this size that reads as ripples.
//
// Everything is measured for the attacker (about 3.3 units nose to tail) and scaled down
// for the passer. The nose is +z, the back +y, the root's origin sits on the water line.

#include "scenes/shark_models.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include <glm/gtc/quaternion.hpp>

#include "engine/animation.hpp"
#include "engine/scene_object.hpp"
#include "engine/shape.hpp"
#include "scenes/authoring.hpp"
#include "scenes/posing.hpp"
#include "tuning/tuning.hpp"

namespace raft::scenes {

namespace {

using authoring::addShape;
using Kind = engine::Shape::Kind;
using posing::joint;
using posing::Key;
using posing::sineKeys;
using posing::track;

// ---- Looks --------------------------------------------------------------------------------

struct SharkLook {
    float scale;
    engine::Colour back;
    engine::Colour fin;
    engine::Colour belly;
    engine::Colour shadow;
    float toothLength;
    float toothWidth;
    int upperTeeth;    // per side
    float mouthLine;   // where the upper teeth hang from
    float rideHeight;  // how far the body's rest pose rides above the root
    bool scar;
    bool brows;
};

// The passer is a friendly grey-blue with a pale belly; the attacker a slate grey that
// reads as a threat next to it, with teeth long enough to count at phone size.
const SharkLook passerLook{
    .scale = 0.85f,
    .back = {0.47f, 0.58f, 0.69f, 1.0f},
    .fin = {0.41f, 0.51f, 0.62f, 1.0f},
    .belly = {0.92f, 0.93f, 0.92f, 1.0f},
    .shadow = {0.05f, 0.28f, 0.43f, 1.0f},
    .toothLength = 0.12f,
    .toothWidth = 0.09f,
    .upperTeeth = 3,
    .mouthLine = -0.2f,
    .rideHeight = 0.0f,
    .scar = false,
    .brows = false,
};
const SharkLook attackerLook{
    .scale = 1.0f,
    .back = {0.30f, 0.36f, 0.45f, 1.0f},
    .fin = {0.25f, 0.30f, 0.38f, 1.0f},
    .belly = {0.84f, 0.85f, 0.84f, 1.0f},
    .shadow = {0.03f, 0.22f, 0.35f, 1.0f},
    .toothLength = 0.2f,
    .toothWidth = 0.12f,
    .upperTeeth = 4,
    // It rides higher, its teeth hung from high enough that their tips break the surface:
    // a grin as it circles.
    .mouthLine = -0.12f,
    .rideHeight = 0.08f,
    .scar = true,
    .brows = true,
};

// ---- Places, for the attacker -------------------------------------------------------------

// The body joint, at the root, is a little ahead of the shark's middle, where its weight
// is, so rearing up lifts the head high while the tail stays in the water.
constexpr glm::vec3 tailAt{0.0f, -0.03f, -0.7f};
constexpr glm::vec3 flukeAt{0.0f, 0.03f, -0.8f};  // from the tail
constexpr glm::vec3 jawAt{0.0f, -0.22f, 0.55f};   // the hinge, under the eye
constexpr glm::vec3 dorsalAt{0.0f, 0.2f, 0.1f};
constexpr glm::vec3 finAt{0.3f, -0.2f, 0.45f};  // the right one; the left mirrors it
// On the surface, inside the margin that still counts as above it; the foam just over it.
constexpr float shadowY = 0.005f;
constexpr float foamY = 0.009f;
// The splash froths a little above the water, which also sorts it over the shadow's broad
// triangles.
constexpr float splashY = 0.06f;
// Foam not in use is stowed this far down: out of the camera's view, so the renderer skips
// it whole rather than drawing it under the sea.
constexpr float splashSink = 40.0f;

// The head as two ellipsoids, the head proper and the snout: how far out its flank is at a
// height and a depth, for what sits on it.
constexpr glm::vec3 headAt{0.0f, -0.03f, 0.78f};
constexpr glm::vec3 headSize{0.66f, 0.52f, 1.0f};
constexpr glm::vec3 snoutAt{0.0f, -0.03f, 1.15f};
constexpr glm::vec3 snoutSize{0.44f, 0.32f, 0.5f};

float halfWidthOf(glm::vec3 centre, glm::vec3 size, float y, float z) {
    const glm::vec2 d =
        (glm::vec2(y, z) - glm::vec2(centre.y, centre.z)) / (glm::vec2(size.y, size.z) * 0.5f);
    return size.x * 0.5f * std::sqrt(std::max(0.0f, 1.0f - glm::dot(d, d)));
}

float headHalfWidth(float y, float z) {
    return std::max(halfWidthOf(headAt, headSize, y, z), halfWidthOf(snoutAt, snoutSize, y, z));
}

// ---- Helpers ------------------------------------------------------------------------------

// A cone from the middle of its base to its tip, flattened across `across`: fins, teeth and
// the tail's taper. `width` spans the base in the plane, `thickness` along `across`.
engine::Shape& addPoint(engine::SceneObject& parent, const char* name, glm::vec3 base,
                        glm::vec3 tip, glm::vec3 across, float width, float thickness,
                        engine::Colour colour) {
    const glm::vec3 along = tip - base;
    const glm::vec3 y = glm::normalize(along);
    const glm::vec3 x = glm::normalize(across - y * glm::dot(across, y));
    const glm::vec3 z = glm::cross(x, y);
    auto& shape = addShape(parent, name, Kind::Cone, (base + tip) * 0.5f,
                           {thickness, glm::length(along), width}, colour);
    shape.sceneObject().transform().setLocalRotation(glm::quat_cast(glm::mat3(x, y, z)));
    return shape;
}

// A flat oval lying on the water: a squashed twelve-sided disc, half the triangles of a
// squashed sphere for the same look from above.
void addPatch(engine::SceneObject& parent, const char* name, glm::vec3 at, glm::vec2 size,
              engine::Colour colour, float yaw = 0.0f) {
    addShape(parent, name, Kind::Cylinder, at, {size.x, 0.01f, size.y}, colour, {0.0f, yaw, 0.0f});
}

// ---- The model ----------------------------------------------------------------------------

void buildBody(engine::SceneObject& body, const SharkLook& look) {
    const float s = look.scale;
    auto at = [s](float x, float y, float z) { return glm::vec3(x, y, z) * s; };
    addShape(body, "Torso", Kind::Sphere, at(0.0f, -0.05f, 0.05f), at(0.8f, 0.62f, 1.9f),
             look.back);
    // The belly sits as deep whatever the ride height, so none of it shows while it cruises.
    addShape(body, "Belly", Kind::Sphere,
             at(0.0f, -0.22f, 0.2f) - glm::vec3(0.0f, look.rideHeight, 0.0f),
             at(0.54f, 0.36f, 1.55f), look.belly);
    addShape(body, "Head", Kind::Sphere, headAt * s, headSize * s, look.back);
    addShape(body, "Snout", Kind::Sphere, snoutAt * s, snoutSize * s, look.back);
    addShape(body, "Mouth", Kind::Sphere, at(0.0f, -0.21f, 0.98f), at(0.42f, 0.12f, 0.7f),
             tuning::of(body).colour("palette.sharkModel.mouthRed"));

    for (const float side : {-1.0f, 1.0f}) {
        addShape(body, side < 0 ? "EyeL" : "EyeR", Kind::Sphere, at(side * 0.29f, 0.04f, 0.95f),
                 glm::vec3(0.13f * s), tuning::of(body).colour("palette.sharkModel.eyeBlack"));
        if (look.brows) {
            // Slanting down toward the nose: a scowl, not a smile.
            addShape(body, side < 0 ? "BrowL" : "BrowR", Kind::Box, at(side * 0.27f, 0.14f, 0.95f),
                     at(0.07f, 0.05f, 0.24f), look.fin, {22.0f, side * -12.0f, 0.0f});
        }
        // The upper teeth hang from the head's flank along the mouth line, half sunk in it.
        for (int i = 0; i < look.upperTeeth; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(look.upperTeeth - 1);
            const float z = 0.72f + 0.44f * t;
            const float y = look.mouthLine + 0.06f * t;
            const float x = side * 0.92f * headHalfWidth(y, z);
            addPoint(body, "Tooth", at(x, y, z), at(x, y - look.toothLength, z), {1.0f, 0.0f, 0.0f},
                     look.toothWidth * s, 0.04f * s,
                     tuning::of(body).colour("palette.sharkModel.toothWhite"));
        }
    }
    if (look.scar) {
        // Three stitches across an old gash over the left eye.
        addShape(body, "Scar", Kind::Box, at(-0.2f, 0.21f, 0.7f), at(0.05f, 0.05f, 0.42f),
                 tuning::of(body).colour("palette.sharkModel.scarPale"), {0.0f, -30.0f, 14.0f});
        for (int i = 0; i < 3; ++i) {
            const float z = 0.6f + 0.1f * static_cast<float>(i);
            addShape(body, "Stitch", Kind::Box,
                     at(-0.22f + 0.06f * static_cast<float>(i - 1), 0.22f, z),
                     at(0.16f, 0.04f, 0.04f),
                     tuning::of(body).colour("palette.sharkModel.scarPale"), {0.0f, -30.0f, 14.0f});
        }
    }

    auto& dorsal = joint(body, "DorsalFin", dorsalAt * s);
    addPoint(dorsal, "Fin", {}, at(0.0f, 0.68f, -0.42f), {1.0f, 0.0f, 0.0f}, 0.62f * s, 0.1f * s,
             look.fin);

    for (const float side : {-1.0f, 1.0f}) {
        auto& fin = joint(body, side < 0 ? "FinL" : "FinR", at(side * finAt.x, finAt.y, finAt.z));
        addPoint(fin, "Fin", {}, at(side * 0.55f, -0.12f, -0.32f), {0.0f, 1.0f, 0.0f}, 0.32f * s,
                 0.06f * s, look.fin);
    }

    auto& jaw = joint(body, "Jaw", jawAt * s);
    addShape(jaw, "LowerJaw", Kind::Sphere, at(0.0f, -0.04f, 0.34f), at(0.5f, 0.18f, 0.8f),
             look.belly);
    addShape(jaw, "Tongue", Kind::Sphere, at(0.0f, 0.03f, 0.36f), at(0.38f, 0.08f, 0.66f),
             tuning::of(body).colour("palette.sharkModel.mouthRed"));
    for (const float side : {-1.0f, 1.0f}) {
        for (int i = 0; i < look.upperTeeth - 1; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(look.upperTeeth - 1);
            const float z = 0.2f + 0.42f * t;
            const float x = side * (0.19f - 0.08f * t);
            addPoint(jaw, "Tooth", at(x, 0.03f, z), at(x, 0.03f + look.toothLength * 0.85f, z),
                     {1.0f, 0.0f, 0.0f}, look.toothWidth * 0.9f * s, 0.04f * s,
                     tuning::of(body).colour("palette.sharkModel.toothWhite"));
        }
    }

    auto& tail = joint(body, "Tail", tailAt * s);
    addPoint(tail, "Stock", {}, at(0.0f, 0.05f, -0.95f), {1.0f, 0.0f, 0.0f}, 0.46f * s, 0.44f * s,
             look.back);
    auto& fluke = joint(tail, "Fluke", flukeAt * s);
    addPoint(fluke, "Upper", at(0.0f, 0.0f, 0.1f), at(0.0f, 0.62f, -0.42f), {1.0f, 0.0f, 0.0f},
             0.34f * s, 0.07f * s, look.fin);
    addPoint(fluke, "Lower", at(0.0f, 0.0f, 0.05f), at(0.0f, -0.4f, -0.26f), {1.0f, 0.0f, 0.0f},
             0.26f * s, 0.07f * s, look.fin);
}

// The shark as seen through the water: its outline with the fins spread, and the tail
// on a joint of its own so the swim can sweep it with the real one.
void buildShadow(engine::SceneObject& root, const SharkLook& look) {
    const float s = look.scale;
    auto& shadow = joint(root, "Shadow", {0.0f, shadowY, 0.0f});
    addPatch(shadow, "Outline", glm::vec3(0.0f, 0.0f, 0.15f) * s, glm::vec2(1.05f, 2.7f) * s,
             look.shadow);
    for (const float side : {-1.0f, 1.0f}) {
        addPoint(shadow, "Fin", glm::vec3(side * 0.3f, 0.0f, 0.5f) * s,
                 glm::vec3(side * 0.66f, 0.0f, 0.0f) * s, {0.0f, 1.0f, 0.0f}, 0.32f * s, 0.02f,
                 look.shadow);
    }
    auto& tail = joint(shadow, "Tail", glm::vec3(0.0f, 0.0f, tailAt.z) * s);
    addPoint(tail, "Stock", {}, glm::vec3(0.0f, 0.0f, -0.95f) * s, {0.0f, 1.0f, 0.0f}, 0.46f * s,
             0.02f, look.shadow);
    addPoint(tail, "Fluke", glm::vec3(0.0f, 0.0f, -0.75f) * s, glm::vec3(0.0f, 0.0f, -1.25f) * s,
             {0.0f, 1.0f, 0.0f}, 0.34f * s, 0.02f, look.shadow);
}

// White water: a thin V off the nose as it cruises, and a ring of splash, stowed out of
// sight until the attack lifts it to where the body bursts out.
void buildFoam(engine::SceneObject& root, const SharkLook& look) {
    const float s = look.scale;
    auto& wake = joint(root, "Wake", {0.0f, foamY, 0.0f});
    for (const float side : {-1.0f, 1.0f}) {
        addPatch(wake, "Foam", glm::vec3(side * 0.2f, 0.0f, 1.42f) * s, glm::vec2(0.07f, 0.4f) * s,
                 tuning::of(root).colour("palette.sharkModel.foamWhite"), side * -55.0f);
    }
    // Round the place where the reared body leaves the water, behind its middle.
    auto& splash = joint(root, "Splash", {0.0f, splashY - splashSink, -0.75f * s});
    addPatch(splash, "Churn", {0.0f, -0.03f, 0.0f}, glm::vec2(0.95f, 1.15f) * s,
             tuning::of(root).colour("palette.sharkModel.churnWhite"));
    constexpr int blobs = 11;
    for (int i = 0; i < blobs; ++i) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / blobs;
        const float reach = i % 3 == 0 ? 0.52f : i % 3 == 1 ? 0.44f : 0.48f;
        const glm::vec3 at{reach * std::sin(a), 0.0f, reach * 1.2f * std::cos(a)};
        const glm::vec2 size = glm::vec2(i % 3 == 0 ? 0.42f : i % 3 == 1 ? 0.3f : 0.36f, 0.26f);
        addPatch(splash, "Foam", at * s, size * s,
                 tuning::of(root).colour("palette.sharkModel.foamWhite"), glm::degrees(a));
    }
}

// ---- Clips --------------------------------------------------------------------------------

// The cruise: the body sways, the tail sweeps a quarter beat behind it and the fluke a
// quarter behind that, so the wave runs down the shark to the tip of its tail.
engine::ClipPtr swimClip(float s) {
    constexpr float length = 1.2f;
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = "shark_swim";
    clip->length = length;
    const glm::vec3 sway{0.0f, 7.0f, 0.0f};
    const glm::vec3 sweep{0.0f, 20.0f, 0.0f};
    const glm::vec3 flick{0.0f, 16.0f, 0.0f};
    clip->tracks = {
        track("Body", sineKeys(length, sway, 0.0f),
              sineKeys(length, {0.0f, 0.03f * s, 0.0f}, 0.1f)),
        track("Body/Tail", sineKeys(length, sweep, -0.25f)),
        track("Body/Tail/Fluke", sineKeys(length, flick, -0.5f)),
        track("Body/FinL", sineKeys(length, {0.0f, 0.0f, 6.0f}, 0.0f)),
        track("Body/FinR", sineKeys(length, {0.0f, 0.0f, -6.0f}, 0.0f)),
        track("Shadow", sineKeys(length, sway, 0.0f)),
        track("Shadow/Tail", sineKeys(length, sweep, -0.25f)),
        track("Wake", sineKeys(length, sway, 0.0f)),
    };
    return clip;
}

// One lunge and bite: up out of the water with the jaw dropping wide, forward and down
// onto the raft as it snaps shut, a shake of the head with the teeth in, and back down.
// Each beat starts and ends low, so the loop repeats the lunge without a jump.
engine::ClipPtr attackClip(float s) {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = "shark_attackup";
    clip->length = 0.8f;
    auto p = [s](float t, float y, float z) { return Key{t, glm::vec3(0.0f, y, z) * s}; };
    clip->tracks = {
        track("Body",
              {{0.0f, {-12.0f, 0.0f, 0.0f}},
               {0.26f, {-50.0f, 0.0f, 0.0f}},
               {0.38f, {-18.0f, 0.0f, 0.0f}},
               {0.5f, {-20.0f, 10.0f, 7.0f}},
               {0.62f, {-18.0f, -10.0f, -7.0f}},
               {0.8f, {-12.0f, 0.0f, 0.0f}}},
              {p(0.0f, 0.2f, 0.0f), p(0.26f, 1.0f, -0.15f), p(0.38f, 0.5f, 0.35f),
               p(0.62f, 0.45f, 0.3f), p(0.8f, 0.2f, 0.0f)}),
        track("Body/Jaw", {{0.0f, {10.0f, 0.0f, 0.0f}},
                           {0.26f, {50.0f, 0.0f, 0.0f}},
                           {0.36f, {0.0f, 0.0f, 0.0f}},
                           {0.64f, {0.0f, 0.0f, 0.0f}},
                           {0.8f, {10.0f, 0.0f, 0.0f}}}),
        track("Body/Tail", {{0.0f, {-10.0f, 0.0f, 0.0f}},
                            {0.13f, {-14.0f, 25.0f, 0.0f}},
                            {0.26f, {-18.0f, -25.0f, 0.0f}},
                            {0.4f, {-8.0f, 22.0f, 0.0f}},
                            {0.56f, {-8.0f, -22.0f, 0.0f}},
                            {0.8f, {-10.0f, 0.0f, 0.0f}}}),
        track("Body/Tail/Fluke", sineKeys(0.8f, {0.0f, 18.0f, 0.0f}, -0.25f, {}, 4)),
        track("Body/FinL", {{0.0f, {0.0f, 0.0f, 0.0f}},
                            {0.26f, {0.0f, -20.0f, -25.0f}},
                            {0.5f, {0.0f, -10.0f, -10.0f}},
                            {0.8f, {0.0f, 0.0f, 0.0f}}}),
        track("Body/FinR", {{0.0f, {0.0f, 0.0f, 0.0f}},
                            {0.26f, {0.0f, 20.0f, 25.0f}},
                            {0.5f, {0.0f, 10.0f, 10.0f}},
                            {0.8f, {0.0f, 0.0f, 0.0f}}}),
        // Up onto the surface for the whole bite, churning round as the body thrashes.
        track("Splash", {{0.0f, {}}, {0.4f, {0.0f, 25.0f, 0.0f}}, {0.8f, {}}},
              {{0.0f, {0.0f, splashSink, 0.0f}}, {0.8f, {0.0f, splashSink, 0.0f}}}),
        track("Wake", {}, {{0.0f, {0.0f, -splashSink, 0.0f}}, {0.8f, {0.0f, -splashSink, 0.0f}}}),
    };
    return clip;
}

// Over onto its back in a second, with a wobble as it settles: the belly up, the fins
// sticking out of the water, the jaw hanging and the tail gone slack. Keys blend the
// shortest way between them, so the roll is keyed in steps well under a half turn.
engine::ClipPtr dieClip(const SharkLook& look) {
    const float s = look.scale;
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = "shark_die";
    clip->length = 1.0f;
    clip->tracks = {
        track("Body",
              {{0.0f, {0.0f, 0.0f, 0.0f}},
               {0.15f, {-8.0f, 6.0f, 40.0f}},
               {0.35f, {-4.0f, 4.0f, 110.0f}},
               {0.55f, {0.0f, 0.0f, 170.0f}},
               {0.7f, {2.0f, -3.0f, 192.0f}},
               {0.85f, {0.0f, 0.0f, 175.0f}},
               {1.0f, {0.0f, 0.0f, 180.0f}}},
              // Floating as low as the passer does, whatever height it rode at.
              {{0.0f, {}},
               {0.2f, glm::vec3(0.0f, 0.12f, 0.0f) * s},
               {1.0f, glm::vec3(0.0f, -0.02f * s - look.rideHeight, 0.0f)}}),
        track(
            "Body/Jaw",
            {{0.0f, {0.0f, 0.0f, 0.0f}}, {0.5f, {28.0f, 0.0f, 0.0f}}, {1.0f, {18.0f, 0.0f, 0.0f}}}),
        track("Body/Tail", {{0.0f, {0.0f, 0.0f, 0.0f}},
                            {0.3f, {0.0f, 25.0f, 0.0f}},
                            {0.6f, {0.0f, -12.0f, 0.0f}},
                            {1.0f, {-12.0f, 8.0f, 0.0f}}}),
        track("Body/Tail/Fluke", {{0.0f, {0.0f, 0.0f, 0.0f}},
                                  {0.4f, {0.0f, -20.0f, 0.0f}},
                                  {1.0f, {0.0f, 10.0f, 0.0f}}}),
        track("Body/FinL", {{0.0f, {0.0f, 0.0f, 0.0f}},
                            {0.6f, {0.0f, 0.0f, -30.0f}},
                            {1.0f, {0.0f, 0.0f, -20.0f}}}),
        track(
            "Body/FinR",
            {{0.0f, {0.0f, 0.0f, 0.0f}}, {0.6f, {0.0f, 0.0f, 30.0f}}, {1.0f, {0.0f, 0.0f, 20.0f}}}),
        // A dead shark makes no wake: it goes as the shark tips over.
        track("Wake", {}, {{0.0f, {}}, {0.15f, {}}, {0.16f, {0.0f, -splashSink, 0.0f}}}),
        track("Shadow/Tail", {{0.0f, {0.0f, 0.0f, 0.0f}},
                              {0.3f, {0.0f, 25.0f, 0.0f}},
                              {0.6f, {0.0f, -12.0f, 0.0f}},
                              {1.0f, {0.0f, 8.0f, 0.0f}}}),
    };
    return clip;
}

}  // namespace

SharkModel buildSharkModel(engine::SceneObject& root, bool attacker) {
    const SharkLook& look = attacker ? attackerLook : passerLook;
    buildShadow(root, look);
    buildFoam(root, look);
    buildBody(joint(root, "Body", {0.0f, look.rideHeight, 0.0f}), look);

    auto& player = root.addBehaviour<engine::AnimationPlayer>();
    player.clips = {swimClip(look.scale), attackClip(look.scale), dieClip(look)};
    player.defaultClip = "shark_swim";
    player.playAutomatically = true;
    return {&root, &player};
}

}  // namespace raft::scenes
