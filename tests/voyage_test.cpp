#include <gtest/gtest.h>

#include "game_fixture.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <glm/gtc/epsilon.hpp>

#include "app/game_app.hpp"
#include "device/device.hpp"
#include "engine/camera.hpp"
#include "engine/engine.hpp"
#include "engine/label.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"
#include "engine/widget.hpp"
#include "game/gathering/resource_spawn_controller.hpp"
#include "game/raft/ui_controller_upgrade.hpp"
#include "game/sharks/shark_spawn_controller.hpp"
#include "game/state/data_controller.hpp"
#include "game/voyage/camera_controller.hpp"
#include "game/voyage/camera_lerp.hpp"
#include "game/voyage/island_controller.hpp"
#include "game/voyage/move_water.hpp"
#include "game/voyage/travel_controller.hpp"
#include "game/voyage/ui_controller_island.hpp"
#include "log_capture.hpp"

using raft::app::GameApp;
using raft::engine::SceneObject;
using raft::game::CameraController;
using raft::game::DataController;
using raft::game::IslandController;
using raft::game::ResourceSpawnController;
using raft::game::SharkSpawnController;
using raft::game::TravelController;
using raft::game::TravelStatus;
using raft::game::UIController_Island;

namespace {

// The whole game from a fresh install, run until the main scene has started.
struct VoyageTest : ::testing::Test {
    GameApp app{raft::device::SaveStore::openInMemory(), *raft::device::Culture::named("en-US"),
                17};
    TravelController* voyage = nullptr;
    IslandController* islands = nullptr;
    UIController_Island* panel = nullptr;
    CameraController* camera = nullptr;

    VoyageTest() {
        raft::test::runUntilMainScene(app);
        app.frames(2);
        voyage = TravelController::instance();
        islands = IslandController::instance();
        panel = UIController_Island::instance();
        camera = CameraController::instance();
    }

