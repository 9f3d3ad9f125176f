// The crew's figures, what they hold, and how they move.
//
// A figure is about 35 pixels tall on a phone, seen from 45 degrees above, and mostly from
// behind or the side as it walks about the deck. What tells one action from another at that
// size is the silhouette: where the arms are against the head and the deck, how
// wide the legs stand, whether the figure stands, bends, kneels or lies. Every clip here
// therefore moves the big joints a long way and keeps the small ones still; sideways swings
// (about z) read best from behind, forward swings show as the hand rising on screen.
//
// Joints, all unturned at rest so a clip's keys are plain Euler turns from standing:
//   Body                  at the hips; turned to lie down, shifted to jump, crouch or kneel
//   Body/Chest            at the waist; bends and twists the upper body
//   Body/Chest/Head       at the neck, with Eyes below, which a sleeper sinks into the face
//   Body/Chest/ArmL|ArmR  at the shoulders, with ElbowL|ElbowR below; the hands hang under
//                         the elbows, the props under HandR (HandL holds the bow)
//   Body/LegL|LegR        at the hips, with KneeL|KneeR below; the feet hang under the knees
// Signs, for a figure facing +z: a limb swings forward with a negative x turn and the chest
// bends forward with a positive one; a positive z turn swings a hanging limb toward +x, the
// figure's right; a positive y turn looks right.
//
// A held prop is built in the pose it is used in: its frame is the inverse of the hand's
// turn in that pose, so it is authored as if it stood in the figure's own frame with the
// hand at its origin (the rod reaching forward over the water, the spear along +z).

#include "scenes/crew_models.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/animation.hpp"
#include "engine/scene_object.hpp"
#include "engine/shape.hpp"
#include "scenes/authoring.hpp"
#include "tuning/tuning.hpp"

namespace raft::scenes {

namespace {

using authoring::addShape;
using Kind = engine::Shape::Kind;

// ---- Colours ------------------------------------------------------------------------------

// ---- The figure's measures ----------------------------------------------------------------

// About 1.1 tall with a head as wide as the shoulders: from above the head is most of
// what shows, so it carries the hair or hat that tells two crew members apart.
constexpr float hipY = 0.40f;
constexpr glm::vec3 waist{0.0f, 0.07f, 0.0f};      // of the chest, from the hips
constexpr glm::vec3 neck{0.0f, 0.27f, 0.0f};       // of the head, from the waist
constexpr glm::vec3 shoulder{0.24f, 0.24f, 0.0f};  // the right one, from the waist
constexpr glm::vec3 hip{0.09f, 0.0f, 0.0f};        // the right leg, from the hips
constexpr float upperArm = 0.16f;
constexpr float forearm = 0.15f;  // elbow to the middle of the hand
constexpr float thigh = 0.19f;
constexpr float headDiameter = 0.38f;
constexpr float headY = 0.17f;  // the head's middle above the neck

// ---- Joints and poses ---------------------------------------------------------------------

enum Joint : std::size_t {
    Body,
    Chest,
    Head,
    Eyes,
    ArmL,
    ElbowL,
    ArmR,
    ElbowR,
    LegL,
    KneeL,
    LegR,
    KneeR,
    HeldRock,
    HeldArrow,
    jointCount
};

constexpr std::array<const char*, jointCount> jointPaths{
    "Body",
    "Body/Chest",
    "Body/Chest/Head",
    "Body/Chest/Head/Eyes",
    "Body/Chest/ArmL",
    "Body/Chest/ArmL/ElbowL",
    "Body/Chest/ArmR",
    "Body/Chest/ArmR/ElbowR",
    "Body/LegL",
    "Body/LegL/KneeL",
    "Body/LegR",
    "Body/LegR/KneeR",
    "Body/Chest/ArmR/ElbowR/HandR/Rock",
    "Body/Chest/ArmR/ElbowR/HandR/Arrow",
};

// The same turn for the other side of the body.
glm::vec3 mirrored(glm::vec3 degrees) {
    return {degrees.x, -degrees.y, -degrees.z};
}

// Every joint's turn and shift from its rest pose.
struct Pose {
    std::array<glm::vec3, jointCount> turn{};
    std::array<glm::vec3, jointCount> shift{};

