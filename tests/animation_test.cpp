#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/epsilon.hpp>

#include "engine/animation.hpp"
#include "engine/engine.hpp"
#include "log_capture.hpp"

using namespace raft::engine;

namespace {

glm::quat euler(float x, float y, float z) {
    return glm::quat(glm::radians(glm::vec3(x, y, z)));
}

void expectNear(const glm::vec3& actual, const glm::vec3& expected, const std::string& what) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(actual, expected, 1e-4f)))
        << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ") vs ("
        << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Degrees between two orientations, whichever sign the quaternions carry.
float degreesApart(const glm::quat& a, const glm::quat& b) {
    const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return glm::degrees(2.0f * std::acos(d));
}

void expectTurned(const glm::quat& actual, const glm::quat& expected, const std::string& what) {
    EXPECT_LT(degreesApart(actual, expected), 0.02f) << what;
}

AnimationTrack::Key key(float time, glm::vec3 value) {
    return {time, value};
}

ClipPtr makeClip(std::string name, float length, std::vector<AnimationTrack> tracks) {
    return std::make_shared<const AnimationClip>(
        AnimationClip{std::move(name), length, std::move(tracks)});
}

// Holds Body turned `z` degrees about z, and Leg too when `leg`.
ClipPtr poseClip(std::string name, float z, bool leg = false) {
    std::vector<AnimationTrack> tracks{{"Body", {key(0, {0, 0, z})}, {}}};
    if (leg) {
        tracks.push_back({"Leg", {key(0, {z, 0, 0})}, {key(0, {0, 0, 0.5f})}});
    }
    return makeClip(std::move(name), 1.0f, std::move(tracks));
}

// Turns Body from 0 to 90 degrees about z over one second.
ClipPtr swingClip(std::string name, float length = 1.0f) {
    return makeClip(std::move(name), length,
                    {{"Body", {key(0, {0, 0, 0}), key(1, {0, 0, 90})}, {}}});
}

// A figure with joints that do not stand at the origin or unturned, so a key applied to
// the wrong base shows.
struct AnimationTest : ::testing::Test {
    Engine engine{3};
    const glm::vec3 bodyRest{0.0f, 1.0f, 0.0f};
    const glm::quat bodyRestRotation = euler(0, 90, 0);
    const glm::vec3 armRest{0.5f, 0.2f, 0.0f};
    const glm::quat armRestRotation = euler(10, 0, 0);
    const glm::vec3 legRest{0.0f, -0.4f, 0.1f};
    SceneObject* figure = nullptr;
    Transform* body = nullptr;
    Transform* arm = nullptr;
    Transform* leg = nullptr;

    AnimationTest() {
        engine.registerScene("Animation", [](Scene&) {});
        engine.loadScene("Animation");
    }

    template <class T>
    T& spawn(const std::function<void(T&)>& setup = {}) {
        T* added = nullptr;
        figure = &engine.activeScene()->instantiate(
            SceneTemplate{"Figure", [&](SceneObject& o) {
                              SceneObject& b = o.createChild("Body");
                              b.transform().setLocalPosition(bodyRest);
                              b.transform().setLocalRotation(bodyRestRotation);
                              SceneObject& a = b.createChild("Arm");
                              a.transform().setLocalPosition(armRest);
                              a.transform().setLocalRotation(armRestRotation);
                              o.createChild("Leg").transform().setLocalPosition(legRest);
                              added = &o.addBehaviour<T>();
                              if (setup) {
                                  setup(*added);
                              }
                          }});
        body = &figure->findChild("Body")->transform();
        arm = &figure->findChild("Body")->findChild("Arm")->transform();
        leg = &figure->findChild("Leg")->transform();
        return *added;
    }
    float bodyTurn() const { return degreesApart(body->localRotation(), bodyRestRotation); }
    void ticks(int count, float dt) {
        for (int i = 0; i < count; ++i) {
            engine.tick(dt);
        }
    }
};

}  // namespace

