/*
 * Checks the spawner of floating materials, and the rock spawner, on a bare engine with small
 * scenes built by hand. A test loads its scene, sets the spawner's public fields before the first
 * tick, then steps the engine and counts the named objects under the spawn points. Most steps are
 * 0.25 seconds, which adds up exactly in binary, so the tests can tell reaching a limit from
 * passing it. Loading the scene again within a test gives each case a new spawner with its timers
 * at the start.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "device/device.hpp"
#include "engine/engine.hpp"
#include "game/gathering/resource.hpp"
#include "game/gathering/resource_spawn_controller.hpp"
#include "game/gathering/rock_spawner.hpp"
#include "game/motion/auto_movement.hpp"
#include "game/motion/delayed_movement.hpp"
#include "game/state/data_controller.hpp"
#include "game/tags.hpp"

using namespace raft::engine;
using raft::game::AutoMovement;
using raft::game::DataController;
using raft::game::DelayedMovement;
using raft::game::Resource;
using raft::game::ResourceSpawnController;
using raft::game::RockSpawner;

namespace {

// The spawner with its bag-or-line draw under the test's control.
class RiggedSpawner : public ResourceSpawnController {
  public:
    float roll = 0.0f;

  protected:
    // Replaces the draw that picks the kind of group: up to and including 0.5 gives a line, above
    // it a bag.
    float groupRoll() override { return roll; }
};

SceneTemplate materialTemplate(const char* name, bool isBag) {
    return {name, [isBag](SceneObject& root) {
                root.setTag(raft::game::tags::floatObject);
                // Not zero, so a test can see that a line's offsets are applied to the template's
                // own position and do not replace it.
                root.transform().setLocalPosition({0.5f, 0.25f, 0.0f});
                root.addBehaviour<AutoMovement>().speed = {0, 0, 2};
                auto& resource = root.addBehaviour<Resource>();
                resource.isBag = isBag;
                for (const char* look : {"A", "B", "C"}) {
                    auto& child = root.createChild(look);
                    // The looks start hidden, and Resource shows one of them when it starts. Their
                    // order in mesh matters: a plain material shows the look whose index is its
                    // type, a bag the first.
                    child.setActive(false);
                    resource.mesh.push_back(&child);
                }
            }};
}

struct SpawnerTest : ::testing::Test {
    // Members are built in this order and destroyed in reverse, so the device is current before
    // the engine exists and outlives it.
    raft::device::Device device{raft::device::SaveStore::openInMemory(),
                                *raft::device::Culture::named("en-US")};
    raft::device::CurrentDevice current{device};
    Engine engine{11};
    RiggedSpawner* spawner = nullptr;
    SceneObject* points = nullptr;

    // A spawner over `pointCount` spawn points, stopped before its first frame.
    void build(int pointCount = 1) {
        // Each call loads the scene anew and points `points` and `spawner` at the new objects, so
        // pointers from an earlier build must not be kept.
        engine.registerScene("Spawn", [this, pointCount](Scene& scene) {
            points = &scene.createObject("points");
            for (int i = 0; i < pointCount; ++i) {
                auto& point = points->createChild("point");
                point.transform().setLocalPosition({static_cast<float>(i) * 10.0f, 0, 20});
            }
            spawner = &scene.createObject("spawner").addBehaviour<RiggedSpawner>();
            spawner->spawnInterval = 1.0f;
            spawner->templates = {materialTemplate("Material", false),
                                  materialTemplate("Bag", true)};
            spawner->spawnPointsParent = points;
            spawner->spawnGap = 2.0f;
            spawner->gapDiv = 3.0f;
            // Far longer than most tests run, so spawns stay singles unless a test shortens it.
            spawner->groupSpawnInterval = 100.0f;
        });
        engine.loadScene("Spawn");
    }

    std::vector<SceneObject*> spawned(const std::string& name) const {
        std::vector<SceneObject*> found;
        for (const auto& point : points->children()) {
            for (const auto& child : point->children()) {
                // Objects marked destroyed are passed over, as they can still be among the
                // children until a later tick.
                if (child->name() == name && !child->isDestroyed()) {
                    found.push_back(child.get());
                }
            }
        }
        return found;
    }
    std::size_t count(const std::string& name) const { return spawned(name).size(); }
};

}  // namespace

TEST_F(SpawnerTest, LineMembersFillRowsAndSlantBack) {
    DataController::boatLevel = 1;  // a line of 10
    build();
    spawner->groupSpawnInterval = 0.0f;  // the first spawn is a group
    spawner->roll = 0.25f;               // a line
    engine.tick(0.25f);

    const auto line = spawned("Material");
    // An ASSERT, because the loop below indexes the first seven members.
    ASSERT_EQ(line.size(), 10u);
    EXPECT_EQ(count("Bag"), 0u);
    // The offsets are subtracted from the template's own (0.5, 0.25, 0).
    const float xs[] = {0, 2, 4, 0, 2, 4, 0};
    // Member i sits at x = (i mod 3) x 2 and z = i x 2/3. Member 4 is thus the second of its row,
    // at 2 and 8/3, which puts it at (-1.5, 0.25, -8/3). The line is read on the tick it appears,
    // before its speed has moved it.
    const float zs[] = {0, 2.0f / 3, 4.0f / 3, 2, 8.0f / 3, 10.0f / 3, 4};
    for (std::size_t i = 0; i < 7; ++i) {
        const glm::vec3 p = line[i]->transform().localPosition();
        EXPECT_NEAR(p.x, 0.5f - xs[i], 1e-5f) << i;
        EXPECT_FLOAT_EQ(p.y, 0.25f) << i;
        EXPECT_NEAR(p.z, -zs[i], 1e-5f) << i;
        // Groups drift half as fast again.
        EXPECT_FLOAT_EQ(line[i]->getBehaviour<AutoMovement>()->speed.z, 3.0f) << i;
    }
}

TEST_F(SpawnerTest, GroupComesOnlyWithADueSpawnOnceItsIntervalHasPassed) {
    // Spawns fall due in frames 1, 6, 11 and 16 (DT is reset to 1 and must go below 0),
    // when groupSpawnDT, counted since the last group, has reached 0.25 x the frame.
    struct Case {
        float groupInterval;
        std::vector<int> groupFrames;
    };
    const Case cases[] = {
        {1.5f, {6, 16}},      // reached exactly at frame 6: equality counts
        {1.0f, {6, 11, 16}},  // passed at frame 4, between spawns: waits for frame 6
        {1.5001f, {11}},      // just missed at 6, so it comes at 11 and again only after 1.5
        {0.0f, {1, 6, 11, 16}},
    };
    for (const Case& c : cases) {
        build();
        spawner->groupSpawnInterval = c.groupInterval;
        spawner->roll = 1.0f;  // every group a bag
        std::vector<int> groups;
        std::vector<int> spawns;
        std::size_t before = 0;
        // After a spawn DT is 1; frames 2 to 5 bring it to exactly 0 and frame 6 takes it below,
        // hence a spawn every five frames and not every four.
        for (int frame = 1; frame <= 18; ++frame) {
            const std::size_t bags = count("Bag");
            engine.tick(0.25f);
            const std::size_t total = count("Material") + count("Bag");
            if (total != before) {
                spawns.push_back(frame);
            }
            // The roll makes each group a bag and singles are plain materials, so a change in the
            // bags marks a group.
            if (count("Bag") != bags) {
                groups.push_back(frame);
            }
            before = total;
        }
        EXPECT_EQ(spawns, (std::vector<int>{1, 6, 11, 16})) << c.groupInterval;
        EXPECT_EQ(groups, c.groupFrames) << c.groupInterval;
    }
}

TEST_F(SpawnerTest, DrawAndDebugSwitchesPickBagLineOrSingle) {
    struct Case {
        const char* what;
        bool debugBag;
        bool debugLine;
        bool groupDue;
        float roll;
        std::size_t materials;
        std::size_t bags;
    };
    // A line holds 5 here, against 10 at raft level 1 in the line test above. debugSpawnLine sets
    // the length to 30 but does not make a group due; debugSpawnBag forces a group on each spawn,
    // which is a line when both are set.
    const Case cases[] = {
        {"exactly 0.5 is a line", false, false, true, 0.5f, 5, 0},
        {"just above 0.5 is a bag", false, false, true, std::nextafter(0.5f, 1.0f), 0, 1},
        {"0 is a line", false, false, true, 0.0f, 5, 0},
        {"not due: a single", false, false, false, 1.0f, 1, 0},
        {"debugSpawnBag forces a bag", true, false, false, 0.0f, 0, 1},
        {"debugSpawnLine makes groups lines of 30", false, true, true, 1.0f, 30, 0},
        {"debugSpawnLine alone waits for the timer", false, true, false, 1.0f, 1, 0},
        {"both: every spawn a line of 30", true, true, false, 1.0f, 30, 0},
    };
    for (const Case& c : cases) {
        build();
        spawner->debugSpawnBag = c.debugBag;
        spawner->debugSpawnLine = c.debugLine;
        // At 0 the group is due at once, since the first tick brings groupSpawnDT to 0.25.
        spawner->groupSpawnInterval = c.groupDue ? 0.0f : 100.0f;
        spawner->roll = c.roll;
        engine.tick(0.25f);
        EXPECT_EQ(count("Material"), c.materials) << c.what;
        EXPECT_EQ(count("Bag"), c.bags) << c.what;
        // A group restarts the group timer; a single leaves it running.
        const bool group = c.materials + c.bags > 1 || c.bags == 1;
        EXPECT_FLOAT_EQ(spawner->groupSpawnDT, group ? 0.0f : 0.25f) << c.what;
        // The switches belong to whoever set them; the spawner only reads them.
        EXPECT_EQ(spawner->debugSpawnBag, c.debugBag) << c.what;
        EXPECT_EQ(spawner->debugSpawnLine, c.debugLine) << c.what;
    }
}

TEST_F(SpawnerTest, PauseFreezesBothTimersAndResumeKeepsThePendingSpawn) {
    build();
    engine.tick(0.25f);  // spawns, DT = 1
    engine.tick(0.25f);
    engine.tick(0.25f);  // DT = 0.5, groupSpawnDT = 0.75
    spawner->Pause();
    // 500 seconds of pause, several times the longer of the two intervals, so a timer that still
    // ran would show.
    for (int i = 0; i < 2000; ++i) {
        engine.tick(0.25f);
    }
    EXPECT_EQ(count("Material"), 1u);
    EXPECT_FLOAT_EQ(spawner->DT, 0.5f);
    EXPECT_FLOAT_EQ(spawner->groupSpawnDT, 0.75f);

    spawner->Resume();
    engine.tick(0.25f);
    engine.tick(0.25f);  // DT = 0: not yet
    EXPECT_EQ(count("Material"), 1u);
    // DT drops to -0.25 and the pending spawn comes. It is just one: the paused time is not made
    // up for.
    engine.tick(0.25f);
    EXPECT_EQ(count("Material"), 2u);
}

TEST_F(SpawnerTest, HighRaftLevelsSpawnEveryFrame) {
    struct Case {
        int boatLevel;
        float spawnInterval;
        std::size_t spawnsInTenFrames;
    };
    // 2 - 0.2 x 10 is 0: DT never gets above 0 again, so every frame spawns.
    for (const Case c : {Case{10, 2.0f, 10}, Case{12, 2.0f, 10}, Case{9, 2.0f, 1}}) {
        DataController::boatLevel = c.boatLevel;
        build();
        spawner->spawnInterval = c.spawnInterval;
        for (int i = 0; i < 10; ++i) {
            engine.tick(1.0f / 60.0f);
        }
        EXPECT_EQ(count("Material"), c.spawnsInTenFrames) << c.boatLevel;
    }
}

TEST_F(SpawnerTest, SpawnPointsAreTheParentsChildrenAndAllGetUsed) {
    build(3);
    ASSERT_EQ(spawner->spawnPoints.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(spawner->spawnPoints[i], points->children()[i].get());
    }
    // 1 - 0.2 x 20 is far below 0. The 60 spawns over three points average 20 each, so asking for
    // more than 5 leaves wide room for an uneven draw.
    DataController::boatLevel = 20;  // every frame
    spawner->spawnInterval = 1.0f;
    for (int i = 0; i < 60; ++i) {
        engine.tick(1.0f / 60.0f);
    }
    for (const auto& point : points->children()) {
        EXPECT_GT(point->children().size(), 5u);
    }
}

TEST_F(SpawnerTest, ResourcePicksItsLookAndLastsItsCatches) {
    build();
    auto& scene = *engine.activeScene();
    struct Case {
        bool isBag;
        int catchesSurvived;
    };
    for (const Case c : {Case{true, 19}, Case{false, 0}}) {
        auto& object = scene.instantiate(materialTemplate("Item", c.isBag));
        // A tick of no length starts the object, which picks its type and look, without moving the
        // timers on.
        engine.tick(0.0f);  // starts it
        auto* resource = object.getBehaviour<Resource>();
        const auto look = c.isBag ? 0u : static_cast<std::size_t>(resource->type);
        if (c.isBag) {
            EXPECT_EQ(resource->type, Resource::ResourceType::Bag);
        } else {
            EXPECT_LE(static_cast<int>(resource->type), 2);
        }
        for (std::size_t i = 0; i < resource->mesh.size(); ++i) {
            EXPECT_EQ(resource->mesh[i]->activeSelf(), i == look) << c.isBag << " look " << i;
        }
        for (int i = 0; i < c.catchesSurvived; ++i) {
            resource->DeductResource();
        }
        EXPECT_FALSE(object.isDestroyed());
        // A bag goes on its twentieth catch, a plain material on its first. The object is marked
        // destroyed at once, but it takes the next tick to leave the scene.
        resource->DeductResource();
        EXPECT_TRUE(object.isDestroyed());
        engine.tick(0.0f);
        EXPECT_EQ(engine.findByName("Item"), nullptr);
    }
}

TEST_F(SpawnerTest, PlainMaterialsComeInAllThreeKinds) {
    build();
    DataController::boatLevel = 20;
    int seen[3] = {0, 0, 0};
    for (int i = 0; i < 60; ++i) {
        engine.tick(1.0f / 60.0f);
    }
    engine.tick(1.0f / 60.0f);  // the last ones start
    for (SceneObject* m : spawned("Material")) {
        // The type serves as an index into three counters. That holds because no group, and so no
        // bag, falls due within this one second.
        ++seen[static_cast<int>(m->getBehaviour<Resource>()->type)];
    }
    for (int n : seen) {
        EXPECT_GT(n, 5);
    }
}

TEST_F(SpawnerTest, RockSpawnerSendsOneAtStartThenOnePerIntervalPassed) {
    SceneObject* lane = nullptr;
    RockSpawner* rocks = nullptr;
    engine.registerScene("Rocks", [&](Scene& scene) {
        lane = &scene.createObject("lane");
        rocks = &scene.createObject("rocks").addBehaviour<RockSpawner>();
        rocks->interval = 1.0f;
        rocks->allRaftParent = lane;
        // A delay far longer than the 1.25 seconds run here, so it cannot end while the rocks are
        // counted as the spawner's children.
        rocks->rockTemplate = {
            "Rock", [](SceneObject& o) { o.addBehaviour<DelayedMovement>().delay = 100.0f; }};
    });
    engine.loadScene("Rocks");
    auto countRocks = [&] { return rocks->sceneObject().children().size(); };
    engine.tick(0.25f);
    EXPECT_EQ(countRocks(), 1u);
    for (int i = 0; i < 3; ++i) {
        engine.tick(0.25f);  // DT reaches exactly 1: not past it
    }
    EXPECT_EQ(countRocks(), 1u);
    // DT goes to 1.25, past the interval of 1, and the second rock comes.
    engine.tick(0.25f);
    EXPECT_EQ(countRocks(), 2u);
    for (const auto& rock : rocks->sceneObject().children()) {
        EXPECT_EQ(rock->getBehaviour<DelayedMovement>()->newParent, lane);
    }
}
