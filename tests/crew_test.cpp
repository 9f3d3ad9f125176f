/*
 * Steps crew members through their routines in frames of fixed length and checks the outcome of
 * each: phase, queue index, clip, props, position and warnings. The fixture owns one Engine and
 * one lazily loaded scene; spawnCrew builds a figure from chosen parts and returns raw pointers to
 * them, and run ticks the engine. In a routine, CharacterAction plans an action, executes it and
 * finishes it on separate frames, telling CharacterAnimation which parameter to switch on and
 * CharacterMovementNoNavMesh where to walk. Because a phase change is tied to an exact frame, the
 * frame counts are part of what is tested. The later tests drive the animation, the mover, the
 * parrot and the start-up emote on their own, then routines with missing parts.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <glm/gtc/epsilon.hpp>

#include "engine/animation.hpp"
#include "engine/engine.hpp"
#include "fx/emote_popup.hpp"
#include "game/crew/character_action.hpp"
#include "game/crew/character_animation.hpp"
#include "game/crew/character_movement_no_nav_mesh.hpp"
#include "game/crew/raft_parrot.hpp"
#include "game/crew/static_happy_emote.hpp"
#include "log_capture.hpp"

using namespace raft::engine;
using raft::fx::EmotePopup;
using raft::game::CharacterAction;
using raft::game::CharacterAnimation;
using raft::game::CharacterMovementNoNavMesh;
using raft::game::Raft_Parrot;
using raft::game::StaticHappyEmote;
using Action = CharacterAction::ActionType;
using Phase = CharacterAction::ActionPhase;

namespace {

// Compares component by component with an absolute tolerance, so a vector may be off by up to the
// tolerance on x, y and z at once.
void expectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(actual, expected, tolerance)))
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}

// The angle of the rotation that takes a to b, from 0 to 180. The absolute value is needed because
// q and -q are the same rotation, and the cap at 1 because rounding can push the dot product of
// unit quaternions just above it, where acos gives NaN. A quarter turn apart, the dot is about
// 0.707, acos gives 45 degrees and doubling gives 90.
float degreesBetween(const glm::quat& a, const glm::quat& b) {
    return glm::degrees(2.0f * std::acos(glm::min(std::abs(glm::dot(a, b)), 1.0f)));
}

// What a crew member is built with; a fault case leaves a part out.
struct Parts {
    bool animator = true;
    bool animation = true;
    bool emote = true;
    bool mover = true;
    // Covers four objects: the two stands in the scene and the two held props below the figure.
    bool rodsAndPans = true;
    bool hammer = true;
};

// Plain pointers into the scene, which owns the objects. A part left out stays null, and none of
// them may be used once the crew member has been destroyed.
struct Crew {
    SceneObject* object = nullptr;
    Animator* animator = nullptr;
    CharacterAnimation* animation = nullptr;
    EmotePopup* emote = nullptr;
    CharacterAction* action = nullptr;
    CharacterMovementNoNavMesh* mover = nullptr;
    SceneObject* stableRod = nullptr;
    SceneObject* handRod = nullptr;
    SceneObject* stablePan = nullptr;
    SceneObject* handPan = nullptr;
    SceneObject* hammer = nullptr;

    // The props as shown: resting rod, held rod, resting pan, held pan, hammer.
    std::array<bool, 5> props() const {
        // A prop that was never built counts as not shown.
        auto shown = [](const SceneObject* o) { return o != nullptr && o->activeSelf(); };
        return {shown(stableRod), shown(handRod), shown(stablePan), shown(handPan), shown(hammer)};
    }
    // The one animation index whose parameter is on; -1 for none, -2 for several.
    int clip() const {
        // Needs both the animator and the animation, so it must not be called on a crew member
        // spawned without either. The first parameter found on stores its index; a second one
        // turns that into -2, and a third keeps it there, since the value is no longer -1.
        int on = -1;
        for (std::size_t i = 0; i < animation->animationNames.size(); ++i) {
            if (animator->getBool(animation->animationNames[i])) {
                on = on == -1 ? static_cast<int>(i) : -2;
            }
        }
        return on;
    }
    glm::vec3 position() const { return object->transform().position(); }
};

struct CrewTest : ::testing::Test {
    Engine engine{11};

    Scene& scene() {
        // The scene is registered and loaded on first use and shared by later calls in the same
        // test, so objects from one table case stay around for the next unless the case destroys
        // them.
        if (engine.activeScene() == nullptr) {
            engine.registerScene("Crew", [](Scene&) {});
            engine.loadScene("Crew");
        }
        return *engine.activeScene();
    }
    SceneObject& wayPoint(const glm::vec3& position, float yawDegrees = 0.0f) {
        auto& point = scene().createObject("WayPoint");
        point.transform().setPosition(position);
        point.transform().setEulerAngles({0.0f, yawDegrees, 0.0f});
        return point;
    }
    // A crew member at the origin, built asleep and woken as a scene would. The planner
    // ticks before the mover, so a walk planned in a frame already steps in that frame.
    Crew spawnCrew(Parts parts = {}) {
        // Filled in by the template's callback through a reference to this local, then returned by
        // value; the callback has to have run by the time instantiate returns. The stands are made
        // first because the callback hands them to the action.
        Crew c;
        if (parts.rodsAndPans) {
            c.stableRod = &scene().createObject("RodStand");
            c.stablePan = &scene().createObject("PanStand");
        }
        scene().instantiate(SceneTemplate{"Crew", [&](SceneObject& o) {
                                              c.object = &o;
                                              if (parts.animator) {
                                                  c.animator = &o.addBehaviour<Animator>();
                                              }
                                              if (parts.animation) {
                                                  c.animation =
                                                      &o.addBehaviour<CharacterAnimation>();
                                              }
                                              if (parts.emote) {
                                                  c.emote = &o.addBehaviour<EmotePopup>();
                                              }
                                              c.action = &o.addBehaviour<CharacterAction>();
                                              if (parts.mover) {
                                                  c.mover =
                                                      &o.addBehaviour<CharacterMovementNoNavMesh>();
                                                  // With the default frame of 0.25 s this gives steps
                                                  // of 0.25 units and turns of 22.5 degrees, which the
                                                  // walking tests count on.
                                                  c.mover->movementSpeed = 1.0f;
                                                  c.mover->rotateSpeed = 90.0f;
                                              }
                                              if (parts.rodsAndPans) {
                                                  c.handRod = &o.createChild("HandRod");
                                                  c.handPan = &o.createChild("HandPan");
                                              }
                                              if (parts.hammer) {
                                                  c.hammer = &o.createChild("Hammer");
                                              }
                                              // Wired while the figure is still being built, so
                                              // the props are known when it wakes and empties its
                                              // hands. Parts left out are handed over as null,
                                              // which is how the fault cases come about.
                                              CharacterAction& a = *c.action;
                                              a.movableUnit = c.mover;
                                              a.stableFishingRod = c.stableRod;
                                              a.handFishingRod = c.handRod;
                                              a.stableFryPan = c.stablePan;
                                              a.handFryPan = c.handPan;
                                              a.hammer = c.hammer;
                                          }});
        return c;
    }
    // A quarter second is exact in binary, so 0.5 less two frames is exactly zero and a phase can
    // be expected on one precise frame. A frame length such as 0.1 would bring in rounding and
    // could move those changes by a frame.
    void run(int frames, float dt = 0.25f) {
        for (int i = 0; i < frames; ++i) {
            engine.tick(dt);
        }
    }
};

using Props = std::array<bool, 5>;
// Rod and pan on their stands, nothing in the hands; the order is that of Crew::props.
constexpr Props atRest = {true, false, true, false, false};

}  // namespace

// Follows a 0.5 s action through its whole life: frame 1 plans it with the full time still left,
// frame 2 leaves 0.25, frame 3 reaches zero and moves to Finishing, frame 4 puts the props back
// and advances the index, and frame 5 plans the action after it.
TEST_F(CrewTest, TimedActionsTakeTheirPropsAndClipAndPutThePropsBack) {
    struct Case {
        Action action;
        int clip;
        Props whileActing;
    };
    // Clips and props are chosen separately: making an item and cooking share clip 2 but only
    // cooking takes the pan, while the two hammer actions share the hammer but play clips 7 and
    // 11.
    const Case cases[] = {
        {Action::Idle, 0, atRest},
        {Action::MakingItem, 2, atRest},
        {Action::Cooking, 2, {true, false, false, true, false}},
        {Action::Fishing, 3, {false, true, true, false, false}},
        {Action::Stand1, 4, atRest},
        {Action::Stand2, 5, atRest},
        {Action::Sleep, 6, atRest},
        {Action::Hammer, 7, {true, false, true, false, true}},
        {Action::Eat, 8, atRest},
        {Action::Gather, 9, atRest},
        {Action::Cheer, 10, atRest},
        {Action::HammerGround, 11, {true, false, true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.action));
        Crew crew = spawnCrew();
        EXPECT_EQ(crew.props(), atRest);  // hands emptied on creation
        crew.action->actionQueue = {c.action, Action::Idle};
        // The closing Idle is long enough not to run out while the case is still checking.
        crew.action->waitTime = {0.5f, 10.0f};

        run(1);  // planning
        EXPECT_EQ(crew.action->currentPhase, Phase::Executing);
        EXPECT_EQ(crew.action->currentAction, c.action);
        // Still the full duration: the planning frame takes nothing off it.
        EXPECT_EQ(crew.action->generalDT, 0.5f);
        EXPECT_EQ(crew.clip(), c.clip);
        EXPECT_EQ(crew.props(), c.whileActing);
        // The cheer is the one timed action that also pops up the emote.
        EXPECT_EQ(crew.emote->showing(), c.action == Action::Cheer);

        run(1);
        EXPECT_EQ(crew.action->currentPhase, Phase::Executing);
        run(1);  // 0.5 s used up
        EXPECT_EQ(crew.action->currentPhase, Phase::Finishing);
        EXPECT_EQ(crew.props(), c.whileActing);

        run(1);  // finishing
        EXPECT_EQ(crew.action->currentPhase, Phase::Planning);
        EXPECT_EQ(crew.action->currentActionIndex, 1);
        EXPECT_EQ(crew.props(), atRest);
        EXPECT_EQ(crew.clip(), c.clip);  // until the next action picks its own

        run(1);
        EXPECT_EQ(crew.action->currentAction, Action::Idle);
        EXPECT_EQ(crew.clip(), 0);
        // Clears the figure away before the next case spawns its own. The extra tick has zero
        // length, so it gives the engine a frame without adding game time.
        crew.object->destroy();
        engine.tick(0.0f);
    }
}

// The countdown uses scaled time and ends on the first frame it is at or below zero. For 0.3 s,
// frame 2 leaves 0.05 and frame 3 goes 0.2 past the end; the next action still starts with its
// full 1.0. At half scale a frame is worth 0.125, so 0.5 s takes four frames after the planning
// one and ends on frame 5.
TEST_F(CrewTest, TimedActionEndsOnTheFrameItsScaledDurationRunsOutAndDropsTheSurplus) {
    struct Case {
        float duration;
        float timeScale;
        int finishingFrame;  // counted from the planning frame as 1
    };
    // Frames of 0.25 s of real time.
    for (const Case c : {Case{0.0f, 1.0f, 2}, Case{0.25f, 1.0f, 2}, Case{0.3f, 1.0f, 3},
                         Case{0.5f, 1.0f, 3}, Case{0.5f, 0.5f, 5}}) {
        SCOPED_TRACE(testing::Message() << c.duration << " at scale " << c.timeScale);
        // The engine is shared by the cases, so the scale has to be set again for each one.
        engine.time().timeScale = c.timeScale;
        Crew crew = spawnCrew();
        crew.action->actionQueue = {Action::Stand1, Action::Stand2};
        crew.action->waitTime = {c.duration, 1.0f};
        run(c.finishingFrame - 1);
        EXPECT_EQ(crew.action->currentPhase, Phase::Executing);
        run(1);
        EXPECT_EQ(crew.action->currentPhase, Phase::Finishing);
        run(2);  // finish, then plan the next
        EXPECT_EQ(crew.action->currentAction, Action::Stand2);
        EXPECT_EQ(crew.action->generalDT, 1.0f);
        crew.object->destroy();
        engine.tick(0.0f);
    }
}

// With a single entry the index wraps from 0 to 0, so the repeat has to come from planning again
// and not from a change of index.
TEST_F(CrewTest, ARoutineOfOneTimedActionRepeatsItAndPicksItsClipEachTime) {
    Crew crew = spawnCrew();
    crew.action->actionQueue = {Action::Sleep};
    crew.action->waitTime = {0.5f};
    // The phase after each frame of a cycle: planned, 0.25 s left, run out, finished. Four frames
    // bring it back to the start.
    const Phase phases[] = {Phase::Executing, Phase::Executing, Phase::Finishing, Phase::Planning};
    for (int cycle = 0; cycle < 3; ++cycle) {
        // Something else switched the clip in between; the next planning takes it back.
        crew.animation->playEatAnimation();
        for (int frame = 0; frame < 4; ++frame) {
            run(1);
            EXPECT_EQ(crew.action->currentPhase, phases[frame]) << cycle << " " << frame;
            EXPECT_EQ(crew.action->currentActionIndex, 0);
            EXPECT_EQ(crew.clip(), 6);
        }
    }
}

// Walk, align and teleport end on arrival or on the frame after planning, not on a wait time. The
// walk is the only one of them to pick a clip, so its clip keeps playing through the other two.
TEST_F(CrewTest, WayPointActionsWalkTurnAndPlaceAndOnlyTheWalkPicksAClip) {
    auto& walkTo = wayPoint({1, 0, 0}, 90.0f);
    auto& faceLike = wayPoint({5, 0, 5}, -45.0f);
    // Under a turned parent, so the placing has to be in world terms.
    auto& parent = scene().createObject("Deck");
    // The parent's yaw of 90 degrees turns the hatch's local offset (0, 0, 3) into (3, 0, 0),
    // which added to (2, 1, 0) gives the world position (5, 1, 0) checked below. The world yaw is
    // 90 + 30 = 120. Copying local values instead would miss both.
    parent.transform().setPosition({2, 1, 0});
    parent.transform().setEulerAngles({0, 90, 0});
    auto& placeAt = scene().createObject("Hatch", &parent);
    placeAt.transform().setLocalPosition({0, 0, 3});
    placeAt.transform().setLocalEulerAngles({0, 30, 0});

    Crew crew = spawnCrew();
    crew.mover->stoppingDistance = 0.3f;
    // The three lists run in parallel by index: entry i of wayPoints and of waitTime belongs to
    // entry i of actionQueue. Slots that an action has no use for still have to be filled to keep
    // the later ones lined up.
    crew.action->actionQueue = {Action::GoWayPoint, Action::AlignWayPoint, Action::TeleportTo,
                                Action::Idle};
    crew.action->wayPoints = {&walkTo, &faceLike, &placeAt, nullptr};
    crew.action->waitTime = {0.0f, 0.0f, 0.0f, 1.0f};

    // Steps of 0.25 and turns of 22.5 degrees a frame, from the planning frame on.
    run(1);
    EXPECT_EQ(crew.mover->currentDestination, &walkTo);
    EXPECT_FALSE(crew.mover->isStopped);
    EXPECT_EQ(crew.clip(), 1);
    // Three steps, counting the one on the planning frame, have brought it to x = 0.75, but the
    // planner looks before the mover steps and last saw a distance of 0.5.
    run(2);
    EXPECT_EQ(crew.action->currentPhase, Phase::Executing);
    run(1);  // 0.25 short of the waypoint: within 0.3
    EXPECT_EQ(crew.action->currentPhase, Phase::Finishing);
    EXPECT_TRUE(crew.mover->isStopped);
    EXPECT_NEAR(crew.mover->currentDistance, 0.25f, 1e-5f);
    expectNear(crew.position(), {0.75f, 0, 0});
    // Stopped short, the turn stays unfinished as well.
    EXPECT_NEAR(degreesBetween(crew.object->transform().rotation(), walkTo.transform().rotation()),
                22.5f, 1e-2f);

    run(2);  // finish; plan the alignment
    EXPECT_EQ(crew.action->currentAction, Action::AlignWayPoint);
    // Aligning copies the rotation at once, on the planning frame, and leaves the position alone
    // although the waypoint is far away.
    EXPECT_NEAR(
        degreesBetween(crew.object->transform().rotation(), faceLike.transform().rotation()), 0.0f,
        1e-2f);
    expectNear(crew.position(), {0.75f, 0, 0});
    EXPECT_EQ(crew.clip(), 1);  // still walking on the spot
    run(1);
    EXPECT_EQ(crew.action->currentPhase, Phase::Finishing);

    run(2);  // finish; plan the teleport
    EXPECT_EQ(crew.action->currentAction, Action::TeleportTo);
    expectNear(crew.position(), placeAt.transform().position());
    expectNear(crew.position(), {5, 1, 0});
    EXPECT_NEAR(degreesBetween(crew.object->transform().rotation(), placeAt.transform().rotation()),
                0.0f, 1e-2f);
    EXPECT_EQ(crew.clip(), 1);
    run(1);
    EXPECT_EQ(crew.action->currentPhase, Phase::Finishing);

    run(2);  // finish; plan the idle, and wrap round after it
    EXPECT_EQ(crew.clip(), 0);
    // Four frames use up the 1 s wait and the fifth finishes it, taking the index from 3 back to
    // 0.
    run(5);
    EXPECT_EQ(crew.action->currentActionIndex, 0);
    EXPECT_EQ(crew.action->currentPhase, Phase::Planning);
    expectNear(crew.position(), {5, 1, 0});  // stopped since the walk arrived
}

// The speed makes a step of 0.1, half the way to the waypoint, so one step too many would show up
// as 0.2. Arrival is tested only on the frame after planning, which is why a figure that begins in
// range still takes that one step.
TEST_F(CrewTest, AWalkAlreadyInRangeFinishesOnItsFirstExecutingFrame) {
    auto& near = wayPoint({0.2f, 0, 0});
    Crew crew = spawnCrew();
    crew.mover->stoppingDistance = 0.5f;
    crew.mover->movementSpeed = 0.4f;
    crew.action->actionQueue = {Action::GoWayPoint, Action::Idle};
    crew.action->wayPoints = {&near, nullptr};
    crew.action->waitTime = {0.0f, 10.0f};
    run(1);  // in range already, the mover still steps until it is stopped
    expectNear(crew.position(), {0.1f, 0, 0});
    run(1);
    EXPECT_EQ(crew.action->currentPhase, Phase::Finishing);
    EXPECT_TRUE(crew.mover->isStopped);
    run(3);
    expectNear(crew.position(), {0.1f, 0, 0});
}

// An interruption freezes the planner where it is, stops the mover and, after the delay, resets
// the routine to its first entry.
TEST_F(CrewTest, AnInterruptionHoldsEverythingThenStartsTheRoutineOverEmptyHanded) {
    // Idle to frame 4, walk on frames 5 to 10 (x = 0.25 a frame, there on frame 8),
    // fishing from frame 11.
    struct Case {
        const char* what;
        int interruptAfter;
        std::optional<int> secondAfter;  // frames into the pause
        int secondDelay;
        int pauseFrames;
    };
    // Delays are in seconds, four frames to each. A second call replaces the time still left and
    // does not add to it: after 4 frames, a delay of 1 ends the pause on frame 4 + 4 = 8, and a
    // delay of 5 on frame 4 + 20 = 24.
    const Case cases[] = {
        {"mid-walk", 6, std::nullopt, 0, 12},
        {"mid-fishing", 12, std::nullopt, 0, 12},
        {"shortened by a second call", 6, 4, 1, 8},
        {"lengthened by a second call", 6, 4, 5, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& point = wayPoint({1, 0, 0});
        Crew crew = spawnCrew();
        CharacterAction& action = *crew.action;
        action.actionQueue = {Action::Idle, Action::GoWayPoint, Action::Fishing};
        action.wayPoints = {nullptr, &point, nullptr};
        action.waitTime = {0.5f, 0.0f, 10.0f};
        run(c.interruptAfter);
        // Taken before the interruption; as long as the pause lasts, the position, index, phase
        // and time left must stay exactly at these values.
        const glm::vec3 at = crew.position();
        const int index = action.currentActionIndex;
        const Phase phase = action.currentPhase;
        const float left = action.generalDT;
        // As the crew defence does it.
        crew.animation->playHammerAnimation();
        // Taking the hammer also empties the hands of anything else, which matters when the case
        // interrupts the fishing.
        action.showHammer(true);
        action.DelayResetAnimation(3);
        EXPECT_TRUE(crew.mover->isStopped);

        // Stops one frame short of the end of the pause; the reset itself falls on the single
        // frame run after the loop.
        for (int frame = 1; frame < c.pauseFrames; ++frame) {
            if (c.secondAfter && frame - 1 == *c.secondAfter) {
                action.DelayResetAnimation(c.secondDelay);
            }
            run(1);
            expectNear(crew.position(), at);
            EXPECT_EQ(action.currentActionIndex, index);
            EXPECT_EQ(action.currentPhase, phase);
            EXPECT_EQ(action.generalDT, left);
            EXPECT_EQ(crew.clip(), 7);
            EXPECT_TRUE(crew.hammer->activeSelf());
        }
        run(1);
        EXPECT_EQ(action.currentActionIndex, 0);
        EXPECT_EQ(action.currentPhase, Phase::Planning);
        EXPECT_FALSE(crew.hammer->activeSelf());
        EXPECT_FALSE(crew.handRod->activeSelf());
        EXPECT_FALSE(crew.handPan->activeSelf());
        EXPECT_EQ(crew.clip(), 7);  // nothing else happens on the frame the pause ends

        // Planned, counting, run out, finished: the 0.5 s idle takes these four frames, and the
        // walk is planned on the fifth.
        run(4);  // the idle: the mover stays stopped until the walk is planned again
        EXPECT_EQ(action.currentAction, Action::Idle);
        EXPECT_TRUE(crew.mover->isStopped);
        expectNear(crew.position(), at);
        run(1);
        EXPECT_EQ(action.currentAction, Action::GoWayPoint);
        EXPECT_FALSE(crew.mover->isStopped);

        crew.object->destroy();
        point.destroy();
        engine.tick(0.0f);
    }
}

// The reset has to stay the last case in the table, as the checks after the loop read the index
// and phase it leaves behind.
TEST_F(CrewTest, PropSwitchesEmptyTheHandsAndKeepTheRestingPropOppositeTheHeldOne) {
    struct Case {
        const char* what;
        std::function<void(CharacterAction&)> call;
        Props expected;
    };
    const Case cases[] = {
        {"rod in hand",
         [](CharacterAction& a) { a.showFishingRod(true); },
         {false, true, true, false, false}},
        {"rod back", [](CharacterAction& a) { a.showFishingRod(false); }, atRest},
        {"pan in hand",
         [](CharacterAction& a) { a.showFryPan(true); },
         {true, false, false, true, false}},
        {"pan back", [](CharacterAction& a) { a.showFryPan(false); }, atRest},
        {"hammer in hand",
         [](CharacterAction& a) { a.showHammer(true); },
         {true, false, true, false, true}},
        {"hammer away", [](CharacterAction& a) { a.showHammer(false); }, atRest},
        {"reset", [](CharacterAction& a) { a.Reset(); }, atRest},
    };
    Crew crew = spawnCrew();
    for (const Case& c : cases) {
        // Starting with the five props all showing, a prop that ends up hidden was hidden by the
        // call itself. Taking one thing in hand therefore has to put away the other held props and
        // bring back their resting ones.
        for (SceneObject* prop :
             {crew.stableRod, crew.handRod, crew.stablePan, crew.handPan, crew.hammer}) {
            prop->setActive(true);
        }
        // Values that a reset has to change, so the checks at the end cannot pass by default.
        crew.action->currentActionIndex = 2;
        crew.action->currentPhase = Phase::Executing;
        c.call(*crew.action);
        EXPECT_EQ(crew.props(), c.expected) << c.what;
    }
    EXPECT_EQ(crew.action->currentActionIndex, 0);  // by the reset
    EXPECT_EQ(crew.action->currentPhase, Phase::Planning);
}

TEST_F(CrewTest, EveryPlayLeavesExactlyItsOwnParameterOn) {
    Crew crew = spawnCrew();
    CharacterAnimation& animation = *crew.animation;
    // spawnCrew sets neither of these; the animation finds the animator on its own object.
    EXPECT_EQ(animation.animator, crew.animator);
    EXPECT_EQ(animation.GetCharacterObject(), crew.object);
    EXPECT_EQ(animation.animationNames.size(), 12u);

    struct Step {
        int index;
        int clip;
    };
    // Index 2 twice, then off the list at both ends.
    for (const Step s :
         {Step{2, 2}, Step{2, 2}, Step{11, 11}, Step{12, -1}, Step{0, 0}, Step{-1, -1}}) {
        // An index outside 0 to 11 still switches off the clip that was on and starts none: 12
        // after 11, and -1 after 0, both leave every parameter off. Playing the same index twice
        // keeps it on.
        animation.playAnimationByIndex(s.index);
        EXPECT_EQ(crew.clip(), s.clip) << s.index;
    }

    using Play = void (CharacterAnimation::*)();
    const std::pair<Play, int> plays[] = {
        {&CharacterAnimation::playIdleAnimation, 0},
        {&CharacterAnimation::playWalkingAnimation, 1},
        {&CharacterAnimation::playWorkingAnimation, 2},
        {&CharacterAnimation::playFishingAnimation, 3},
        {&CharacterAnimation::playStand1Animation, 4},
        {&CharacterAnimation::playStand2Animation, 5},
        {&CharacterAnimation::playSleepAnimation, 6},
        {&CharacterAnimation::playHammerAnimation, 7},
        {&CharacterAnimation::playEatAnimation, 8},
        {&CharacterAnimation::playGatherAnimation, 9},
        {&CharacterAnimation::playCheerAnimation, 10},
        {&CharacterAnimation::playHammerGroundAnimation, 11},
    };
    // Checks that each named call goes with its place in animationNames; the order of that list is
    // what the indices in this file rest on.
    for (const auto& [play, clip] : plays) {
        (animation.*play)();
        EXPECT_EQ(crew.clip(), clip);
        EXPECT_EQ(crew.animator->getBool(animation.animationNames[static_cast<std::size_t>(clip)]),
                  true);
    }
    // No frame has run since the cheer, so the bubble has had no time to expire, and the play that
    // followed did not take it down.
    EXPECT_TRUE(crew.emote->showing());  // from the cheer
}

// The total of one warning shows that a missing animator passes without a word, while the missing
// emote is reported on the first cheer and not on the second.
TEST_F(CrewTest, AFigureWithoutAnimatorOrEmotePlaysNothingAndSaysSoOnce) {
    LogCapture log;
    Crew crew = spawnCrew({.animator = false, .emote = false});
    EXPECT_EQ(crew.animation->animator, nullptr);
    EXPECT_EQ(crew.animation->GetCharacterObject(), nullptr);
    crew.animation->playWorkingAnimation();
    crew.animation->playCheerAnimation();
    crew.animation->playCheerAnimation();
    EXPECT_EQ(log.warnings("emote"), 1);
    EXPECT_EQ(log.warnings(), 1);
}

// At these speeds a frame is worth 0.5 units and 45 degrees, so the target, 1 unit and 90 degrees
// away, takes exactly two frames.
TEST_F(CrewTest, MoverStepsAndTurnsTowardItsDestinationWithoutOvershooting) {
    auto& target = wayPoint({1, 0, 0}, 90.0f);
    Crew crew = spawnCrew();
    CharacterMovementNoNavMesh& mover = *crew.mover;
    mover.movementSpeed = 2.0f;
    mover.rotateSpeed = 180.0f;
    EXPECT_TRUE(mover.isWithinStoppingDistance());  // nowhere to go: arrived
    run(2);
    expectNear(crew.position(), {0, 0, 0});  // no destination: stands still

    mover.setDestination(&target);
    run(1);
    expectNear(crew.position(), {0.5f, 0, 0});
    EXPECT_NEAR(degreesBetween(crew.object->transform().rotation(), target.transform().rotation()),
                45.0f, 1e-2f);
    EXPECT_FALSE(mover.isWithinStoppingDistance());
    EXPECT_NEAR(mover.currentDistance, 0.5f, 1e-5f);
    mover.stoppingDistance = 0.5f;
    EXPECT_TRUE(mover.isWithinStoppingDistance());  // the radius counts as arrived
    // Being within the stopping distance does not halt the mover; that is up to whoever drives it.
    // The first of these frames covers the remaining 0.5 units and 45 degrees, and the other two
    // show that it stays on the target.
    run(3);
    expectNear(crew.position(), {1, 0, 0});  // arrived and held there
    EXPECT_NEAR(degreesBetween(crew.object->transform().rotation(), target.transform().rotation()),
                0.0f, 1e-2f);

    auto& next = wayPoint({1, 0, 3}, 180.0f);
    mover.Stop();
    // Writing the field directly leaves the mover stopped; only setDestination also sets it going
    // again.
    mover.currentDestination = &next;
    run(2);
    expectNear(crew.position(), {1, 0, 0});
    mover.setDestination(&next);
    EXPECT_FALSE(mover.isStopped);
    run(1);
    expectNear(crew.position(), {1, 0, 0.5f});
}

// The time is reset to zero at a turn and the surplus dropped. With 0.6, frame 3 reaches 0.75 and
// turns, and the next turn comes on frame 6; carrying the 0.15 over would bring it forward to
// frame 5.
TEST_F(CrewTest, ParrotTurnsAboutItsOwnVerticalEveryInterval) {
    struct Case {
        float turnInterval;
        std::vector<bool> turnsOnFrame;  // frames of 0.25 s
    };
    const Case cases[] = {
        {0.0f, {true, true, true, true}},
        {0.5f, {false, true, false, true}},
        {0.6f, {false, false, true, false, false, true}},
    };
    auto& perch = scene().createObject("Perch");
    perch.transform().setEulerAngles({0, 40, 0});
    for (const Case& c : cases) {
        auto& parrot = scene().createObject("Parrot", &perch);
        parrot.transform().setLocalEulerAngles({30, 0, 0});  // tilted on its perch
        auto& turner = parrot.addBehaviour<Raft_Parrot>();
        turner.turnInterval = c.turnInterval;
        glm::quat expected = parrot.transform().localRotation();
        for (std::size_t frame = 0; frame < c.turnsOnFrame.size(); ++frame) {
            run(1);
            if (c.turnsOnFrame[frame]) {
                // Multiplying on the right makes the half turn about the parrot's own tilted up
                // axis, so the 30 degree tilt is kept. On the left it would turn about the perch's
                // vertical and tip the bird the other way.
                expected = expected * glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0));
                EXPECT_EQ(turner.DT, 0.0f);
            }
            EXPECT_NEAR(degreesBetween(parrot.transform().localRotation(), expected), 0.0f, 1e-2f)
                << c.turnInterval << " frame " << frame + 1;
        }
        parrot.destroy();
    }
}

TEST_F(CrewTest, StaticHappyEmoteShowsOnceAtStartAndMindsNoMissingEmote) {
    LogCapture log;
    EmotePopup* popup = nullptr;
    scene().instantiate(SceneTemplate{"Cook", [&](SceneObject& o) {
                                          popup = &o.addBehaviour<EmotePopup>();
                                          o.addBehaviour<StaticHappyEmote>().emote = popup;
                                      }});
    // This one has no emote set, and the zero warnings at the end cover it too.
    scene().instantiate(
        SceneTemplate{"Deckhand", [](SceneObject& o) { o.addBehaviour<StaticHappyEmote>(); }});
    run(1);
    EXPECT_TRUE(popup->showing());
    run(20);  // the bubble's lifetime and more: it is not shown again
    EXPECT_FALSE(popup->showing());
    EXPECT_EQ(log.warnings(), 0);
}

// A faulty step goes through the same phases as an action of zero length: planned on frame 1,
// Finishing after frame 2. The routine therefore keeps moving and cannot hang on a missing part.
TEST_F(CrewTest, AuthoringFaultsSkipTheStepAndWarnOncePerCrewMember) {
    struct Case {
        const char* what;
        Parts parts;
        std::vector<Action> queue;
        bool withWayPoint;  // one valid waypoint at position 0
        bool withWaitTimes;
        bool interrupt;
        Phase afterTwoFrames;
        // Tells how far planning got: a missing waypoint, wait time or mover is found before a
        // clip is picked and leaves -1, whereas missing rods or pans still let the action's clip
        // play.
        int clip;  // after the planning frame
        const char* warning;
    };
    // A null warning means that the case must log nothing. The last case has a fault in each of
    // its three steps, and only the first one met is reported.
    const Case cases[] = {
        {"empty routine", {}, {}, true, true, false, Phase::Planning, -1, "empty routine"},
        {"walk without waypoint",
         {},
         {Action::GoWayPoint},
         false,
         true,
         false,
         Phase::Finishing,
         -1,
         "no waypoint for GoWayPoint"},
        {"teleport without waypoint",
         {},
         {Action::TeleportTo},
         false,
         true,
         false,
         Phase::Finishing,
         -1,
         "no waypoint for TeleportTo"},
        {"timed action without wait time",
         {},
         {Action::Sleep},
         true,
         false,
         false,
         Phase::Finishing,
         -1,
         "no wait time for Sleep"},
        {"walk without mover",
         {.mover = false},
         {Action::GoWayPoint},
         true,
         true,
         false,
         Phase::Finishing,
         -1,
         "no mover"},
        {"fishing without rods",
         {.rodsAndPans = false},
         {Action::Fishing},
         true,
         true,
         false,
         Phase::Finishing,
         3,
         "fishing rods"},
        {"cooking without pans",
         {.rodsAndPans = false},
         {Action::Cooking},
         true,
         true,
         false,
         Phase::Finishing,
         2,
         "frying pans"},
        {"interrupted without mover",
         {.mover = false},
         {Action::Idle},
         true,
         true,
         true,
         Phase::Planning,
         -1,
         "no mover"},
        {"hammering without a hammer is allowed",
         {.hammer = false},
         {Action::Hammer},
         true,
         true,
         false,
         Phase::Finishing,
         7,
         nullptr},
        {"several faults, one line",
         {.rodsAndPans = false},
         {Action::Fishing, Action::TeleportTo, Action::Cooking},
         false,
         false,
         false,
         Phase::Finishing,
         -1,
         "no wait time for Fishing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opened anew for each case and before the crew member exists, so that the count covers
        // this figure alone, from its creation on.
        LogCapture log;
        auto& point = wayPoint({2, 0, 0}, 90.0f);
        Crew crew = spawnCrew(c.parts);
        crew.action->actionQueue = c.queue;
        if (c.withWayPoint) {
            crew.action->wayPoints = {&point};
        } else if (!c.queue.empty()) {
            crew.action->wayPoints = {nullptr};  // an empty slot is as good as none
        }
        if (c.withWaitTimes) {
            crew.action->waitTime = {0.0f};
        }
        if (c.interrupt) {
            // A delay of 1 s lasts four frames, so after the two frames checked below the planner
            // is still held in Planning with no clip picked.
            crew.action->DelayResetAnimation(1);
        }
        run(1);
        EXPECT_EQ(crew.clip(), c.clip);
        run(1);
        EXPECT_EQ(crew.action->currentPhase, c.afterTwoFrames);
        // Long enough for the routine to meet the same fault many times over, which is what shows
        // that the warning is not repeated.
        run(40);
        expectNear(crew.position(), {0, 0, 0});
        EXPECT_EQ(log.warnings(), c.warning != nullptr ? 1 : 0);
        if (c.warning != nullptr) {
            EXPECT_EQ(log.warnings(c.warning), 1) << log.text();
        }
        crew.object->destroy();
        point.destroy();
        engine.tick(0.0f);
    }
}

// With no wait time, each action takes three frames: planned, run out, finished. Idle and Cheer
// together make a round of six, so the 1 + 11 frames run here end exactly two rounds, back at
// index 0 and ready to plan.
TEST_F(CrewTest, APlannerWithoutCharacterAnimationRunsItsRoutineSilentlyAfterOneWarning) {
    LogCapture log;
    Crew crew = spawnCrew({.animation = false});
    crew.action->actionQueue = {Action::Idle, Action::Cheer};
    crew.action->waitTime = {0.0f, 0.0f};
    run(1);
    EXPECT_EQ(crew.action->characterAnimation, nullptr);
    run(11);
    EXPECT_EQ(crew.action->currentActionIndex, 0);  // two rounds of three frames each
    EXPECT_EQ(crew.action->currentPhase, Phase::Planning);
    EXPECT_EQ(log.warnings("CharacterAnimation"), 1);
    EXPECT_EQ(log.warnings(), 1);
}