    void setLevel(int level) {
        DataController::boatLevel = level;
        raft::game::UIController_Upgrade::instance()->Refresh();
        app.frames(1);
    }
    bool panelOpen() const { return panel->UI->activeSelf(); }
    // Sails from just before the island is called up until the raft is parked.
    bool sailToIsland(int maxFrames = 60 * 40) {
        const float threshold = DataController::boatLevel >= 3
                                    ? voyage->arrivingIslandProgressLv3Plus
                                    : voyage->arrivingIslandProgressLv012;
        DataController::islandProgress = threshold - 0.001f;
        for (int frame = 0; frame < maxFrames; ++frame) {
            app.frame();
            if (voyage->currentTravelStatus == TravelStatus::Parked) {
                return true;
            }
        }
        return false;
    }
    void leave() {
        panel->LeaveIslandButtonOnClick();
        app.frames(1);
    }
};

TEST_F(VoyageTest, ProgressGrowsThreeTimesFasterOnTheSmallRafts) {
    ASSERT_NE(voyage, nullptr);
    struct Case {
        int boatLevel;
        float perSecond;
    };
    for (const Case c : {Case{0, 0.0f}, Case{1, 3 * 0.0035f}, Case{2, 3 * 0.0035f},
                         Case{3, 0.0035f}, Case{14, 0.0035f}}) {
        setLevel(c.boatLevel);
        DataController::islandProgress = 0.2f;
        app.frames(60);
        EXPECT_NEAR(DataController::islandProgress - 0.2f, c.perSecond, 1e-4f)
            << "boatLevel " << c.boatLevel;
    }
}

TEST_F(VoyageTest, TheIslandIsCalledUpAtTheThresholdOfTheRaftsSize) {
    struct Case {
        int boatLevel;
        float threshold;
    };
    for (const Case c : {Case{1, voyage->arrivingIslandProgressLv012},
                         Case{2, voyage->arrivingIslandProgressLv012},
                         Case{3, voyage->arrivingIslandProgressLv3Plus}}) {
        setLevel(c.boatLevel);
        ASSERT_GT(c.threshold, 0.0f);
        ASSERT_LT(c.threshold, voyage->arrivedIslandProgress);
        voyage->currentTravelStatus = TravelStatus::Sailing;
        // Exactly at the threshold counts as reached, though the frame adds a little.
        voyage->debugArrivingIsland = true;
        app.frame();
        EXPECT_EQ(voyage->currentTravelStatus, TravelStatus::ArrivingIsland) << c.boatLevel;
        EXPECT_NE(islands->spawnedIsland(), nullptr);
        EXPECT_TRUE(ResourceSpawnController::instance()->isPaused);
        EXPECT_TRUE(SharkSpawnController::instance()->isPaused);
    }
}

TEST_F(VoyageTest, NoVoyageOnTheFirstRaft) {
    DataController::islandProgress = 0.95f;
    app.frames(120);
    EXPECT_EQ(DataController::islandProgress, 0.95f);
    EXPECT_EQ(voyage->currentTravelStatus, TravelStatus::Sailing);
    EXPECT_FALSE(voyage->travelGroup->activeSelf());
    EXPECT_EQ(islands->spawnedIsland(), nullptr);
}

TEST_F(VoyageTest, TheMeterFollowsTheProgress) {
    setLevel(1);
    auto* marker = voyage->headIcon->getBehaviour<raft::engine::Widget>();
    auto* bar = voyage->travelBar->sceneObject().getBehaviour<raft::engine::Widget>();
    struct Case {
        float progress;
        float markerY;
        float barHeight;
        const char* text;
    };
    const float span = voyage->headMaxY - voyage->headMinY;
    const float length = voyage->travelBarMaxLength - voyage->travelBarMinLength;
    const std::vector<Case> cases = {
        {0.0f, voyage->headMinY, voyage->travelBarMinLength, "0%"},
        {0.4f, voyage->headMinY + 0.4f * span,
         std::trunc(voyage->travelBarMinLength + 0.4f * length), "40%"},
        {1.0f, voyage->headMaxY, voyage->travelBarMaxLength, "100%"},
        // Not clamped past the end, and nothing absurd overflows the text.
        {1.5f, voyage->headMinY + 1.5f * span,
         std::trunc(voyage->travelBarMinLength + 1.5f * length), "150%"},
        {std::numeric_limits<float>::quiet_NaN(), voyage->headMinY, voyage->travelBarMinLength,
         "0%"},
    };
    for (const Case& c : cases) {
        DataController::islandProgress = c.progress;
        voyage->Refresh();
        EXPECT_TRUE(voyage->travelGroup->activeSelf());
        EXPECT_FLOAT_EQ(marker->position.y, c.markerY) << c.progress;
        EXPECT_FLOAT_EQ(bar->size.y, c.barHeight) << c.progress;
        EXPECT_EQ(voyage->travelPercentageLabel->text, c.text);
    }
    DataController::islandProgress = 1e30f;
    voyage->Refresh();
    EXPECT_FALSE(voyage->travelPercentageLabel->text.empty());
}

TEST_F(VoyageTest, AVoyageParksAtTheIslandAndLeavingStartsAnother) {
    setLevel(1);
    ASSERT_TRUE(sailToIsland());
    EXPECT_EQ(DataController::islandProgress, 0.0f) << "the overshoot is not carried";
    EXPECT_EQ(DataController::islandArrivalCount, 1);
    EXPECT_EQ(camera->currentStatus, CameraController::CameraStatus::MovingToIslandCamera);
    EXPECT_TRUE(panelOpen());
    EXPECT_FALSE(raft::game::UIController_Upgrade::instance()->upgradePanelUI->activeSelf());
    // The island reached its stay point before the raft parked beside it.
    SceneObject* island = islands->spawnedIsland();
    ASSERT_NE(island, nullptr);
    EXPECT_EQ(island->transform().position(), islands->islandStayPoints[0]->transform().position());

    // Parked: the progress stands.
    app.frames(600);
    EXPECT_EQ(DataController::islandProgress, 0.0f);

    // Leaving resumes both spawners even when an attack had paused the sharks.
    SharkSpawnController::instance()->isPaused = true;
    leave();
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(voyage->currentTravelStatus, TravelStatus::Sailing);
    EXPECT_FALSE(ResourceSpawnController::instance()->isPaused);
    EXPECT_FALSE(SharkSpawnController::instance()->isPaused);
    EXPECT_EQ(camera->currentStatus, CameraController::CameraStatus::MovingToNormalCamera);
    EXPECT_EQ(islands->currentStatus, IslandController::IslandStatus::Leaving);
    EXPECT_TRUE(raft::game::UIController_Upgrade::instance()->upgradePanelUI->activeSelf());
    app.frames(60 * 20);
    EXPECT_EQ(islands->spawnedIsland(), nullptr) << "the island sails off and is removed";
    EXPECT_EQ(islands->currentStatus, IslandController::IslandStatus::Idle);
    EXPECT_GT(DataController::islandProgress, 0.0f);
}

TEST_F(VoyageTest, TheFirstAttackComesOnTheVoyageAfterTheFirstIsland) {
    setLevel(1);
    ASSERT_TRUE(sailToIsland());
    leave();
    ASSERT_EQ(DataController::sharkAttackCount, 0);
    // 0.1 of the voyage at the small raft's speed is under 10 s.
    for (int frame = 0; frame < 60 * 12 && DataController::sharkAttackCount == 0; ++frame) {
        app.frame();
    }
    EXPECT_EQ(DataController::sharkAttackCount, 1);
    EXPECT_GT(DataController::islandProgress, 0.1f);
    EXPECT_NE(app.engine().findWithTag("AttackShark"), nullptr);
}

TEST_F(VoyageTest, TheCameraComesToRestExactlyOnEachView) {
    for (const int level : {1, 2}) {
        setLevel(level);
        ASSERT_TRUE(sailToIsland());
        app.frames(60 * 4);
        auto& pose = camera->mainCamera->transform();
        const auto& goal = camera->islandCameraPositions[level > 1 ? 1 : 0]->transform();
        EXPECT_EQ(pose.position(), goal.position()) << level;
        EXPECT_TRUE(glm::all(glm::epsilonEqual(
            glm::vec4(pose.rotation().x, pose.rotation().y, pose.rotation().z, pose.rotation().w),
            glm::vec4(goal.rotation().x, goal.rotation().y, goal.rotation().z, goal.rotation().w),
            1e-5f)));
        auto* lens = camera->mainCamera->getBehaviour<raft::engine::Camera>();
        EXPECT_EQ(lens->orthographicSize, camera->islandSize);
        leave();
        app.frames(60 * 4);
        EXPECT_EQ(pose.position(), camera->normalCameraPosition->transform().position());
        EXPECT_EQ(lens->orthographicSize, camera->normalSize);
    }
}

TEST_F(VoyageTest, TheIslandPanelOffersTheNextWeapon) {
    struct Case {
        int attacks;
        int weaponLevel;
        int boatLevel;
        bool button;
        const char* caption;  // nullptr: as the scene left it
        const char* icon;
        int nextLevel;
        const char* stats;
    };
    const std::vector<Case> cases = {
        {0, 0, 1, false, nullptr, "Rock_Color", 0, "available after 1 shark attack"},
        {1, 0, 1, true, "Get Stone", "Rock_Color", 1, "require level 6 raft"},
        {1, 1, 4, false, nullptr, "Rock_Color", 0, "require level 6 raft"},
        {1, 1, 5, true, "Get Spear", "Spear_White", 2, "require level 9 raft"},
        {3, 2, 7, false, nullptr, "Rock_Color", 0, "require level 9 raft"},
        {3, 2, 8, true, "Get Bow", "Bow_White", 3, "require level 15 raft"},
        {9, 3, 14, false, nullptr, "Bow_White", 0, "require level 15 raft"},
        {9, 7, 14, false, nullptr, "Bow_White", 0, "require level 15 raft"},
    };
    for (const Case& c : cases) {
        // Each case as a fresh panel: the scene's defaults, the button hidden.
        panel->weaponButton->setActive(false);
        panel->weaponButtonLabel->text = "Get Stone";
        panel->nextWeaponIcon->spriteName = "Rock_Color";
        panel->nextWeaponLevel = 0;
        DataController::sharkAttackCount = c.attacks;
        DataController::weaponLevel = c.weaponLevel;
        DataController::boatLevel = c.boatLevel;
        panel->Refresh();
        EXPECT_EQ(panel->weaponButton->activeSelf(), c.button) << c.stats << " " << c.boatLevel;
        EXPECT_EQ(panel->weaponButtonLabel->text, c.caption ? c.caption : "Get Stone");
        EXPECT_EQ(panel->nextWeaponIcon->spriteName, c.icon);
        EXPECT_EQ(panel->nextWeaponLevel, c.nextLevel);
        EXPECT_EQ(panel->nextWeaponStats->text, c.stats);
        if (c.button) {
            panel->GetWeaponButtonOnClick();
            EXPECT_EQ(DataController::weaponLevel, c.nextLevel);
            EXPECT_FALSE(panel->weaponButton->activeSelf());
        }
    }
}

TEST_F(VoyageTest, TheChestPaysAShareOfTheNextRaftAtTheTap) {
    struct Case {
        int levelAtArrival;
        int levelAtTap;
        double wood, plastic, metal;
    };
    for (const Case c : {Case{1, 1, 34, 33, 31}, Case{1, 0, 4, 3, 1}}) {
        setLevel(c.levelAtArrival);
        ASSERT_TRUE(sailToIsland());
        ASSERT_TRUE(panel->chestButton->activeSelf());
        DataController::boatLevel = c.levelAtTap;
        DataController::wood = 0.0;
        DataController::plastic = 0.0;
        DataController::metal = 0.0;
        panel->ChestButtonOnClick();
        EXPECT_EQ(DataController::wood, c.wood);
        EXPECT_EQ(DataController::plastic, c.plastic);
        EXPECT_EQ(DataController::metal, c.metal);
        EXPECT_FALSE(panel->chestButton->activeSelf());
        app.frames(1);
        EXPECT_EQ(app.engine().findWithTag("Chest"), nullptr);
        EXPECT_NE(islands->spawnedIsland()->findChild("OpenedChest"), nullptr)
            << "the opened chest stays on the island";

        // The panel opened again at the same island offers no second chest.
        panel->Open();
        EXPECT_FALSE(panel->chestButton->activeSelf());
        panel->ChestButtonOnClick();
        EXPECT_EQ(DataController::wood, c.wood);
        leave();
    }
}

TEST_F(VoyageTest, AbsurdSavedValuesNeverStickTheVoyage) {
    setLevel(1);
    struct Case {
        const char* name;
        float progress;
        float speed;
        std::int32_t arrivals;
        std::int32_t arrivalsAfter;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<Case> cases = {
        {"progress below 0", -1e30f, 0.0035f, 0, 1},
        {"progress not a number", nan, 0.0035f, 0, 1},
        {"progress past the end", 7.0f, 0.0035f, 0, 1},
        {"progress infinite", inf, 0.0035f, 0, 1},
        {"speed 0", 0.85f, 0.0f, 4, 5},
        {"speed negative", 0.85f, -0.5f, 4, 5},
        {"speed not a number", 0.85f, nan, 4, 5},
        {"speed huge", 0.0f, 3e38f, 4, 5},
        {"speed infinite", 0.0f, inf, 4, 5},
        {"arrivals below 0", 0.85f, 0.0035f, -9, 1},
        {"arrivals at the top", 0.85f, 0.0035f, std::numeric_limits<std::int32_t>::max(),
         std::numeric_limits<std::int32_t>::max()},
    };
    LogCapture log;
    for (const Case& c : cases) {
        voyage->currentTravelStatus = TravelStatus::Sailing;
        DataController::islandProgress = c.progress;
        DataController::raftSpeed = c.speed;
        DataController::islandArrivalCount = c.arrivals;
        bool parked = false;
        // The slowest case sails a whole voyage of the small raft, about 95 s.
        for (int frame = 0; frame < 60 * 120 && !parked; ++frame) {
            app.frame();
            parked = voyage->currentTravelStatus == TravelStatus::Parked;
            ASSERT_FALSE(std::isnan(DataController::islandProgress.get())) << c.name;
        }
        EXPECT_TRUE(parked) << c.name;
        EXPECT_EQ(DataController::islandArrivalCount, c.arrivalsAfter) << c.name;
        EXPECT_FALSE(voyage->travelPercentageLabel->text.empty());
        leave();
    }
    EXPECT_GE(log.warnings("raftSpeed"), 1);
    EXPECT_GE(log.warnings("islandProgress"), 1);
}

TEST_F(VoyageTest, AScriptVisitsAnIsland) {
    raft::test::runScriptText(app,
                              "set boatLevel 1\n"
                              "set islandProgress 0.875\n"
                              "wait 14\n");
    ASSERT_TRUE(panelOpen()) << "the island panel opens within a few seconds";
    raft::test::runScriptText(app,
                              "click chestButton\n"
                              "wait 1\n");
    EXPECT_EQ(DataController::wood, 34.0);
    EXPECT_EQ(DataController::plastic, 33.0);
    EXPECT_EQ(DataController::metal, 31.0);
    raft::test::runScriptText(app,
                              "click leaveIslandButton\n"
                              "wait 2\n");
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(voyage->currentTravelStatus, TravelStatus::Sailing);
    EXPECT_GT(DataController::islandProgress, 0.0f);
    EXPECT_LT(DataController::islandProgress, 0.1f);
}

// --- the camera, the follow and the water on their own --------------------------------

struct CameraTest : ::testing::Test {
    raft::device::Device device{raft::device::SaveStore::openInMemory(),
                                *raft::device::Culture::named("en-US")};
    raft::device::CurrentDevice current{device};
    raft::engine::Engine engine{3};
    SceneObject* cameraObject = nullptr;
    raft::engine::Camera* lens = nullptr;
    CameraController* controller = nullptr;

    CameraTest() {
        engine.registerScene("Camera", [](raft::engine::Scene&) {});
        engine.loadScene("Camera");
        auto& scene = *engine.activeScene();
        cameraObject = &scene.createObject("Camera");
        lens = &cameraObject->addBehaviour<raft::engine::Camera>();
        lens->orthographicSize = 5.0f;
        controller = &scene.createObject("Controller").addBehaviour<CameraController>();
        controller->mainCamera = cameraObject;
        controller->normalCameraPosition = &scene.createObject("Normal");
        auto& island = scene.createObject("Island");
        island.transform().setPosition({6.0f, 8.0f, 0.0f});
        island.transform().setEulerAngles({0.0f, 30.0f, 0.0f});
        controller->islandCameraPositions = {&island, &island};
        controller->cameraMoveSpeed = 4.0f;
        controller->cameraRotateSpeed = 20.0f;
        controller->normalSize = 5.0f;
        controller->islandSize = 8.0f;
        controller->sizeChangeSpeed = 2.0f;
        engine.tick(0.0f);
    }
    // Steps a binary fraction long, so the sums below are exact.
    void run(float seconds, float step = 0.125f) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += step) {
            engine.tick(step);
        }
    }
};

