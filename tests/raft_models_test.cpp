#include <gtest/gtest.h>

#include "model_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/camera.hpp"
#include "engine/collider.hpp"
#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/shape.hpp"
#include "scenes/raft_models.hpp"

using namespace raft;
using raft::scenes::buildRaftModel;
using raft::scenes::raftLevelCount;
using raft::scenes::RaftModel;
using ItemType = raft::game::RaftItem::ItemType;

namespace {

constexpr int itemTypeCount = raft::game::RaftItem::itemTypeCount;
constexpr const char* partNames[itemTypeCount] = {
    "Pole", "Tent", "Barrel", "CampFire", "SteeringWheel", "SharkRack", "FishingPole"};

// The raft may not reach the drift lanes at x = +-3.2, nor under the counters at the top of
// the screen or the upgrade panel at the bottom.
constexpr float maxHalfWidth = 2.8f;
constexpr float minZ = -5.5f;
constexpr float maxZ = 6.5f;
constexpr float minY = -0.5f;
constexpr float maxY = 7.0f;
constexpr std::size_t maxSolids = 150;

using raft::test::Bounds;
using raft::test::forEachDescendant;

bool isUnder(const engine::SceneObject* object, const engine::SceneObject& ancestor) {
    for (; object != nullptr; object = object->parent()) {
        if (object == &ancestor) {
            return true;
        }
    }
    return false;
}

// The world box around a solid's extent: a cylinder or sphere counts as its bounding box.
Bounds solidBounds(const engine::SceneObject& object, const engine::Shape& shape) {
    Bounds bounds;
    const glm::mat4 toWorld = object.transform().localToWorldMatrix();
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner((i & 1) != 0 ? 0.5f : -0.5f, (i & 2) != 0 ? 0.5f : -0.5f,
                               (i & 4) != 0 ? 0.5f : -0.5f);
        bounds.add(glm::vec3(toWorld * glm::vec4(corner * shape.size, 1.0f)));
    }
    return bounds;
}

std::vector<Bounds> solidsUnder(const engine::SceneObject& object) {
    std::vector<Bounds> solids;
    forEachDescendant(object, [&](const engine::SceneObject& o) {
        if (const auto* shape = o.getBehaviour<engine::Shape>()) {
            solids.push_back(solidBounds(o, *shape));
        }
    });
    return solids;
}

// The game's camera and sea, as the main scene sets them up.
void addCameraAndSea(engine::Scene& scene) {
    auto& cameraObject = scene.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    cameraObject.transform().setLocalPosition({0.0f, 30.0f, -30.0f});
    cameraObject.transform().setLocalEulerAngles({45.0f, 0.0f, 0.0f});
    cameraObject.addBehaviour<engine::Camera>().orthographicSize = 12.0f;
    auto& sea = scene.createObject("SeaFloor").addBehaviour<engine::Shape>();
    sea.kind = engine::Shape::Kind::Water;
    sea.size = {90.0f, 0.0f, 90.0f};
    sea.colour = {0.12f, 0.55f, 0.78f, 1.0f};
}

struct RaftModelTest : ::testing::Test {
    engine::Engine engine{1};
    RaftModel model;

    void load(int level) {
        engine.registerScene("T", [this, level](engine::Scene& scene) {
            addCameraAndSea(scene);
            model = buildRaftModel(scene.createObject("Rafts"), level);
        });
        engine.loadScene("T");
    }
};

}  // namespace

