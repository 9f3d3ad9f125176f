// How the crew's figures move.
//
// A figure is about 35 pixels tall on a phone, seen from 45 degrees above, and mostly from
// behind or the side as it walks about the deck. What tells one action from another at that
// size is the silhouette: where the arms are against the head and the deck, how
// wide the legs stand, whether the figure stands, bends, kneels or lies. Every clip here
// therefore moves the big joints a long way and keeps the small ones still; sideways swings
// (about z) read best from behind, forward swings show as the hand rising on screen.
//
// Signs, for a figure facing +z: a limb swings forward with a negative x turn and the chest
// bends forward with a positive one; a positive z turn swings a hanging limb toward +x, the
// figure's right; a positive y turn looks right.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <numbers>

#include <spdlog/spdlog.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/animation.hpp"
#include "engine/scene_object.hpp"
#include "scenes/crew_rig.hpp"
#include "scenes/posing.hpp"

namespace raft::scenes::crew {

namespace {

using posing::mix;
using posing::tau;
using posing::wave;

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

// Every joint's turn and shift from its rest pose.
struct Pose : posing::PoseOf<Pose, jointCount> {
    // Moves the whole figure: jumps, crouches, kneeling, lying on the deck.
    Pose& lift(glm::vec3 by) { return offset(Body, by); }
    // Both arms alike, the left one mirrored from the right.
    Pose& arms(glm::vec3 arm, glm::vec3 elbow) {
        pair(ArmR, ArmL, arm);
        return pair(ElbowR, ElbowL, elbow);
    }
    Pose& legs(glm::vec3 leg, glm::vec3 knee) {
        pair(LegR, LegL, leg);
        return pair(KneeR, KneeL, knee);
    }
};

using Keyframes = posing::Keyframes<Pose>;

engine::ClipPtr makeClip(const char* name, float length, const Keyframes& keys) {
    return posing::clipOfPoses(name, length, keys, jointPaths);
}

// A loop sampled at `count` even steps of its cycle; see posing::sampledPoses.
Keyframes sampled(float length, int count, const std::function<Pose(float)>& at) {
    return posing::sampledPoses<Pose>(length, count, at);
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

// The pose each prop is used in, which it is built square to.
Pose poseHolding(HeldProp prop) {
    switch (prop) {
        case HeldProp::FishingRod:
            return fishPose(0.0f);
        case HeldProp::FryPan:
            return workPose(0.0f);
        case HeldProp::Hammer:
            return hammerDown();
        case HeldProp::Spear:
            return spearThrust();
        case HeldProp::Bow:
        case HeldProp::Arrow:
            return bowDrawn();
        case HeldProp::Rock:
            break;
    }
    return {};
}

}  // namespace

glm::quat heldFrame(HeldProp prop) {
    if (prop == HeldProp::Rock) {
        // A round stone: it sits in the fist as the hand turns it.
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
    // The bow is the only prop in the left hand.
    return heldSquareIn(poseHolding(prop), prop != HeldProp::Bow);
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

}  // namespace raft::scenes::crew
