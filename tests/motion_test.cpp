/*
 * Drives the motion behaviours through a real engine with fixed time steps and compares the
 * positions and rotations they leave behind. The fixture makes its scene on first use and turns
 * seconds into ticks; each test builds its objects there, sets the behaviour's fields and only
 * then ticks. Tests that loop over cases destroy their objects and tick once more before the next
 * case.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/engine.hpp"
#include "game/motion/auto_movement.hpp"
#include "game/motion/auto_rotate.hpp"
#include "game/motion/delayed_movement.hpp"
#include "game/motion/out_of_area_destroyer.hpp"

using namespace raft::engine;
using raft::game::AutoMovement;
using raft::game::AutoRotate;
using raft::game::DelayedMovement;
using raft::game::OutOfAreaDestroyer;

namespace {

// Compares each axis on its own, so the tolerance is per axis and not a distance.
void expectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(actual, expected, tolerance)))
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}

struct MotionTest : ::testing::Test {
    Engine engine{5};

    // The first call registers and loads an empty scene, later ones return the scene already
    // active. Create objects through this and not through the engine, which starts without a
    // scene.
    Scene& scene() {
        if (engine.activeScene() == nullptr) {
            engine.registerScene("Motion", [](Scene&) {});
            engine.loadScene("Motion");
        }
        return *engine.activeScene();
    }
    void run(float seconds, float dt) {
        // Rounded, because the float quotient can land just below a whole number, and truncating
        // it would lose a frame.
        const int frames = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < frames; ++i) {
            engine.tick(dt);
        }
    }
};

}  // namespace

TEST_F(MotionTest, AutoMovementDriftsInParentSpaceWhateverTheFrameRate) {
    struct Case {
        float dt;
        float speedFactor;
        float expectedDistance;
    };
    // Turned +90 about y, the parent's -z is the world's -x.
    for (const Case c : {Case{1.0f / 30.0f, 1.0f, 2.0f}, Case{1.0f / 60.0f, 1.0f, 2.0f},
                         Case{1.0f / 144.0f, 1.0f, 2.0f}, Case{1.0f / 60.0f, 1.5f, 3.0f}}) {
        auto& parent = scene().createObject("current");
        parent.transform().setLocalEulerAngles({0, 90, 0});
        auto& carrier = parent.createChild("log");
        auto& drift = carrier.addBehaviour<AutoMovement>();
        // Speed is per second in the parent's space: 2 × 1.5 for one second gives 3 along the
        // parent's -z.
        drift.speed = glm::vec3(0, 0, -2) * c.speedFactor;
        run(1.0f, c.dt);
        expectNear(carrier.transform().localPosition(), {0, 0, -c.expectedDistance});
        expectNear(carrier.transform().position(), {-c.expectedDistance, 0, 0});
        parent.destroy();
        // No time passes in this tick, so it adds no movement to anything still alive.
        engine.tick(0.0f);
    }
}

TEST_F(MotionTest, AutoRotateStopsExactlyWhereItWasWhenDisabled) {
    auto& wheel = scene().createObject("wheel");
    auto& spin = wheel.addBehaviour<AutoRotate>();
    spin.rotateSpeed = {0, 90, 0};
    run(1.0f, 1.0f / 60.0f);
    // Forward starts as +z; 90 degrees about y bring it to +x.
    expectNear(wheel.transform().forward(), {1, 0, 0});

    spin.enabled = false;
    const glm::quat stopped = wheel.transform().localRotation();
    run(1.0f, 1.0f / 60.0f);
    // Compared without a tolerance: a disabled behaviour must not touch the rotation at all.
    EXPECT_EQ(wheel.transform().localRotation(), stopped);

    spin.enabled = true;
    run(1.0f, 1.0f / 60.0f);
    // The turn goes on from 90 to 180 degrees, which is -z. Had the disabled second been caught
    // up, this would be 270 degrees.
    expectNear(wheel.transform().forward(), {0, 0, -1});
}

TEST_F(MotionTest, DelayedMovementWaitsOutTheFrameInWhichItsDelayEnds) {
    // 0.5 runs out to exactly 0 on the second frame; 0.3 goes below 0 on it. Either way the
    // second frame still waits and the third one moves.
    for (const float delay : {0.5f, 0.3f}) {
        auto& spawner = scene().createObject("spawner");
        spawner.transform().setLocalPosition({10, 0, 0});
        auto& lane = scene().createObject("lane");
        auto& rock = spawner.createChild("rock");
        auto& move = rock.addBehaviour<DelayedMovement>();
        move.delay = delay;
        move.movementSpeed = {0, 0, -4};
        move.newParent = &lane;

        engine.tick(0.25f);
        engine.tick(0.25f);
        EXPECT_EQ(rock.parent(), &spawner) << delay;
        expectNear(rock.transform().position(), {10, 0, 0});

        engine.tick(0.25f);
        EXPECT_EQ(rock.parent(), &lane) << delay;
        // The third tick moves -4 × 0.25 = -1 along z. The x of 10 shows that the change of parent
        // keeps the world position, since the lane itself was never moved from its place.
        expectNear(rock.transform().position(), {10, 0, -1});
        spawner.destroy();
        lane.destroy();
        engine.tick(0.0f);
    }
}

TEST_F(MotionTest, DelayedMovementMovesInWorldOrParentSpaceByItsType) {
    struct Case {
        DelayedMovement::MovementType type;
        glm::vec3 expected;  // world position after one second
    };
    // The parent is at (5, 0, 0), turned +90 about y (its +z is the world's +x) and scaled 2.
    const Case cases[] = {
        {DelayedMovement::MovementType::GlobalPosition, {5, 0, 1}},
        {DelayedMovement::MovementType::LocalPosition, {7, 0, 0}},
        {static_cast<DelayedMovement::MovementType>(7), {5, 0, 0}},  // not a type: stands
    };
    for (const Case& c : cases) {
        auto& parent = scene().createObject("raft");
        parent.transform().setLocalPosition({5, 0, 0});
        parent.transform().setLocalEulerAngles({0, 90, 0});
        parent.transform().setLocalScale({2, 2, 2});
        auto& carrier = parent.createChild("carrier");
        auto& move = carrier.addBehaviour<DelayedMovement>();
        move.movementSpeed = {0, 0, 1};
        move.movementType = c.type;
        move.newParent = &parent;
        // Eight ticks of 0.125, a step that binary floats hold exactly. With no delay set, all
        // eight have to move the carrier to reach the expected place.
        run(1.0f, 0.125f);
        EXPECT_EQ(carrier.parent(), &parent);
        // The global case ignores the parent's turn and scale. The local one goes 1 unit along the
        // parent's +z, which the scale makes 2 along the world's x: 5 + 2 = 7.
        expectNear(carrier.transform().position(), c.expected);
        parent.destroy();
        engine.tick(0.0f);
    }
}

TEST_F(MotionTest, OutOfAreaDestroyerRemovesWhatLeavesTheBoxOnly) {
    auto make = [&](const char* name, glm::vec3 velocity) -> SceneObject& {
        auto& object = scene().createObject(name);
        object.addBehaviour<AutoMovement>().speed = velocity;
        auto& limit = object.addBehaviour<OutOfAreaDestroyer>();
        limit.areaMin = {-1, -1, -1};
        limit.areaMax = {1, 1, 1};
        return object;
    };
    make("leaves", {0, 0, -3});
    make("stays", {0, 0, 0.5f});
    engine.tick(0.25f);  // at z = -0.75 and 0.125
    // Looked up by name, since a reference kept from make() would dangle once the object is
    // removed.
    EXPECT_NE(engine.findByName("leaves"), nullptr);
    engine.tick(0.25f);  // -1.5: out
    // The object is gone by the end of the very tick that carried it out of the box.
    EXPECT_EQ(engine.findByName("leaves"), nullptr);
    EXPECT_NE(engine.findByName("stays"), nullptr);
}