// Every level's parts are the first N types from the pole up, one object each, named for
// its part, inside the raft, with a tap box of finger size around its look and its bar
// just above the top; the wheel is there exactly when its part is.
TEST(RaftModels, EachLevelHasTheFirstPartsFromThePoleUp) {
    engine::Engine engine{1};
    engine::Scene scene(engine, "s");
    auto& rafts = scene.createObject("Rafts");
    for (int level = 0; level < raftLevelCount; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const RaftModel model = buildRaftModel(rafts, level);
        ASSERT_NE(model.root, nullptr);
        EXPECT_EQ(model.root->name(), "Raft_" + std::to_string(level));
        EXPECT_EQ(model.root->parent(), &rafts);

        const int expected = std::clamp(level - 1, 0, itemTypeCount);
        ASSERT_EQ(model.parts.size(), static_cast<std::size_t>(expected));
        std::set<int> types;
        std::set<const engine::SceneObject*> objects;
        for (const auto& part : model.parts) {
            const int type = static_cast<int>(part.type);
            SCOPED_TRACE(partNames[std::clamp(type, 0, itemTypeCount - 1)]);
            types.insert(type);
            objects.insert(part.object);
            ASSERT_TRUE(isUnder(part.object, *model.root));
            EXPECT_EQ(part.object->name(), partNames[type]);
            // At least a finger wide and high on screen; the camera's 45 degrees shows a
            // box's height and depth both foreshortened.
            EXPECT_GE(part.colliderSize.x, 1.2f);
            EXPECT_GE((part.colliderSize.y + part.colliderSize.z) * std::sqrt(0.5f), 1.2f);

            // Part objects stand unturned on the raft, so their local space is the world's
            // shifted to where they stand.
            Bounds look;
            for (const Bounds& solid : solidsUnder(*part.object)) {
                look.add(solid.min - part.object->transform().position());
                look.add(solid.max - part.object->transform().position());
            }
            const glm::vec3 middle = (look.min + look.max) * 0.5f;
            EXPECT_TRUE(glm::all(
                glm::lessThan(glm::abs(middle - part.colliderCenter), part.colliderSize * 0.5f)));
            EXPECT_GT(part.barOffset.y, look.max.y);
            EXPECT_LT(part.barOffset.y, look.max.y + 1.0f);
        }
        EXPECT_EQ(types.size(), model.parts.size());
        EXPECT_EQ(objects.size(), model.parts.size());
        if (!types.empty()) {
            EXPECT_EQ(*types.rbegin(), expected - 1);
        }

        const bool hasWheel = level >= 6;
        ASSERT_EQ(model.steeringWheel != nullptr, hasWheel);
        if (hasWheel) {
            const auto& wheelPart =
                *std::find_if(model.parts.begin(), model.parts.end(),
                              [](auto& p) { return p.type == ItemType::SteeringWheel; });
            EXPECT_TRUE(isUnder(model.steeringWheel, *wheelPart.object));
            EXPECT_NEAR(glm::length(model.wheelSpinAxis), 1.0f, 1e-5f);
            EXPECT_FALSE(solidsUnder(*model.steeringWheel).empty());
        }

        for (const auto& group : model.variants) {
            ASSERT_GE(group.size(), 2u);
            for (const engine::SceneObject* choice : group) {
                ASSERT_TRUE(isUnder(choice, *model.root));
                EXPECT_TRUE(choice->activeSelf());
                EXPECT_EQ(choice->transform().position(), group.front()->transform().position());
            }
        }
    }
}

// No solid of any level leaves the footprint, the raft never loses a solid as it levels
// up, and the largest stays cheap enough to draw.
TEST(RaftModels, RaftsGrowInsideTheFootprint) {
    engine::Engine engine{1};
    engine::Scene scene(engine, "s");
    auto& rafts = scene.createObject("Rafts");
    std::size_t previous = 0;
    for (int level = 0; level < raftLevelCount; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const auto solids = solidsUnder(*buildRaftModel(rafts, level).root);
        for (const Bounds& solid : solids) {
            EXPECT_LE(std::max(-solid.min.x, solid.max.x), maxHalfWidth);
            EXPECT_GE(solid.min.z, minZ);
            EXPECT_LE(solid.max.z, maxZ);
            EXPECT_GE(solid.min.y, minY);
            EXPECT_LE(solid.max.y, maxY);
        }
        EXPECT_GE(solids.size(), previous);
        previous = solids.size();
    }
    EXPECT_LE(previous, maxSolids);
}

// Through the game's camera, a tap on the middle of each part's box reaches that part and
// not a neighbour whose box stands in front of it.
TEST_F(RaftModelTest, TheMiddleOfEveryPartTapsThatPart) {
    load(raftLevelCount - 1);
    for (const auto& part : model.parts) {
        engine::Collider::box(*part.object, part.colliderSize, part.colliderCenter);
    }
    engine.tick(1.0f / 60.0f);
    ASSERT_EQ(model.parts.size(), static_cast<std::size_t>(itemTypeCount));
    for (const auto& part : model.parts) {
        SCOPED_TRACE(part.object->name());
        const glm::vec3 world = part.object->transform().transformPoint(part.colliderCenter);
        const glm::vec3 screen = engine.mainCamera()->worldToScreenPoint(world);
        EXPECT_EQ(engine.tapAt({screen.x, screen.y}), part.object);
    }
}
