/*
 * Drives the scripted motion and visibility behaviours through a real engine, one tick at a time,
 * and compares positions, indices and active flags with values worked out by hand. Tests that need
 * their fields in place at creation go through spawn, which runs a build function on a sleeping
 * object before waking it; the others add behaviours straight to a scene object and set the fields
 * before the first tick. All of them share the fixture's one engine and scene, so a test that
 * loops over cases ends each with clear. Frame times such as 0.125 and 0.25 are exact in binary,
 * which lets the tests pin down what happens when a timer lands on exactly 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include <glm/gtc/epsilon.hpp>

#include "engine/engine.hpp"
#include "game/motion/appear_scale_change.hpp"
#include "game/motion/auto_destroy.hpp"
#include "game/motion/auto_movement_points.hpp"
#include "game/motion/delay_enable.hpp"
#include "game/motion/move_forward.hpp"
#include "game/motion/move_to_destination.hpp"
#include "game/motion/random_enable.hpp"
#include "log_capture.hpp"

using namespace raft::engine;
using raft::game::AppearScaleChange;
using raft::game::AutoDestroy;
using raft::game::AutoMovementPoints;
using raft::game::DelayEnable;
using raft::game::MoveForward;
using raft::game::MoveToDestination;
using raft::game::RandomEnable;

namespace {

// The tolerance is absolute and applies to each component on its own. A failure is reported at
// this helper's line, so the printed vectors are what tells the cases apart.
void expectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(actual, expected, tolerance)))
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}

struct SceneBehavioursTest : ::testing::Test {
    Engine engine{7};

    // The first call registers and loads an empty scene, later calls return the same one. The
    // dereference relies on loadScene having made the scene active by the time it returns.
    Scene& scene() {
        if (engine.activeScene() == nullptr) {
            engine.registerScene("Behaviours", [](Scene&) {});
            engine.loadScene("Behaviours");
        }
        return *engine.activeScene();
    }
    // Builds the object asleep and wakes it, as a scene or a template does, so every field
    // is in place before onCreated.
    SceneObject& spawn(const char* name, std::function<void(SceneObject&)> build) {
        // The build function has run when this returns: callers read pointers that it filled in
        // straight afterwards, and it may capture their locals by reference.
        return scene().instantiate(SceneTemplate{name, std::move(build)});
    }
    // Destroyed objects go at the end of a frame, so a tick has to follow; its length of zero adds
    // nothing to running timers. References and behaviour pointers got from spawn must not be used
    // after this.
    void clear() {
        for (const auto& object : scene().topObjects()) {
            object->destroy();
        }
        engine.tick(0.0f);
    }
};

}  // namespace

// Half the duration belongs to each phase, and the summed time must pass the mark, not just meet
// it. The frame that turns the phase still moves by the old one: at speed 4, x is still 2 on frame
// 3, although the status already reads toFinal.
TEST_F(SceneBehavioursTest, AppearScaleChangeTurnsPhasesBySummedTimeNotByScale) {
    using Status = AppearScaleChange::Status;
    // Only x changes, from 0 toward 2 and then toward 1.5; frames of 0.25 s over a duration
    // of 1 s reach exactly 0.5 and 1 on frames 2 and 4, which do not yet turn the phase.
    struct Case {
        float speed;
        float x[6];  // after each frame
    };
    // Speed is in units per second, so a frame moves x by 1 in the first case and by 0.25 in the
    // second.
    const Case cases[] = {
        {4.0f, {1.0f, 2.0f, 2.0f, 1.5f, 1.5f, 1.5f}},  // reaches both scales early
        // Short of 2 at half time, it turns from 0.75; short of 1.5 at the end, it stays.
        {1.0f, {0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.25f}},
    };
    // One table serves both speeds, which is what shows that the scale reached has no say. The
    // sums are 0.75 on frame 3, past 0.5, and 1.25 on frame 5, past 1.
    const Status phases[6] = {Status::toMax,   Status::toMax, Status::toFinal,
                              Status::toFinal, Status::done,  Status::done};
    for (const Case& c : cases) {
        AppearScaleChange* grow = nullptr;
        auto& object = spawn("buoy", [&](SceneObject& o) {
            grow = &o.addBehaviour<AppearScaleChange>();
            grow->startScale = {0, 1, 1};
            grow->maxScale = {2, 1, 1};
            grow->finalScale = {1.5f, 1, 1};
            grow->duration = 1.0f;
            grow->speed = c.speed;
            grow->currentStatus = Status::done;  // whatever was saved in the editor
        });
        // Checked before any tick: waking the object has already replaced the saved status.
        EXPECT_EQ(grow->currentStatus, Status::notStarted);
        for (int frame = 0; frame < 6; ++frame) {
            engine.tick(0.25f);
            expectNear(object.transform().localScale(), {c.x[frame], 1, 1});
            EXPECT_EQ(grow->currentStatus, phases[frame]) << c.speed << " frame " << frame + 1;
        }
        clear();
    }
}

// With frames of 0.125 s, a lifetime of 0.3 leaves 0.175, then 0.05, then less than nothing, so
// the object goes on frame 3. A lifetime of 0 still lasts until the end of the first frame.
TEST_F(SceneBehavioursTest, AutoDestroyRemovesItsObjectOnTheFrameItsLifetimeRunsOut) {
    struct Case {
        float destroyAfter;
        int lastFrame;  // the frame at whose end the object goes
    };
    // 0.25 runs out to exactly 0 on frame 2, which already counts as used up.
    for (const Case c : {Case{0.0f, 1}, Case{0.25f, 2}, Case{0.3f, 3}}) {
        auto& puff = spawn("puff", [&](SceneObject& o) {
            o.addBehaviour<AutoDestroy>().destroyAfter = c.destroyAfter;
        });
        // The id is copied out because the reference dangles once the object is gone; looking the
        // id up is how its absence can be asked for.
        const std::uint64_t id = puff.id();
        // Stops one frame short of the last, so the next check proves the object did not go early.
        // For a lifetime of 0 it runs no frame at all.
        for (int frame = 1; frame < c.lastFrame; ++frame) {
            engine.tick(0.125f);
        }
        EXPECT_NE(engine.findById(id), nullptr) << c.destroyAfter;
        engine.tick(0.125f);
        EXPECT_EQ(engine.findById(id), nullptr) << c.destroyAfter;
        clear();
    }
}

// Speeds here are distances per frame and are not scaled by the frame time, so the same table of
// indices must hold for all three values of dt.
TEST_F(SceneBehavioursTest, AutoMovementPointsLoopsRoundThePathInStepsPerFrame) {
    // Steps of 0.5: two frames per unit leg, three for the diagonal back to the start.
    const std::vector<glm::vec3> path = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    // The index moves on in the frame of arrival: x is 0.5 after frame 1 and 1 after frame 2,
    // where the index becomes 1. The diagonal is about 1.414 long, so its third step is cut to
    // about 0.414 and the rest is not carried into the next leg.
    const std::int32_t legStart[] = {0, 1, 1, 2, 2, 2, 0, 0, 1};
    struct Case {
        float dt;
        float startCountDown;
        int waitFrames;
    };
    // The frame time changes nothing but the count-down.
    for (const Case c :
         {Case{1.0f / 60.0f, 0.0f, 0}, Case{0.1f, 0.0f, 0}, Case{0.125f, 0.25f, 2}}) {
        AutoMovementPoints* walk = nullptr;
        auto& gull = spawn("gull", [&](SceneObject& o) {
            // Well off the path, so the checks below hold only if the behaviour itself puts the
            // object on the first point.
            o.transform().setLocalPosition({5, 5, 5});
            walk = &o.addBehaviour<AutoMovementPoints>();
            walk->localPositions = path;
            walk->speeds = {0.5f, 0.5f, 0.5f};
            walk->stoppingDistance = {0.0f, 0.0f, 0.0f};
            walk->startCountDown = c.startCountDown;
        });
        // A count-down of 0.25 reaches 0 on the second frame and the walk sets off on the third.
        // MoveToDestination waits one frame longer with the same numbers.
        for (int frame = 0; frame < c.waitFrames; ++frame) {
            engine.tick(c.dt);
            expectNear(gull.transform().localPosition(), path[0]);
        }
        for (int frame = 0; frame < 9; ++frame) {
            engine.tick(c.dt);
            EXPECT_EQ(walk->currentIndex, legStart[frame]) << c.dt << " frame " << frame + 1;
            // After the last point the next one is the first again: from index 2 it is (2 + 1) % 3
            // = 0.
            EXPECT_EQ(walk->nextIndex, (legStart[frame] + 1) % 3);
        }
        // Nine frames make one full round of seven and then the first leg once more, which ends on
        // the second point.
        expectNear(gull.transform().localPosition(), path[1]);
        clear();
    }
}

TEST_F(SceneBehavioursTest, AutoMovementPointsArrivesWithinItsStoppingDistance) {
    AutoMovementPoints* walk = nullptr;
    auto& gull = spawn("gull", [&](SceneObject& o) {
        walk = &o.addBehaviour<AutoMovementPoints>();
        walk->localPositions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
        walk->speeds = {0.25f, 0.25f, 0.25f};
        // The entry at the index of the leg's start applies, here 0.3 for the leg from point 0 to
        // point 1.
        walk->stoppingDistance = {0.3f, 0.0f, 0.0f};
    });
    engine.tick(0.1f);
    engine.tick(0.1f);
    EXPECT_EQ(walk->currentIndex, 0);
    // The distance is the one left after the frame's move: two steps of 0.25 leave 0.5 of the unit
    // leg.
    EXPECT_NEAR(walk->distance, 0.5f, 1e-5f);
    engine.tick(0.1f);  // 0.25 short counts as there; the next leg sets off from here
    EXPECT_EQ(walk->currentIndex, 1);
    expectNear(gull.transform().localPosition(), {0.75f, 0, 0});
    engine.tick(0.1f);
    // From (0.75, 0) to (1, 1) the offset is (0.25, 1) with length sqrt(1.0625), about 1.031. A
    // step of 0.25 along it adds about 0.061 to x and 0.243 to y.
    expectNear(gull.transform().localPosition(),
               {0.75f + 0.25f / std::sqrt(1.0625f) * 0.25f, 0.25f / std::sqrt(1.0625f), 0});
}

TEST_F(SceneBehavioursTest, AutoMovementPointsOnceOnlyStopsAtTheSecondPoint) {
    AutoMovementPoints* walk = nullptr;
    auto& gull = spawn("gull", [&](SceneObject& o) {
        walk = &o.addBehaviour<AutoMovementPoints>();
        walk->localPositions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
        walk->speeds = {0.5f, 0.5f, 0.5f};
        walk->stoppingDistance = {0.0f, 0.0f, 0.0f};
        walk->onceOnly = true;
    });
    // Two frames reach the second point; the other eight would carry it on to the third if it had
    // not stopped.
    for (int frame = 0; frame < 10; ++frame) {
        engine.tick(0.1f);
    }
    // The behaviour switches itself off on arrival, after the index has already moved on to 1.
    EXPECT_FALSE(walk->enabled);
    EXPECT_EQ(walk->currentIndex, 1);
    expectNear(gull.transform().localPosition(), {1, 0, 0});
}

// A delay of 0 hides the target for good. A positive one counts as over on reaching 0: 0.25 less
// two frames of 0.125 shows the flag on frame 2, while 0.3 needs a third.
TEST_F(SceneBehavioursTest, DelayEnableHidesAtOnceAndShowsOnceWhenTheDelayRunsOut) {
    struct Case {
        float delay;
        int shownFrame;  // 0: never
    };
    for (const Case c : {Case{0.0f, 0}, Case{0.25f, 2}, Case{0.3f, 3}}) {
        SceneObject* flag = nullptr;
        spawn("mast", [&](SceneObject& o) {
            flag = &o.createChild("flag");
            auto& late = o.addBehaviour<DelayEnable>();
            late.delay = c.delay;
            // The target has to be set inside the build function, since hiding happens as the
            // object wakes, before the first tick.
            late.target = flag;
        });
        EXPECT_FALSE(flag->activeSelf()) << c.delay;
        for (int frame = 1; frame <= 6; ++frame) {
            engine.tick(0.125f);
            const bool shown = c.shownFrame != 0 && frame >= c.shownFrame;
            EXPECT_EQ(flag->activeSelf(), shown) << c.delay << " frame " << frame;
        }
        // Hidden again by someone else, it stays hidden.
        flag->setActive(false);
        engine.tick(0.125f);
        EXPECT_FALSE(flag->activeSelf()) << c.delay;
        clear();
    }
}

// Forward is +z with no turn, and a yaw of 90 degrees swings it to +x. Sixty frames of 1/60 s at
// speed 2 add up to 2 units, within the tolerance of expectNear for the rounding of the sum.
TEST_F(SceneBehavioursTest, MoveForwardAddsTheWorldForwardToTheLocalPosition) {
    struct Case {
        float parentYaw;
        float carrierYaw;
        glm::vec3 local;  // after one second at 2 units per second
    };
    const Case cases[] = {
        {0, 0, {0, 0, 2}},
        {0, 90, {2, 0, 0}},
        // Facing the world's +x under a parent turned the same way: the local position
        // still goes along +x, which the parent turns into the world's -z.
        {90, 0, {2, 0, 0}},
    };
    for (const Case& c : cases) {
        auto& parent = scene().createObject("current");
        parent.transform().setLocalEulerAngles({0, c.parentYaw, 0});
        auto& boat = parent.createChild("boat");
        boat.transform().setLocalEulerAngles({0, c.carrierYaw, 0});
        boat.addBehaviour<MoveForward>().speed = 2.0f;
        for (int frame = 0; frame < 60; ++frame) {
            engine.tick(1.0f / 60.0f);
        }
        expectNear(boat.transform().localPosition(), c.local);
        clear();
    }
}

// The delay is tested before it is counted down. From 0.3 it goes to 0.175, 0.05 and -0.075 over
// three waiting frames, and the first step comes on frame 4.
TEST_F(SceneBehavioursTest, MoveToDestinationWaitsWhileItsDelayIsNotBelowZeroAndNeverOvershoots) {
    struct Case {
        float delayStart;
        int waitFrames;
    };
    // 0 still waits one frame; 0.25 reaches exactly 0 on frame 2 and waits on frame 3 too.
    for (const Case c : {Case{-1.0f, 0}, Case{0.0f, 1}, Case{0.25f, 3}, Case{0.3f, 3}}) {
        auto& crate = scene().createObject("crate");
        auto& glide = crate.addBehaviour<MoveToDestination>();
        glide.destinationLocalPosition = {1, 0, 0};
        glide.speed = 3.0f;  // 0.375 a frame: the third step would pass the spot
        glide.delayStart = c.delayStart;
        // Three steps are enough to arrive, so the last two frames check that the object then
        // stays put.
        for (int frame = 1; frame <= c.waitFrames + 5; ++frame) {
            engine.tick(0.125f);
            const int steps = std::max(frame - c.waitFrames, 0);
            // After the wait x runs 0.375, 0.75 and then 1, where a full third step would give
            // 1.125.
            const float x = std::min(0.375f * static_cast<float>(steps), 1.0f);
            expectNear(crate.transform().localPosition(), {x, 0, 0});
        }
        // Compared exactly, without a tolerance: the last step must land on the destination
        // itself, not just close to it.
        EXPECT_EQ(crate.transform().localPosition(), glm::vec3(1, 0, 0)) << c.delayStart;
        clear();
    }
}

TEST_F(SceneBehavioursTest, RandomEnableShowsExactlyOneItemAndEachOverSeeds) {
    // The list is shared by all runs and still holds pointers to destroyed objects from the run
    // before, so the builder empties it before filling it again.
    auto build = [](int count, std::vector<SceneObject*>& looks) {
        return [count, &looks](SceneObject& o) {
            looks.clear();
            auto& pick = o.addBehaviour<RandomEnable>();
            for (int i = 0; i < count; ++i) {
                looks.push_back(&o.createChild("look"));
                // Hidden in the editor: the pick must show it, not just leave it alone.
                looks.back()->setActive(i % 2 == 1);
            }
            pick.items = looks;
        };
    };
    std::vector<SceneObject*> looks;
    auto pickedWith = [&](std::uint64_t seed, int count) {
        // Seeded before the object is built, so that the draw starts from the same state whether
        // it falls at waking or in the first frame.
        engine.random().reseed(seed);
        spawn("rock", build(count, looks));
        engine.tick(0.1f);
        int picked = -1;
        int shown = 0;
        for (int i = 0; i < count; ++i) {
            if (looks[static_cast<std::size_t>(i)]->activeSelf()) {
                picked = i;
                ++shown;
            }
        }
        // If several were shown, picked would hold just the last of them, so the count is checked
        // apart from the index.
        EXPECT_EQ(shown, 1) << "seed " << seed;
        clear();
        return picked;
    };

    // The single item has index 0 and starts hidden, so even a choice of one must switch it on.
    EXPECT_EQ(pickedWith(3, 1), 0);
    std::set<int> seen;
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        const int picked = pickedWith(seed, 3);
        seen.insert(picked);
        // The second run builds new objects from the same seed and must reach the same index.
        EXPECT_EQ(pickedWith(seed, 3), picked) << "seed " << seed << " does not replay";
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

// Each faulty set-up is ticked several times, so a warning repeated every frame would push the
// count above one.
TEST_F(SceneBehavioursTest, BrokenSetUpsWarnOnceAndDoNothing) {
    LogCapture log;
    struct PathCase {
        const char* what;
        std::vector<glm::vec3> points;
        std::vector<float> speeds;
        std::vector<float> stops;
    };
    // A path needs at least two points, and a speed and a stopping distance for each point. In the
    // last two cases one list is a single entry short.
    const PathCase paths[] = {
        {"no points", {}, {}, {}},
        {"one point", {{1, 0, 0}}, {0.5f}, {0.0f}},
        {"short speeds", {{1, 0, 0}, {2, 0, 0}}, {0.5f}, {0.0f, 0.0f}},
        {"short stops", {{1, 0, 0}, {2, 0, 0}}, {0.5f, 0.5f}, {0.0f}},
    };
    for (const PathCase& p : paths) {
        log.clear();
        auto& gull = spawn("gull", [&](SceneObject& o) {
            o.transform().setLocalPosition({5, 0, 0});
            auto& walk = o.addBehaviour<AutoMovementPoints>();
            walk.localPositions = p.points;
            walk.speeds = p.speeds;
            walk.stoppingDistance = p.stops;
        });
        for (int frame = 0; frame < 5; ++frame) {
            engine.tick(0.1f);
        }
        // Still where it was built, so a refused path does not even move the object to its first
        // point.
        expectNear(gull.transform().localPosition(), {5, 0, 0});
        EXPECT_EQ(log.warnings("gull"), 1) << p.what;
        clear();
    }

    // Stopped at the last of two points with onceOnly, then switched on again: it stays.
    AutoMovementPoints* walk = nullptr;
    auto& gull = spawn("gull", [&](SceneObject& o) {
        walk = &o.addBehaviour<AutoMovementPoints>();
        walk->localPositions = {{0, 0, 0}, {1, 0, 0}};
        walk->speeds = {1.0f, 1.0f};
        walk->stoppingDistance = {0.0f, 0.0f};
        walk->onceOnly = true;
    });
    engine.tick(0.1f);
    // One step of 1 covered the whole leg, so the first tick both arrived and switched the
    // behaviour off. Now it is enabled at the last index, with no further point to head for.
    walk->enabled = true;
    engine.tick(0.1f);
    expectNear(gull.transform().localPosition(), {1, 0, 0});
    clear();

    log.clear();
    // No target is set, and the delay runs out within the three frames below, so both the hiding
    // and the showing have nothing to act on.
    spawn("mast", [](SceneObject& o) { o.addBehaviour<DelayEnable>().delay = 0.1f; });
    spawn("rock", [](SceneObject& o) { o.addBehaviour<RandomEnable>(); });
    for (int frame = 0; frame < 3; ++frame) {
        engine.tick(0.1f);
    }
    EXPECT_EQ(log.warnings("mast"), 1);
    EXPECT_EQ(log.warnings("rock"), 1);
    clear();

    // Blank slots are passed over: the one real look still shows.
    log.clear();
    SceneObject* look = nullptr;
    spawn("rock", [&](SceneObject& o) {
        look = &o.createChild("look");
        look->setActive(false);
        o.addBehaviour<RandomEnable>().items = {nullptr, look, nullptr};
    });
    engine.tick(0.1f);
    EXPECT_TRUE(look->activeSelf());
    // Two blank slots still make one warning.
    EXPECT_EQ(log.warnings("rock"), 1);
}