    Pose& set(Joint joint, glm::vec3 degrees) {
        turn[joint] = degrees;
        return *this;
    }
    // Moves the whole figure: jumps, crouches, kneeling, lying on the deck.
    Pose& lift(glm::vec3 offset) {
        shift[Body] = offset;
        return *this;
    }
    Pose& offset(Joint joint, glm::vec3 by) {
        shift[joint] = by;
        return *this;
    }
    // Both arms alike, the left one mirrored from the right.
    Pose& arms(glm::vec3 arm, glm::vec3 elbow) {
        turn[ArmR] = arm;
        turn[ElbowR] = elbow;
        turn[ArmL] = mirrored(arm);
        turn[ElbowL] = mirrored(elbow);
        return *this;
    }
    Pose& legs(glm::vec3 leg, glm::vec3 knee) {
        turn[LegR] = leg;
        turn[KneeR] = knee;
        turn[LegL] = mirrored(leg);
        turn[KneeL] = mirrored(knee);
        return *this;
    }
};

using Keyframes = std::vector<std::pair<float, Pose>>;

// One track per joint that any key turns or shifts, with a key at every keyframe, so a pose
// is authored whole and a joint left out of one key goes back to rest there.
engine::ClipPtr makeClip(const char* name, float length, const Keyframes& keys) {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = name;
    clip->length = length;
    for (std::size_t j = 0; j < jointCount; ++j) {
        bool turns = false;
        bool shifts = false;
        for (const auto& [time, pose] : keys) {
            turns = turns || pose.turn[j] != glm::vec3(0.0f);
            shifts = shifts || pose.shift[j] != glm::vec3(0.0f);
        }
        if (!turns && !shifts) {
            continue;
        }
        engine::AnimationTrack track;
        track.path = jointPaths[j];
        for (const auto& [time, pose] : keys) {
            if (turns) {
                track.rotation.push_back({time, pose.turn[j]});
            }
            if (shifts) {
                track.position.push_back({time, pose.shift[j]});
            }
        }
        clip->tracks.push_back(std::move(track));
    }
    return clip;
}

// A loop written as a pose for each moment of its cycle (0 to 1), sampled at `count` even
// steps; the last key is the first again, so the loop closes exactly.
Keyframes sampled(float length, int count, const std::function<Pose(float)>& at) {
    Keyframes keys;
    for (int i = 0; i < count; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(count);
        keys.emplace_back(u * length, at(u));
    }
    keys.emplace_back(length, keys.front().second);
    return keys;
}

constexpr float tau = 2.0f * std::numbers::pi_v<float>;

float wave(float u, float cycles = 1.0f, float offset = 0.0f) {
    return std::sin(tau * (u * cycles + offset));
}

// A pose part of the way to another, for a key between two authored ones.
Pose mix(const Pose& from, const Pose& to, float t) {
    Pose pose;
    for (std::size_t j = 0; j < jointCount; ++j) {
        pose.turn[j] = glm::mix(from.turn[j], to.turn[j], t);
        pose.shift[j] = glm::mix(from.shift[j], to.shift[j], t);
    }
    return pose;
}

// ---- Hands --------------------------------------------------------------------------------

glm::quat turnOf(glm::vec3 degrees) {
    return glm::quat(glm::radians(degrees));
}

// Where a hand is and how it is turned, in the figure's own frame, while `pose` is held.
struct HandFrame {
    glm::vec3 at{0.0f};
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
};

HandFrame handIn(const Pose& pose, bool right) {
    const Joint arm = right ? ArmR : ArmL;
    const Joint elbow = right ? ElbowR : ElbowL;
    glm::quat turn = turnOf(pose.turn[Body]);
    glm::vec3 at = glm::vec3(0.0f, hipY, 0.0f) + pose.shift[Body];
    at += turn * waist;
    turn *= turnOf(pose.turn[Chest]);
    at += turn * glm::vec3(right ? shoulder.x : -shoulder.x, shoulder.y, shoulder.z);
    turn *= turnOf(pose.turn[arm]);
    at += turn * glm::vec3(0.0f, -upperArm, 0.0f);
    turn *= turnOf(pose.turn[elbow]);
    at += turn * glm::vec3(0.0f, -forearm, 0.0f);
    return {at, turn};
}

// The frame a prop under a hand needs to stand square with the figure while `pose` is held.
glm::quat heldSquareIn(const Pose& pose, bool right) {
    return glm::inverse(handIn(pose, right).turn);
}

// A thrown rock or a loosed arrow is the one in the hand, sent off by its clip: `pose` with
// the prop at `at` in the figure's frame, wherever the hand has gone meanwhile.
Pose flying(Pose pose, Joint held, glm::vec3 at) {
    const HandFrame hand = handIn(pose, true);
    pose.shift[held] = glm::inverse(hand.turn) * (at - hand.at);
    return pose;
}

// And once it has flown, gone until the next one is in the hand: so far off that it is off
// the screen, behind the camera or under the sea, whichever way the hand turns meanwhile.
Pose gone(Pose pose, Joint held) {
    pose.shift[held] = glm::inverse(handIn(pose, true).turn) * glm::vec3(0.0f, -60.0f, 0.0f);
    return pose;
}

// ---- Routine clips ------------------------------------------------------------------------

// Arms a little off the sides, elbows soft: standing at ease.
Pose relaxed() {
    return Pose{}.arms({0.0f, 0.0f, 8.0f}, {-12.0f, 0.0f, 0.0f});
}

engine::ClipPtr idleClip() {
    return makeClip("Idle", 3.0f, sampled(3.0f, 12, [](float u) {
                        const float breath = wave(u);
                        return relaxed()
                            .set(Chest, {2.5f * breath, 0.0f, 0.0f})
                            .set(Head, {-3.0f * breath, 4.0f * wave(u, 1.0f, 0.2f), 0.0f})
                            .arms({0.0f, 0.0f, 8.0f + 3.0f * breath}, {-12.0f, 0.0f, 0.0f})
                            .lift({0.0f, 0.012f * breath, 0.0f});
                    }));
}

// Long strides: the legs swing 38 degrees each way, the swinging knee folds to lift its foot
// clear, and the hips drop as the legs spread so the feet stay on the deck.
engine::ClipPtr walkClip() {
    return makeClip("Walk", 0.8f, sampled(0.8f, 16, [](float u) {
                        const float p = tau * u;
                        const float s = std::sin(p);
                        constexpr float stride = 38.0f;
                        const float spread =
                            1.0f - std::cos(stride * std::numbers::pi_v<float> / 180.0f * s);
                        return Pose{}
                            .set(LegL, {-stride * s, 0.0f, 0.0f})
                            .set(LegR, {stride * s, 0.0f, 0.0f})
                            .set(KneeL, {55.0f * std::max(0.0f, std::cos(p)), 0.0f, 0.0f})
                            .set(KneeR, {55.0f * std::max(0.0f, -std::cos(p)), 0.0f, 0.0f})
                            .set(ArmL, {42.0f * s, 0.0f, -8.0f})
                            .set(ArmR, {-42.0f * s, 0.0f, 8.0f})
                            .set(ElbowL, {-25.0f - 15.0f * std::max(0.0f, -s), 0.0f, 0.0f})
                            .set(ElbowR, {-25.0f - 15.0f * std::max(0.0f, s), 0.0f, 0.0f})
                            .set(Chest, {6.0f, 10.0f * s, 0.0f})
                            .set(Head, {0.0f, -8.0f * s, 0.0f})
                            .lift({0.0f, -hipY * spread, 0.0f});
                    }));
}

// Both hands busy in front of the chest, chopping or stirring in turn, head bent over them.
Pose workPose(float beat) {
    return Pose{}
        .set(ArmR, {-48.0f - 26.0f * beat, 0.0f, -12.0f})
        .set(ArmL, {-48.0f + 26.0f * beat, 0.0f, 12.0f})
        .set(ElbowR, {-55.0f, 0.0f, 0.0f})
        .set(ElbowL, {-55.0f, 0.0f, 0.0f})
        .set(Chest, {12.0f + 3.0f * std::abs(beat), 8.0f * beat, 0.0f})
        .set(Head, {18.0f, 0.0f, 0.0f})
        .legs({0.0f, 0.0f, 5.0f}, {});
}

engine::ClipPtr workClip() {
    return makeClip("Work", 0.6f, sampled(0.6f, 12, [](float u) {
                        return workPose(wave(u)).lift({0.0f, 0.015f * wave(u, 2.0f), 0.0f});
                    }));
}

// The rod out over the water in both hands, the right at the reel; now and then a bite
// jerks it up.
Pose fishPose(float jerk) {
    return Pose{}
        .set(ArmR, {-58.0f - 14.0f * jerk, 0.0f, -6.0f})
        .set(ElbowR, {-32.0f - 10.0f * jerk, 0.0f, 0.0f})
        .set(ArmL, {-52.0f - 12.0f * jerk, 0.0f, 24.0f})
        .set(ElbowL, {-48.0f, 0.0f, 0.0f})
        .set(Chest, {6.0f - 4.0f * jerk, 0.0f, 0.0f})
        .set(Head, {14.0f - 8.0f * jerk, 0.0f, 0.0f})
        .legs({-4.0f, 0.0f, 6.0f}, {6.0f, 0.0f, 0.0f});
}
engine::ClipPtr fishClip() {
    return makeClip("Fish", 2.4f,
                    {{0.0f, fishPose(0.0f)},
                     {0.9f, fishPose(0.0f)},
                     {1.0f, fishPose(1.0f)},
                     {1.15f, fishPose(0.1f)},
                     {1.3f, fishPose(0.6f)},
                     {1.5f, fishPose(0.0f)},
                     {2.4f, fishPose(0.0f)}});
}

// Hands on the hips, elbows out wide, looking left and right across the sea.
Pose akimbo(float look) {
    return Pose{}
        .arms({12.0f, 0.0f, 52.0f}, {0.0f, 0.0f, -112.0f})
        .set(Head, {-4.0f, 55.0f * look, 0.0f})
        .set(Chest, {-4.0f, 12.0f * look, 0.0f})
        .legs({0.0f, 0.0f, 7.0f}, {});
}

engine::ClipPtr stand1Clip() {
    return makeClip("Stand1", 4.0f,
                    {{0.0f, akimbo(0.0f)},
                     {0.6f, akimbo(1.0f)},
                     {1.5f, akimbo(1.0f)},
                     {2.2f, akimbo(-1.0f)},
                     {3.1f, akimbo(-1.0f)},
                     {3.6f, akimbo(0.0f)},
                     {4.0f, akimbo(0.0f)}});
}

// A big stretch: arms straight up, a bend to each side, arms out and down again.
Pose armsUp(float bend) {
    return Pose{}
        .arms({0.0f, 0.0f, 156.0f}, {})
        .set(Chest, {-10.0f, 0.0f, 28.0f * bend})
        .set(Head, {-22.0f, 0.0f, 10.0f * bend})
        .legs({0.0f, 0.0f, 4.0f}, {});
}

engine::ClipPtr stand2Clip() {
    const Pose rest = relaxed();
    Pose out = Pose{}.arms({0.0f, 0.0f, 95.0f}, {}).set(Head, {-10.0f, 0.0f, 0.0f});
    return makeClip("Stand2", 3.8f,
                    {{0.0f, rest},
                     {0.35f, out},
                     {0.7f, armsUp(0.0f)},
                     {1.3f, armsUp(1.0f)},
                     {1.6f, armsUp(1.0f)},
                     {2.2f, armsUp(-1.0f)},
                     {2.5f, armsUp(-1.0f)},
                     {2.9f, armsUp(0.0f)},
                     {3.3f, out},
                     {3.8f, rest}});
}

// On the back on the deck, feet toward +z, eyes shut, hands folded on the belly, one knee
// up; the chest rises and falls slowly.
engine::ClipPtr sleepClip() {
    return makeClip("Sleep", 4.0f, sampled(4.0f, 8, [](float u) {
                        const float breath = wave(u);
                        return Pose{}
                            .set(Body, {-90.0f, 0.0f, 0.0f})
                            .lift({0.0f, -0.2f + 0.012f * breath, 0.0f})
                            .set(Chest, {-3.0f * breath, 0.0f, 0.0f})
                            .set(Head, {20.0f + 3.0f * breath, 0.0f, 20.0f})
                            .offset(Eyes, {0.0f, 0.0f, -0.05f})
                            .arms({-20.0f, 0.0f, 14.0f}, {-35.0f, 0.0f, -80.0f})
                            .set(LegR, {-45.0f, 0.0f, 4.0f})
                            .set(KneeR, {80.0f, 0.0f, 0.0f})
                            .set(LegL, {0.0f, 0.0f, -6.0f});
                    }));
}

// Overhead strikes: the hammer cocked behind the head, brought down hard in front at waist
// height, the body bending into it, the left hand steadying the work.
Pose hammerUp() {
    return Pose{}
        .set(ArmR, {-195.0f, 0.0f, 8.0f})
        .set(ElbowR, {-55.0f, 0.0f, 0.0f})
        .set(ArmL, {-42.0f, 0.0f, 12.0f})
        .set(ElbowL, {-45.0f, 0.0f, 0.0f})
        .set(Chest, {-8.0f, 10.0f, 0.0f})
        .set(Head, {10.0f, 0.0f, 0.0f})
        .legs({0.0f, 0.0f, 8.0f}, {});
}
Pose hammerDown() {
    return Pose{}
        .set(ArmR, {-70.0f, 0.0f, 0.0f})
        .set(ElbowR, {-20.0f, 0.0f, 0.0f})
        .set(ArmL, {-45.0f, 0.0f, 12.0f})
        .set(ElbowL, {-40.0f, 0.0f, 0.0f})
        .set(Chest, {22.0f, -4.0f, 0.0f})
        .set(Head, {18.0f, 0.0f, 0.0f})
        .legs({0.0f, 0.0f, 8.0f}, {});
}

engine::ClipPtr hammerClip() {
    Pose bounce = hammerDown();
    bounce.turn[ArmR].x -= 14.0f;
    bounce.turn[Chest].x -= 4.0f;
    return makeClip(
        "Hammer", 0.8f,
        {{0.0f, hammerUp()}, {0.18f, hammerDown()}, {0.3f, bounce}, {0.8f, hammerUp()}});
}

// The right hand up to the mouth and down again, the left cupped at the belly, and nods as
// the mouth chews. The right arm swings in across the chest about y: a z turn would throw a
// raised forearm outward.
Pose eatPose(float toMouth, float chew) {
    const float d = toMouth;
    return Pose{}
        .set(ArmR, {-35.0f - 30.0f * d, -50.0f * d, 0.0f})
        .set(ElbowR, {-70.0f - 42.0f * d, 0.0f, 0.0f})
        .set(ArmL, {-35.0f, 30.0f, 0.0f})
        .set(ElbowL, {-70.0f, 0.0f, 0.0f})
        .set(Head, {14.0f * d + 10.0f * chew, 0.0f, 0.0f})
        .set(Chest, {4.0f + 4.0f * d, 0.0f, 0.0f});
}

// Two bites a loop, with a chew after each.
engine::ClipPtr eatClip() {
    return makeClip("Eat", 1.6f,
                    {{0.0f, eatPose(0.0f, 0.0f)},
                     {0.22f, eatPose(1.0f, 0.0f)},
                     {0.4f, eatPose(1.0f, 0.0f)},
                     {0.58f, eatPose(0.0f, 1.0f)},
                     {0.72f, eatPose(0.0f, -0.6f)},
                     {0.8f, eatPose(0.0f, 0.0f)},
                     {1.02f, eatPose(1.0f, 0.0f)},
                     {1.2f, eatPose(1.0f, 0.0f)},
                     {1.38f, eatPose(0.0f, 1.0f)},
                     {1.52f, eatPose(0.0f, -0.6f)},
                     {1.6f, eatPose(0.0f, 0.0f)}});
}

// Down on bent knees, bent right over, both hands to the deck; up again with the find held
// to the chest.
engine::ClipPtr gatherClip() {
    const Pose down = Pose{}
                          .set(Chest, {82.0f, 0.0f, 0.0f})
                          .set(Head, {-40.0f, 0.0f, 0.0f})
                          .arms({-96.0f, 0.0f, -10.0f}, {-12.0f, 0.0f, 0.0f})
                          .legs({-40.0f, 0.0f, 8.0f}, {62.0f, 0.0f, 0.0f})
                          .lift({0.0f, -0.06f, -0.04f});
    Pose pick = down;
    pick.set(ArmR, {-88.0f, 0.0f, -18.0f}).set(ArmL, {-88.0f, 0.0f, 18.0f});
    const Pose hold = Pose{}
                          .arms({-35.0f, 0.0f, -14.0f}, {-95.0f, 0.0f, 0.0f})
                          .set(Head, {12.0f, 0.0f, 0.0f})
                          .set(Chest, {6.0f, 0.0f, 0.0f});
    return makeClip("Gather", 1.6f,
                    {{0.0f, relaxed()},
                     {0.45f, down},
                     {0.7f, pick},
                     {1.1f, hold},
                     {1.35f, hold},
                     {1.6f, relaxed()}});
}

// Arms up in a V, jumping: a crouch, a push, a tucked hang in the air and a landing.
engine::ClipPtr cheerClip() {
    const Pose crouch = Pose{}
                            .arms({0.0f, 0.0f, 125.0f}, {-20.0f, 0.0f, 0.0f})
                            .legs({-35.0f, 0.0f, 6.0f}, {62.0f, 0.0f, 0.0f})
                            .set(Chest, {10.0f, 0.0f, 0.0f})
                            .lift({0.0f, -0.05f, 0.0f});
    const Pose push = Pose{}
                          .arms({0.0f, 0.0f, 160.0f}, {-5.0f, 0.0f, 0.0f})
                          .set(Chest, {-10.0f, 0.0f, 0.0f})
                          .set(Head, {-15.0f, 0.0f, 0.0f})
                          .lift({0.0f, 0.06f, 0.0f});
    const Pose top = Pose{}
                         .arms({0.0f, 0.0f, 145.0f}, {-10.0f, 0.0f, 0.0f})
                         .legs({-25.0f, 0.0f, 8.0f}, {55.0f, 0.0f, 0.0f})
                         .set(Chest, {-12.0f, 0.0f, 0.0f})
                         .set(Head, {-22.0f, 0.0f, 0.0f})
                         .lift({0.0f, 0.34f, 0.0f});
    const Pose land = Pose{}
                          .arms({0.0f, 0.0f, 165.0f}, {})
                          .set(Chest, {-6.0f, 0.0f, 0.0f})
                          .set(Head, {-10.0f, 0.0f, 0.0f})
                          .lift({0.0f, 0.04f, 0.0f});
    return makeClip("Cheer", 0.75f,
                    {{0.0f, crouch}, {0.12f, push}, {0.32f, top}, {0.55f, land}, {0.75f, crouch}});
}

// Kneeling on the right knee, leaning over the deck and hammering it in front of the left
// foot. The kneeling shin rises a little toward its foot: without an ankle, a shin flat on
// the deck would drive its foot down through it.
Pose kneeling() {
    return Pose{}
        .set(LegR, {0.0f, 0.0f, 4.0f})
        .set(KneeR, {115.0f, 0.0f, 0.0f})
        .set(LegL, {-90.0f, 0.0f, -6.0f})
        .set(KneeL, {90.0f, 0.0f, 0.0f})
        .set(ArmL, {-55.0f, 0.0f, 6.0f})
        .set(ElbowL, {-30.0f, 0.0f, 0.0f})
        .lift({0.0f, -0.17f, 0.0f});
}
Pose groundUp() {
    return kneeling()
        .set(Chest, {22.0f, 8.0f, 0.0f})
        .set(Head, {5.0f, 0.0f, 0.0f})
        .set(ArmR, {-200.0f, 0.0f, 10.0f})
        .set(ElbowR, {-50.0f, 0.0f, 0.0f});
}
Pose groundDown() {
    return kneeling()
        .set(Chest, {40.0f, -4.0f, 0.0f})
        .set(Head, {10.0f, 0.0f, 0.0f})
        .set(ArmR, {-72.0f, 0.0f, 0.0f})
        .set(ElbowR, {-8.0f, 0.0f, 0.0f});
}

engine::ClipPtr hammerGroundClip() {
    Pose bounce = groundDown();
    bounce.turn[ArmR].x -= 14.0f;
    return makeClip(
        "HammerGround", 0.8f,
        {{0.0f, groundUp()}, {0.2f, groundDown()}, {0.32f, bounce}, {0.8f, groundUp()}});
}

// ---- Panic --------------------------------------------------------------------------------

// Arms waving wildly over the head, out of step with each other, knees pumping high, head
// shaking: running on the spot. Unlike the cheer's even V, neither arm is ever where the
// other is.
engine::ClipPtr panicClip() {
    return makeClip("Panic", 0.44f, sampled(0.44f, 12, [](float u) {
                        const float s = wave(u);
                        const float c = wave(u, 1.0f, 0.25f);
                        const float right = std::max(0.0f, s);
                        const float left = std::max(0.0f, -s);
                        return Pose{}
                            .set(ArmR, {-35.0f * c, 0.0f, 135.0f + 40.0f * s})
                            .set(ArmL, {35.0f * wave(u, 2.0f), 0.0f, -140.0f + 35.0f * c})
                            .set(ElbowR, {-20.0f - 50.0f * left, 0.0f, 0.0f})
                            .set(ElbowL, {-20.0f - 50.0f * std::max(0.0f, c), 0.0f, 0.0f})
                            .set(LegR, {-70.0f * right, 0.0f, 0.0f})
                            .set(KneeR, {100.0f * right, 0.0f, 0.0f})
                            .set(LegL, {-70.0f * left, 0.0f, 0.0f})
                            .set(KneeL, {100.0f * left, 0.0f, 0.0f})
                            .set(Chest, {-3.0f, 0.0f, 8.0f * s})
                            .set(Head, {-5.0f, 25.0f * wave(u, 2.0f), 0.0f})
                            .lift({0.0f, 0.05f * std::abs(s), 0.0f});
                    }));
}

// ---- Fight --------------------------------------------------------------------------------

// Feet wide, knees bent, fists up in front of the face, bouncing on the toes.
Pose guardPose(float bounce) {
    return Pose{}
        .set(ArmR, {-52.0f, 0.0f, 10.0f})
        .set(ElbowR, {-100.0f, 0.0f, 0.0f})
        .set(ArmL, {-62.0f, 0.0f, -4.0f})
        .set(ElbowL, {-95.0f, 0.0f, 0.0f})
        .set(LegL, {-22.0f, 0.0f, -12.0f})
        .set(KneeL, {32.0f, 0.0f, 0.0f})
        .set(LegR, {8.0f, 0.0f, 10.0f})
        .set(KneeR, {16.0f, 0.0f, 0.0f})
        .set(Chest, {8.0f, 10.0f, 0.0f})
        .set(Head, {-4.0f, -8.0f, 0.0f})
        .lift({0.0f, 0.015f * bounce, 0.0f});
}

engine::ClipPtr guardClip() {
    return makeClip("Guard", 0.9f,
                    sampled(0.9f, 8, [](float u) { return guardPose(wave(u, 2.0f)); }));
}

// Overarm: the rock cocked far behind the head with the body twisted back, then the whole
// body whips forward and the arm follows through across it.
Pose rockWindUp() {
    return guardPose(0.0f)
        .set(ArmR, {-210.0f, 0.0f, 15.0f})
        .set(ElbowR, {-75.0f, 0.0f, 0.0f})
        .set(ArmL, {-95.0f, 0.0f, -10.0f})
        .set(ElbowL, {-5.0f, 0.0f, 0.0f})
        .set(Chest, {-16.0f, 38.0f, 0.0f})
        .set(Head, {-6.0f, -30.0f, 0.0f});
}
Pose rockRelease() {
    return guardPose(0.0f)
        .set(ArmR, {-120.0f, 0.0f, 0.0f})
        .set(ElbowR, {-10.0f, 0.0f, 0.0f})
        .set(ArmL, {-20.0f, 0.0f, -30.0f})
        .set(ElbowL, {-30.0f, 0.0f, 0.0f})
        .set(Chest, {18.0f, -25.0f, 0.0f})
        .set(Head, {-10.0f, 20.0f, 0.0f});
}
Pose rockFollow() {
    return guardPose(0.0f)
        .set(ArmR, {-40.0f, 0.0f, -25.0f})
        .set(ElbowR, {-10.0f, 0.0f, 0.0f})
        .set(ArmL, {10.0f, 0.0f, -35.0f})
        .set(ElbowL, {-30.0f, 0.0f, 0.0f})
        .set(Chest, {28.0f, -35.0f, 0.0f})
        .set(Head, {-14.0f, 28.0f, 0.0f});
}

// The rock leaves the hand at the release and flies off toward the target; the next one is
// in the hand as the guard comes back.
engine::ClipPtr rockClip() {
    const Pose guard = guardPose(0.0f);
    Pose reach = guard;
    reach.set(ArmR, {-140.0f, 0.0f, 12.0f}).set(ElbowR, {-90.0f, 0.0f, 0.0f});
    const Pose release = rockRelease();
    const Pose follow = rockFollow();
    const glm::vec3 from = handIn(release, true).at;
    return makeClip(
        "Rock", 1.2f,
        {{0.0f, guard},
         {0.18f, reach},
         {0.38f, rockWindUp()},
         {0.48f, rockWindUp()},
         {0.56f, release},
         {0.61f, flying(mix(release, follow, 0.5f), HeldRock, from + glm::vec3(0.0f, 0.4f, 1.1f))},
         {0.66f, flying(follow, HeldRock, from + glm::vec3(0.0f, 0.55f, 2.3f))},
         {0.67f, gone(follow, HeldRock)},
         {0.9f, gone(follow, HeldRock)},
         {1.0f, gone(mix(follow, guard, 0.33f), HeldRock)},
         {1.01f, mix(follow, guard, 0.36f)},
         {1.2f, guard}});
}

// The spear at shoulder height along +z: drawn back beside the shoulder, then a lunge that
// throws the arm straight out.
Pose spearBack() {
    return guardPose(0.0f)
        .set(ArmR, {25.0f, 0.0f, 18.0f})
        .set(ElbowR, {-115.0f, 0.0f, 0.0f})
        .set(Chest, {-4.0f, 28.0f, 0.0f})
        .set(Head, {-4.0f, -24.0f, 0.0f});
}
Pose spearThrust() {
    return guardPose(0.0f)
        .set(ArmR, {-88.0f, 0.0f, -6.0f})
        .set(ElbowR, {-2.0f, 0.0f, 0.0f})
        .set(ArmL, {-20.0f, 0.0f, -40.0f})
        .set(ElbowL, {-40.0f, 0.0f, 0.0f})
        .set(Chest, {18.0f, -22.0f, 0.0f})
        .set(Head, {-14.0f, 20.0f, 0.0f})
        .set(LegL, {-45.0f, 0.0f, -12.0f})
        .set(KneeL, {45.0f, 0.0f, 0.0f})
        .set(LegR, {28.0f, 0.0f, 12.0f})
        .set(KneeR, {0.0f, 0.0f, 0.0f})
        .lift({0.0f, -0.04f, 0.1f});
}

engine::ClipPtr spearClip() {
    return makeClip("Spear", 0.8f,
                    {{0.0f, spearBack()},
                     {0.14f, spearThrust()},
                     {0.3f, spearThrust()},
                     {0.65f, spearBack()},
                     {0.8f, spearBack()}});
}

// Side on, as an archer stands: the body turned a quarter toward its right, so the bow arm
// points along the figure's +z and, on a fighter facing the shark across the screen, the
// archer shows the camera its chest with the bow out to one side and the drawing elbow to
// the other. The right hand nocks at the chest, draws back to the shoulder, holds, looses
// with a flick back and reaches in for the next arrow. The nock was solved for so the arrow
// points the same way in the hand there as at the draw.
Pose bowBase() {
    return guardPose(0.0f)
        .set(Body, {0.0f, 65.0f, 0.0f})
        .set(Chest, {0.0f, 25.0f, 0.0f})
        .set(Head, {0.0f, -82.0f, 0.0f})
        .set(ArmL, {0.0f, 0.0f, -90.0f})
        .set(ElbowL, {})
        .set(LegL, {-10.0f, 0.0f, -20.0f})
        .set(LegR, {10.0f, 0.0f, 20.0f})
        .set(KneeR, {10.0f, 0.0f, 0.0f});
}
Pose bowNock() {
    return bowBase().set(ArmR, {-120.0f, -30.0f, 40.0f}).set(ElbowR, {0.0f, 0.0f, -40.0f});
}
Pose bowHalf() {
    return bowBase().set(ArmR, {-60.0f, -15.0f, 62.0f}).set(ElbowR, {-80.0f, 0.0f, -20.0f});
}
Pose bowDrawn() {
    return bowBase().set(ArmR, {0.0f, 0.0f, 85.0f}).set(ElbowR, {-160.0f, 0.0f, 0.0f});
}
Pose bowLoosed() {
    return bowBase().set(ArmR, {0.0f, 20.0f, 110.0f}).set(ElbowR, {-60.0f, 0.0f, 0.0f});
}

// The arrow flies off along +z as the string is loosed, the hand held still behind it so it
// keeps its line, then flicking back; the next arrow is in the hand as it comes back to the
// bow.
engine::ClipPtr bowClip() {
    const Pose drawn = bowDrawn();
    const Pose loosed = bowLoosed();
    const glm::vec3 from = handIn(drawn, true).at;
    return makeClip("Bow", 1.6f,
                    {{0.0f, bowNock()},
                     {0.2f, bowHalf()},
                     {0.42f, drawn},
                     {0.95f, drawn},
                     {0.975f, flying(drawn, HeldArrow, from + glm::vec3(0.0f, 0.04f, 1.4f))},
                     {1.0f, flying(drawn, HeldArrow, from + glm::vec3(0.0f, 0.1f, 3.0f))},
                     {1.01f, gone(drawn, HeldArrow)},
                     {1.08f, gone(loosed, HeldArrow)},
                     {1.25f, gone(loosed, HeldArrow)},
                     {1.42f, gone(bowHalf(), HeldArrow)},
                     {1.43f, mix(bowHalf(), bowNock(), 0.06f)},
                     {1.6f, bowNock()}});
}

// ---- Building -----------------------------------------------------------------------------

engine::SceneObject& joint(engine::SceneObject& parent, const char* name, glm::vec3 position) {
    auto& object = parent.createChild(name);
    object.transform().setLocalPosition(position);
    return object;
}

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
    auto& rod = prop(hand, "FishingRod", heldSquareIn(fishPose(0.0f), true));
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
    auto& pan = prop(hand, "FryPan", heldSquareIn(workPose(0.0f), true));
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
    auto& hammer = prop(hand, "Hammer", heldSquareIn(hammerDown(), true));
    addShape(hammer, "Handle", Kind::Box, {0.0f, 0.0f, 0.11f}, {0.055f, 0.055f, 0.38f},
             tuning::of(hand).colour("palette.crew.woodPale"));
    addShape(hammer, "Head", Kind::Box, {0.0f, -0.02f, 0.29f}, {0.12f, 0.25f, 0.12f},
             tuning::of(hand).colour("palette.crew.ironGrey"));
    return hammer;
}

engine::SceneObject& buildHandRock(engine::SceneObject& hand) {
    auto& rock = prop(hand, "Rock", glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    addShape(rock, "Stone", Kind::Sphere, {0.0f, -0.05f, 0.02f}, {0.23f, 0.2f, 0.22f},
             tuning::of(hand).colour("palette.crew.stoneGrey"));
    return rock;
}

// Along +z at the thrust, gripped a third of the way from its butt.
engine::SceneObject& buildHandSpear(engine::SceneObject& hand) {
    auto& spear = prop(hand, "Spear", heldSquareIn(spearThrust(), true));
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
    auto& bow = prop(hand, "Bow", heldSquareIn(bowDrawn(), false));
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
    auto& arrow = prop(hand, "Arrow", heldSquareIn(bowDrawn(), true));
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

// ---- The animator -------------------------------------------------------------------------

void addAnimator(engine::SceneObject& root, CrewStance stance) {
    auto& animator = root.addBehaviour<engine::Animator>();
    switch (stance) {
        case CrewStance::Routine: {
            // A real action outranks standing idle when more than one is set.
            const engine::ClipPtr idle = idleClip();
            animator.states = {{"Walk", walkClip()},
                               {"Work", workClip()},
                               {"Fish", fishClip()},
                               {"Stand1", stand1Clip()},
                               {"Stand2", stand2Clip()},
                               {"Sleep", sleepClip()},
                               {"Hammer", hammerClip()},
                               {"Eat", eatClip()},
                               {"Gather", gatherClip()},
                               {"Cheer", cheerClip()},
                               {"HammerGround", hammerGroundClip()},
                               {"Idle", idle}};
            animator.defaultClip = idle;
            return;
        }
        case CrewStance::Panic:
            animator.defaultClip = panicClip();
            animator.blendTime = 0.1f;
            return;
        case CrewStance::Fight:
            animator.states = {{"Bow", bowClip()}, {"Spear", spearClip()}, {"Rock", rockClip()}};
            animator.defaultClip = guardClip();
            animator.blendTime = 0.1f;
            return;
    }
    spdlog::warn("crew figure '{}': unknown stance {}; it stands idle", root.name(),
                 static_cast<int>(stance));
    animator.defaultClip = idleClip();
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
    addAnimator(root, stance);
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