TEST_F(CameraTest, GlideTurnAndZoomEndExactlyOnTheView) {
    run(1.0f);
    EXPECT_EQ(lens->orthographicSize, 5.0f) << "idle until the first island";
    controller->MoveToIslandCamera();
    run(1.375f);
    EXPECT_LT(lens->orthographicSize, 8.0f);
    run(0.125f);
    EXPECT_EQ(lens->orthographicSize, 8.0f) << "5 to 8 at 2 a second takes 1.5 s";
    run(2.0f);
    EXPECT_EQ(lens->orthographicSize, 8.0f);
    EXPECT_EQ(cameraObject->transform().position(), glm::vec3(6.0f, 8.0f, 0.0f));
    controller->MoveToNormalCamera();
    run(1.5f);
    EXPECT_EQ(lens->orthographicSize, 5.0f);
    run(1.5f);
    EXPECT_EQ(cameraObject->transform().position(), glm::vec3(0.0f));

    // An island view no wider than the normal one never zooms.
    controller->islandSize = 4.0f;
    controller->MoveToIslandCamera();
    run(3.0f);
    EXPECT_EQ(lens->orthographicSize, 5.0f);
    EXPECT_EQ(cameraObject->transform().position(), glm::vec3(6.0f, 8.0f, 0.0f));
}