TEST_F(AnimationTest, ClipBindingSamplesKeysOnTopOfTheRestPose) {
    spawn<Animator>();
    // Arm: rotation keys from 0.5 to 1.5 s, position keys from 0 to 1 s, so each instant
    // below is between keys on one channel and held on the other. The root moves too.
    const ClipPtr clip = makeClip("wave", 2.0f,
                                  {{"Body/Arm",
                                    {key(0.5f, {0, 0, 0}), key(1.5f, {0, 0, 90})},
                                    {key(0.0f, {0, 0, 0}), key(1.0f, {0, 2, 0})}},
                                   {"", {}, {key(0.0f, {1, 0, 0})}}});
    ClipBinding binding(*figure, clip);
    ASSERT_EQ(binding.clip(), clip.get());
    struct Case {
        float time;
        float armZ;  // degrees about z on top of the rest turn
        float armRise;
    };
    const Case cases[] = {
        {-1.0f, 0, 0},                           // before the start: the first keys
        {0.25f, 0, 0.5f},                        // before the first rotation key: held
        {0.5f, 0, 1.0f},      {1.0f, 45, 2.0f},  // halfway between rotation keys
        {1.25f, 67.5f, 2.0f},                    // after the last position key: held
        {2.0f, 90, 2.0f},     {9.0f, 90, 2.0f},  // past the end: clamped
    };
    for (const Case& c : cases) {
        const std::string what = "t=" + std::to_string(c.time);
        binding.sample(c.time);
        expectTurned(arm->localRotation(), armRestRotation * euler(0, 0, c.armZ), what);
        expectNear(arm->localPosition(), armRest + glm::vec3(0, c.armRise, 0), what);
        expectNear(figure->transform().localPosition(), {1, 0, 0}, what);
        // Untouched: Body has no track, and no clip moved the arm's rotation channel onto
        // its position or the other way round.
        expectTurned(body->localRotation(), bodyRestRotation, what);
    }
    // Half weight goes half way from the present pose.
    binding.sample(0.0f);
    binding.sample(2.0f, 0.5f);
    expectTurned(arm->localRotation(), armRestRotation * euler(0, 0, 45), "half weight");
    expectNear(arm->localPosition(), armRest + glm::vec3(0, 1, 0), "half weight");

    binding.restore();
    expectTurned(arm->localRotation(), armRestRotation, "restored");
    expectNear(arm->localPosition(), armRest, "restored");
    expectNear(figure->transform().localPosition(), {0, 0, 0}, "restored root");
}

TEST_F(AnimationTest, ClipBindingSkipsAPathThatDoesNotResolveWithOneWarning) {
    spawn<Animator>();
    LogCapture log;
    const ClipPtr clip = makeClip("reach", 1.0f,
                                  {{"Body/Hand", {key(0, {0, 0, 30})}, {}},
                                   {"Body//Arm", {key(0, {0, 0, 30})}, {}},
                                   {"Body/Arm", {key(0, {0, 0, 30})}, {}}});
    ClipBinding binding(*figure, clip);
    EXPECT_EQ(log.warnings(), 2) << log.text();
    EXPECT_EQ(log.warnings("'reach': no joint 'Body/Hand'"), 1) << log.text();
    binding.sample(0.5f);
    binding.sample(0.5f);
    EXPECT_EQ(log.warnings(), 2);
    expectTurned(arm->localRotation(), armRestRotation * euler(0, 0, 30), "the good track");

    ClipBinding empty(*figure, nullptr);
    empty.sample(0.5f);
    empty.restore();
    EXPECT_EQ(empty.clip(), nullptr);
}

TEST_F(AnimationTest, AnimatorPlaysTheFirstTrueStateElseTheDefault) {
    Animator& animator = spawn<Animator>([](Animator& a) {
        a.states = {{"Walk", poseClip("walk", 10)}, {"Work", poseClip("work", 20)}};
        a.defaultClip = poseClip("idle", 0);
        a.blendTime = 0.0f;
    });
    struct Step {
        const char* parameter;
        bool value;
        const char* playing;
        float turn;
    };
    const Step steps[] = {
        {nullptr, false, "idle", 0}, {"Work", true, "work", 20}, {"Walk", true, "walk", 10},
        {"Walk", false, "work", 20}, {"Work", false, "idle", 0}, {"Walk", true, "walk", 10},
        {"Other", true, "walk", 10}, {"Walk", false, "idle", 0},
    };
    for (const Step& s : steps) {
        if (s.parameter != nullptr) {
            animator.setBool(s.parameter, s.value);
            EXPECT_EQ(animator.getBool(s.parameter), s.value);
        }
        engine.tick(0.125f);
        ASSERT_NE(animator.currentClip(), nullptr);
        EXPECT_EQ(animator.currentClip()->name, s.playing);
        EXPECT_NEAR(bodyTurn(), s.turn, 0.02f) << s.playing;
    }
    EXPECT_FALSE(animator.getBool("Never"));
    EXPECT_FALSE(animator.getBool("walk"));  // names are exact

    // Without a default nothing plays, and the joints stay as the last clip left them.
    animator.defaultClip = nullptr;
    engine.tick(0.125f);
    EXPECT_EQ(animator.currentClip(), nullptr);
    animator.setBool("Walk", true);
    engine.tick(0.125f);
    animator.setBool("Walk", false);
    ticks(3, 0.125f);
    EXPECT_EQ(animator.currentClip(), nullptr);
    EXPECT_NEAR(bodyTurn(), 10.0f, 0.02f);
}

