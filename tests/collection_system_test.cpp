/*
 * Runs the collection system inside a headless engine scene and checks where the caught icons
 * start, which pool member carries them and where they end. The fixture builds the display scene,
 * loads it, and only then looks up the system, so the tests work on the objects the scene wired
 * together. A test places a source object, calls Collect with a material, a count and that source,
 * then ticks frames. Some results show at once, such as the turn index, the count in flight and
 * the moved start point, while the icon objects are looked at after at least one frame.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "device/device.hpp"
#include "engine/camera.hpp"
#include "engine/canvas.hpp"
#include "engine/engine.hpp"
#include "engine/sprite.hpp"
#include "engine/widget.hpp"
#include "fx/collect_effect_manager.hpp"
#include "game/gathering/collection_system.hpp"
#include "game/state/coordinate_utilities.hpp"
#include "scenes/main_scene_parts.hpp"

using raft::fx::CollectEffectManager;
using raft::game::CollectionSystem;

namespace {

// One frame at 60 per second, so frames(60) is a second of engine time.
constexpr float dt = 1.0f / 60.0f;
// These three values are used directly as indexes into endPoints, nextManagerIndexes and the
// sprite name list below, so they must stay 0, 1 and 2.
constexpr std::int32_t wood = 0;
constexpr std::int32_t plastic = 1;
constexpr std::int32_t metal = 2;

// The heads-up display as the main scene builds it, under the main scene's camera.
struct CollectionTest : ::testing::Test {
    // Members are built in the order they are declared: the device first, then the scope that
    // makes it current, then the engine. They are destroyed in reverse, so the device outlives
    // both the scope and the engine.
    raft::device::Device dev{raft::device::SaveStore::openInMemory(),
                             *raft::device::Culture::named("en-US")};
    raft::device::CurrentDevice scope{dev};
    raft::engine::Engine engine{7};
    CollectionSystem* system = nullptr;

    CollectionTest() {
        engine.registerScene("Hud", [](raft::engine::Scene& scene) {
            auto& camera = scene.createObject("Main Camera");
            camera.setTag("MainCamera");
            camera.transform().setLocalPosition({0.0f, 30.0f, -30.0f});
            camera.transform().setLocalEulerAngles({45.0f, 0.0f, 0.0f});
            camera.addBehaviour<raft::engine::Camera>().orthographicSize = 12.0f;
            raft::scenes::buildHud(scene);
        });
        engine.loadScene("Hud");
        // The lookup comes after loadScene because the system is part of the scene that buildHud
        // sets up.
        system = CollectionSystem::instance(engine);
    }

    // Puts a bare object at a world position, to serve as the place a catch comes from.
    raft::engine::SceneObject& floater(const glm::vec3& position) {
        auto& object = engine.activeScene()->createObject("floater");
        object.transform().setPosition(position);
        return object;
    }

    // Anything other than wood or plastic falls through to the metal pool, so callers must pass
    // one of the three constants; a bad type would not be noticed here.
    const std::vector<CollectEffectManager*>& pool(std::int32_t type) const {
        return type == wood      ? system->collectMgr_Wood
               : type == plastic ? system->collectMgr_Plastic
                                 : system->collectMgr_Metal;
    }

    // Gives the position relative to the centre of the canvas, using the system's own canvas and
    // camera so that the expected values share its view.
    glm::vec2 screenPosition(const raft::engine::SceneObject& object) const {
        return raft::game::CoordinateUtilities::worldPositionToScreenPosition(
            object, *system->canvas, *system->mainCamera);
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine.tick(dt);
        }
    }
};

// The object must carry a Widget, since the pointer is used without a check.
glm::vec2 centreOf(const raft::engine::SceneObject& object) {
    return object.getBehaviour<raft::engine::Widget>()->rect().center();
}

// Compares per axis with a small tolerance, because the positions come out of float projection
// arithmetic.
void expectNear(const glm::vec2& actual, const glm::vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

}  // namespace

TEST_F(CollectionTest, SceneGivesEveryMaterialItsPoolAndCounter) {
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->mainCamera, nullptr);
    ASSERT_NE(system->canvas, nullptr);
    EXPECT_GE(system->startPoints.size(), 4u);
    // Asserts guard the pointers and sizes that later lines use; plain expectations cover the
    // rest.
    for (std::int32_t type : {wood, plastic, metal}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(pool(type).size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            // Manager k of each material shares start point k with the other materials. Only the
            // first three start points are used this way, although the scene has at least four.
            EXPECT_EQ(pool(type)[k]->startRect, system->startPoints[k]);
        }
        ASSERT_NE(system->endPoints[type], nullptr);
        EXPECT_NE(system->endPoints[type]->getBehaviour<raft::engine::Sprite>(), nullptr);
    }
}

TEST_F(CollectionTest, PoolIsUsedStrictlyInTurn) {
    auto& source = floater({0.0f, 0.0f, 0.0f});
    std::vector<int> used;
    for (int i = 0; i < 4; ++i) {
        // The counts are taken before each catch, and no frame runs in between, so a rise of
        // exactly 3 shows which manager took it.
        std::array<std::size_t, 3> before{};
        for (std::size_t k = 0; k < 3; ++k) {
            before[k] = pool(wood)[k]->iconsInFlight();
        }
        system->Collect(wood, 3, source);
        for (std::size_t k = 0; k < 3; ++k) {
            if (pool(wood)[k]->iconsInFlight() == before[k] + 3) {
                used.push_back(static_cast<int>(k));
            }
        }
    }
    // The fourth catch wraps round to manager 0 although its first icons are still in flight. Four
    // steps through a pool of three leave the index at 1.
    EXPECT_EQ(used, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(system->nextManagerIndexes, (std::array<std::int32_t, 3>{1, 0, 0}));
    EXPECT_EQ(pool(metal)[0]->iconsInFlight(), 0u);
}

TEST_F(CollectionTest, SameFrameCatchesSharingAStartPointBothPopFromTheLastSource) {
    // Starting both materials at index 1 makes their catches use the same start point, which is
    // what the test is about.
    system->nextManagerIndexes = {1, 1, 1};
    auto& woodSource = floater({-8.0f, 0.0f, 4.0f});
    auto& metalSource = floater({6.0f, 0.0f, -3.0f});
    system->Collect(wood, 3, woodSource);
    system->Collect(metal, 3, metalSource);

    CollectEffectManager* woodManager = pool(wood)[1];
    CollectEffectManager* metalManager = pool(metal)[1];
    ASSERT_EQ(woodManager->startRect, system->startPoints[1]);
    ASSERT_EQ(metalManager->startRect, system->startPoints[1]);
    const glm::vec2 last = screenPosition(metalSource);
    // The two sources must lie well apart on screen, or the next check could not tell which of
    // them set the start point.
    ASSERT_GT(glm::distance(screenPosition(woodSource), last), 100.0f);
    expectNear(system->startPoints[1]->getBehaviour<raft::engine::Widget>()->position, last);

    frames(1);
    // Read after the frame that creates the icons, so both sets are compared with where the shared
    // point stands then. The wood icons therefore also appear at the metal source.
    const glm::vec2 popAt = centreOf(*system->startPoints[1]);
    for (CollectEffectManager* manager : {woodManager, metalManager}) {
        ASSERT_EQ(manager->sceneObject().children().size(), 3u);
        for (const auto& icon : manager->sceneObject().children()) {
            expectNear(centreOf(*icon), popAt);
        }
    }
}

TEST_F(CollectionTest, SharkKillSendsEachMaterialItsOwnIconsToItsOwnCounter) {
    auto& shark = floater({2.0f, 0.0f, 2.0f});
    for (std::int32_t type : {wood, plastic, metal}) {
        system->Collect(type, 5, shark);
    }
    // The materials take turns independently: one catch each moves each index from 0 to 1.
    EXPECT_EQ(system->nextManagerIndexes, (std::array<std::int32_t, 3>{1, 1, 1}));

    frames(1);
    // Ordered by material index, so sprites[type] is the name expected for that type.
    const std::array<const char*, 3> sprites = {"Wood", "Plastic", "Metal"};
    for (std::int32_t type : {wood, plastic, metal}) {
        SCOPED_TRACE(type);
        const auto& icons = pool(type)[0]->sceneObject().children();
        ASSERT_EQ(icons.size(), 5u);
        for (const auto& icon : icons) {
            EXPECT_EQ(icon->getBehaviour<raft::engine::Sprite>()->spriteName, sprites[type]);
        }
        EXPECT_EQ(pool(type)[1]->iconsInFlight(), 0u);
    }

    // Each icon comes to rest on its counter and goes; the counter takes the hit.
    const glm::vec2 woodCounter = centreOf(*system->endPoints[wood]);
    // Starts larger than any distance on the canvas, so the first icon seen replaces it.
    float closest = 1e9f;
    // Two seconds of frames, sampled one by one because the icons are gone at the end and their
    // nearest approach can only be seen in flight.
    for (int i = 0; i < 120; ++i) {
        frames(1);
        for (const auto& icon : pool(wood)[0]->sceneObject().children()) {
            closest = std::min(closest, glm::distance(centreOf(*icon), woodCounter));
        }
    }
    EXPECT_LT(closest, 2.0f);
    for (std::int32_t type : {wood, plastic, metal}) {
        EXPECT_EQ(pool(type)[0]->iconsInFlight(), 0u);
        EXPECT_TRUE(pool(type)[0]->sceneObject().children().empty());
        EXPECT_NE(system->endPoints[type]->getBehaviour<raft::fx::PunchScale>(), nullptr);
    }
}

TEST_F(CollectionTest, SourcesOffScreenOrBehindTheCameraStillGiveAPlace) {
    // The first place is far off to the side. The second is (0, 50, -60) from the camera at (0,
    // 30, -30), which puts it behind the view.
    for (const glm::vec3 where : {glm::vec3(500.0f, 0.0f, 0.0f), glm::vec3(0.0f, 80.0f, -90.0f)}) {
        auto& source = floater(where);
        // Read before Collect, which moves the index on to the next manager.
        const std::size_t k = static_cast<std::size_t>(system->nextManagerIndexes[plastic]);
        system->Collect(plastic, 3, source);
        const glm::vec2 expected = screenPosition(source);
        ASSERT_TRUE(std::isfinite(expected.x) && std::isfinite(expected.y));
        expectNear(system->startPoints[k]->getBehaviour<raft::engine::Widget>()->position,
                   expected);
        frames(1);
        const glm::vec2 canvasCentre = system->canvas->size * 0.5f;
        for (const auto& icon : pool(plastic)[k]->sceneObject().children()) {
            // The projected position is measured from the canvas centre while the widget's rect is
            // not, so half the canvas size is added.
            expectNear(centreOf(*icon), canvasCentre + expected);
        }
    }
}

TEST_F(CollectionTest, WhatIsNotAMaterialFliesNothing) {
    auto& source = floater({0.0f, 0.0f, 0.0f});
    // One value below the range, the first one past it and one far past it.
    for (std::int32_t type : {-1, 3, 10}) {
        system->Collect(type, 3, source);
    }
    // A refused type must not use up a turn either, so the indexes stay where they began.
    EXPECT_EQ(system->nextManagerIndexes, (std::array<std::int32_t, 3>{0, 0, 0}));
    for (std::int32_t type : {wood, plastic, metal}) {
        for (auto* manager : pool(type)) {
            EXPECT_EQ(manager->iconsInFlight(), 0u);
        }
    }
}