TEST_F(CameraTest, TheFollowWaitsThenEasesAndSnaps) {
    auto& scene = *engine.activeScene();
    auto& follower = scene.createObject("Follower");
    follower.setTag("CameraLerp");
    auto& lerp = follower.addBehaviour<raft::game::CameraLerp>();
    auto& target = scene.createObject("Target");
    target.transform().setPosition({10.0f, 0.0f, 0.0f});
    lerp.startupDelay = 2.0f;
    lerp.moveSpeed = 2.0f;
    lerp.rotateSpeed = 2.0f;
    lerp.stoppingDistance = 0.05f;
    engine.tick(0.0f);
    ASSERT_EQ(raft::game::CameraLerp::getInstance(), &lerp);
    lerp.setTarget(&target);

    run(2.0f);
    EXPECT_EQ(follower.transform().position(), glm::vec3(0.0f));
    engine.tick(0.1f);
    EXPECT_NEAR(follower.transform().position().x, 2.0f, 1e-5f) << "a fifth of the way";
    engine.tick(0.1f);
    EXPECT_NEAR(follower.transform().position().x, 3.6f, 1e-5f) << "a fifth of what is left";
    run(5.0f);
    EXPECT_EQ(follower.transform().position(), glm::vec3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(lerp.target, nullptr);
}

TEST_F(CameraTest, WaterStepsForwardOneStepAtATime) {
    auto& scene = *engine.activeScene();
    auto& carrier = scene.createObject("Carrier");
    auto& water = scene.createObject("Water");
    auto& mover = carrier.addBehaviour<raft::game::MoveWater>();
    mover.water = &water;
    mover.increaseFactor = 10.0f;
    engine.tick(0.0f);
    struct Step {
        glm::vec3 carrier;
        float waterZ;
    };
    for (const Step s : {Step{{0, 0, 9}, 0}, Step{{0, 0, 10.5f}, 10}, Step{{0, 0, -30}, 10},
                         Step{{50, 0, -30}, 10}, Step{{0, 0, 200}, 20}, Step{{0, 0, 205}, 20}}) {
        carrier.transform().setPosition(s.carrier);
        engine.tick(0.016f);
        EXPECT_EQ(water.transform().position().z, s.waterZ) << s.carrier.z;
    }
}

}  // namespace