TEST_F(AnimationTest, AnimatorBlendLandsOnTheNewClipAndSendsUnusedJointsHome) {
    Animator& animator = spawn<Animator>([](Animator& a) {
        a.states = {{"Work", poseClip("work", 40)}};
        a.defaultClip = poseClip("idle", 80, true);
        a.blendTime = 0.5f;
    });
    engine.tick(0.125f);
    // The first clip has nothing to blend from.
    EXPECT_NEAR(bodyTurn(), 80.0f, 0.02f);
    EXPECT_GT(degreesApart(leg->localRotation(), glm::quat(1, 0, 0, 0)), 1.0f);

    animator.setBool("Work", true);
    float previous = 80.0f;
    for (int frame = 1; frame <= 3; ++frame) {
        engine.tick(0.125f);
        // Even steps from 80 toward 40; the leg, which work does not move, heads for rest.
        EXPECT_NEAR(bodyTurn(), 80.0f - 10.0f * static_cast<float>(frame), 0.05f);
        EXPECT_LT(bodyTurn(), previous);
        previous = bodyTurn();
        EXPECT_GT(leg->localPosition().z, legRest.z);
    }
    engine.tick(0.125f);
    EXPECT_NEAR(bodyTurn(), 40.0f, 1e-3f);
    expectTurned(body->localRotation(), bodyRestRotation * euler(0, 0, 40), "blend end");
    expectTurned(leg->localRotation(), glm::quat(1, 0, 0, 0), "leg home");
    expectNear(leg->localPosition(), legRest, "leg home");
    EXPECT_EQ(leg->localPosition(), legRest);

    // A change in the middle of a blend starts a new one from wherever it got to.
    animator.setBool("Work", false);
    engine.tick(0.125f);
    animator.setBool("Work", true);
    ticks(4, 0.125f);
    EXPECT_NEAR(bodyTurn(), 40.0f, 1e-3f);
    expectNear(leg->localPosition(), legRest, "leg home again");
}

TEST_F(AnimationTest, EveryClipOfAnOwnerMeasuresFromTheSameRest) {
    // The swim clip is put on the state only after idle has turned the body, so it binds
    // then; it must still measure from the pose the figure was built in.
    Animator& animator = spawn<Animator>([](Animator& a) {
        a.states = {{"Swim", nullptr}};
        a.defaultClip = poseClip("idle", 60);
        a.blendTime = 0.0f;
    });
    engine.tick(0.125f);
    EXPECT_NEAR(bodyTurn(), 60.0f, 0.02f);
    animator.states[0].clip = poseClip("swim", 20);
    animator.setBool("Swim", true);
    engine.tick(0.125f);
    ASSERT_EQ(animator.currentClip()->name, "swim");
    expectTurned(body->localRotation(), bodyRestRotation * euler(0, 0, 20), "animator");

    // The same for the player, whose clips bind as they are first played; the leg, which
    // the second clip does not move, goes back to rest.
    figure->destroy();
    engine.tick(0.0f);
    AnimationPlayer& player = spawn<AnimationPlayer>([](AnimationPlayer& p) {
        p.clips = {poseClip("swim", 60, true), poseClip("bite", 20)};
        p.defaultClip = "swim";
    });
    engine.tick(0.125f);
    EXPECT_NEAR(bodyTurn(), 60.0f, 0.02f);
    EXPECT_TRUE(player.play("bite"));
    engine.tick(0.125f);
    expectTurned(body->localRotation(), bodyRestRotation * euler(0, 0, 20), "player");
    expectNear(leg->localPosition(), legRest, "player leg");
}

TEST_F(AnimationTest, AnimatorTimeFollowsTheTimeScaleAndWraps) {
    struct Case {
        float timeScale;
        float speed;
        float length;
        float expectedTime;  // after 6 frames of 0.125 s
    };
    const Case cases[] = {
        {1.0f, 1.0f, 2.0f, 0.75f},  {0.5f, 1.0f, 2.0f, 0.375f},  // the global scale halves it
        {1.0f, 0.5f, 2.0f, 0.375f}, {1.0f, 1.0f, 0.5f, 0.25f},   // wrapped once
        {1.0f, 1.0f, 0.0f, 0.0f},                                // no length: one pose
    };
    for (const Case& c : cases) {
        Animator& animator = spawn<Animator>([&](Animator& a) {
            a.defaultClip = swingClip("swing", c.length);
            a.speed = c.speed;
        });
        engine.time().timeScale = c.timeScale;
        ticks(6, 0.125f);
        EXPECT_FLOAT_EQ(animator.clipTime(), c.expectedTime) << c.timeScale << " " << c.length;
        EXPECT_NEAR(bodyTurn(), std::min(c.expectedTime, 1.0f) * 90.0f, 0.05f) << c.length;
        figure->destroy();
        engine.time().timeScale = 1.0f;
        engine.tick(0.0f);
    }
}

TEST_F(AnimationTest, AnimatorCarriesOnWhereItWasAfterBeingHidden) {
    Animator& animator = spawn<Animator>([](Animator& a) {
        a.states = {{"Work", poseClip("work", 40)}};
        a.defaultClip = swingClip("swing", 2.0f);
    });
    ticks(2, 0.125f);
    figure->setActive(false);
    ticks(4, 0.125f);
    figure->setActive(true);
    engine.tick(0.125f);
    EXPECT_FLOAT_EQ(animator.clipTime(), 0.375f);

    // A change made while hidden is on at once when shown: nobody saw the old pose go.
    figure->setActive(false);
    animator.setBool("Work", true);
    engine.tick(0.125f);
    figure->setActive(true);
    engine.tick(0.125f);
    EXPECT_NEAR(bodyTurn(), 40.0f, 1e-3f);
}

TEST_F(AnimationTest, PlayerOnceHoldsTheLastPoseAndStops) {
    AnimationPlayer& player = spawn<AnimationPlayer>([](AnimationPlayer& p) {
        p.clips = {swingClip("swing")};
        p.defaultClip = "swing";
    });
    ticks(5, 0.25f);  // loops by default
    EXPECT_TRUE(player.isPlaying());
    EXPECT_FLOAT_EQ(player.clipTime(), 0.25f);
    player.wrapMode = AnimationPlayer::WrapMode::Once;  // read on the next frame
    ticks(2, 0.25f);
    EXPECT_TRUE(player.isPlaying());
    engine.tick(0.25f);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.currentName(), "swing");
    EXPECT_FLOAT_EQ(player.clipTime(), 1.0f);
    EXPECT_NEAR(bodyTurn(), 90.0f, 0.02f);
    ticks(2, 0.25f);
    EXPECT_NEAR(bodyTurn(), 90.0f, 0.02f);

    // Played again it starts over.
    EXPECT_TRUE(player.play("swing"));
    engine.tick(0.25f);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_NEAR(bodyTurn(), 22.5f, 0.02f);
}

TEST_F(AnimationTest, PlayerPlayOfAnUnknownClipChangesNothing) {
    AnimationPlayer& player = spawn<AnimationPlayer>([](AnimationPlayer& p) {
        p.clips = {swingClip("swing"), nullptr};
        p.defaultClip = "swing";
    });
    ticks(2, 0.25f);
    LogCapture log;
    EXPECT_FALSE(player.play("dive"));
    EXPECT_EQ(log.warnings("'dive'"), 1);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.currentName(), "swing");
    EXPECT_FLOAT_EQ(player.clipTime(), 0.5f);
    engine.tick(0.25f);
    EXPECT_FLOAT_EQ(player.clipTime(), 0.75f);
}

TEST_F(AnimationTest, PlayerStartsItsDefaultOnlyWhenNothingWasPlayedFirst) {
    struct Case {
        bool playAutomatically;
        const char* playedEarly;  // right after instantiation, before any frame
        const char* expectedName;
        bool playing;
    };
    const Case cases[] = {
        {true, nullptr, "swim", true},
        {true, "bite", "bite", true},
        {false, nullptr, "", false},
        {false, "bite", "bite", true},
    };
    for (const Case& c : cases) {
        AnimationPlayer& player = spawn<AnimationPlayer>([&](AnimationPlayer& p) {
            p.clips = {swingClip("swim"), poseClip("bite", 30)};
            p.defaultClip = "swim";
            p.playAutomatically = c.playAutomatically;
        });
        if (c.playedEarly != nullptr) {
            EXPECT_TRUE(player.play(c.playedEarly));
        }
        ticks(2, 0.25f);
        EXPECT_EQ(player.currentName(), c.expectedName) << c.playAutomatically;
        EXPECT_EQ(player.isPlaying(), c.playing) << c.playAutomatically;
        figure->destroy();
        engine.tick(0.0f);
    }
}

TEST_F(AnimationTest, PlayerStopKeepsThePose) {
    AnimationPlayer& player = spawn<AnimationPlayer>([](AnimationPlayer& p) {
        p.clips = {swingClip("swing")};
        p.defaultClip = "swing";
    });
    ticks(2, 0.25f);
    player.stop();
    ticks(3, 0.25f);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.currentName(), "swing");
    EXPECT_FLOAT_EQ(player.clipTime(), 0.5f);
    EXPECT_NEAR(bodyTurn(), 45.0f, 0.02f);
}
