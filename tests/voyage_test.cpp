/*
 * Drives the voyage out to an island, the stay there and the way back to sea, and checks it
 * through the controllers' public state and the saved values. Most tests arrange a situation by
 * writing DataController's static values, let frames pass, then read what the controllers made of
 * it. One fixture runs a whole game on a save in memory, one keeps its save on disk so that a game
 * can be closed and started again on it, and one ticks a bare engine with a few behaviours. Game
 * time runs at 60 frames a second, so a count such as 60 * 20 means 20 seconds. Where two games
 * share one save, the first has to be destroyed before the second opens it.
 */
#include <gtest/gtest.h>

#include "game_fixture.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/epsilon.hpp>
#include <nlohmann/json.hpp>

#include "app/game_app.hpp"
#include "device/device.hpp"
#include "engine/camera.hpp"
#include "engine/collider.hpp"
#include "engine/engine.hpp"
#include "engine/label.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"
#include "engine/widget.hpp"
#include "fx/collect_effect_manager.hpp"
#include "game/flow/follow_save.hpp"
#include "game/gathering/collection_system.hpp"
#include "game/gathering/resource_spawn_controller.hpp"
#include "game/offline/offline_controller.hpp"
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
#include "run_command.hpp"
#include "scratch_dir.hpp"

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
    // GoogleTest builds a new fixture for each test, and the save lives in memory, so no test
    // inherits progress or stock from another. The raw pointers below are borrowed from this game
    // and are dead once it is destroyed.
    GameApp app{raft::device::SaveStore::openInMemory(), *raft::device::Culture::named("en-US"),
                17};
    TravelController* voyage = nullptr;
    IslandController* islands = nullptr;
    UIController_Island* panel = nullptr;
    CameraController* camera = nullptr;

    VoyageTest() {
        // The order matters: the lookups below find behaviours that live in the main scene, so
        // that scene has to be running before they are asked for.
        raft::test::runUntilMainScene(app);
        app.frames(2);
        voyage = TravelController::instance(app.engine());
        islands = IslandController::instance(app.engine());
        panel = UIController_Island::instance(app.engine());
        camera = CameraController::instance(app.engine());
    }

    // Writing boatLevel changes the saved value; followSave then brings the running scene in line
    // with it, and one frame lets the change take hold. Where a test wants the value to change
    // without the scene being told, as the chest test does just before the tap, it writes
    // DataController::boatLevel directly.
    void setLevel(int level) {
        DataController::boatLevel = level;
        raft::game::followSave(app.engine());
        app.frames(1);
    }
    bool panelOpen() const { return panel->UI->activeSelf(); }
    // Sails from just before the island is called up until the raft is parked.
    bool sailToIsland(int maxFrames = 60 * 40) {
        // Rafts from level 3 up have a call-up point of their own, so the starting progress
        // depends on the level in force. Call setLevel first: on level 0 the progress stands
        // still, the loop below would use up its frames, and the result would be false.
        const float threshold = DataController::boatLevel >= 3
                                    ? voyage->arrivingIslandProgressLv3Plus
                                    : voyage->arrivingIslandProgressLv012;
        // Just short of the threshold, so that ordinary sailing carries the raft across it and the
        // whole sequence of calling up, sailing in and parking runs as it does in play.
        DataController::islandProgress = threshold - 0.001f;
        // Returns in the very frame in which the raft parks. Callers rely on that when they look
        // at the state of the arrival itself, such as the progress having been put back to 0. The
        // default limit of 60 * 40 frames is 40 seconds.
        for (int frame = 0; frame < maxFrames; ++frame) {
            app.frame();
            if (voyage->currentTravelStatus == TravelStatus::Parked) {
                return true;
            }
        }
        return false;
    }
    void leave() {
        // Goes through the button's own handler, so that everything tied to leaving happens
        // together: panel, spawners, camera and island. The frame after it lets the effects show
        // before a test reads them.
        panel->LeaveIslandButtonOnClick();
        app.frames(1);
    }
};

// The main scene's camera carries the one follow: it leaves the camera alone until given a
// target, then brings the camera onto it and lets go.
TEST_F(VoyageTest, TheCamerasFollowIdlesUntilGivenATarget) {
    auto* follow = raft::game::CameraLerp::getInstance(app.engine());
    ASSERT_NE(follow, nullptr);
    SceneObject& lensObject = follow->sceneObject();
    EXPECT_EQ(lensObject.tag(), raft::engine::mainCameraTag);
    const glm::vec3 before = lensObject.transform().position();
    // Two seconds with no target. The comparison is exact on purpose: the smallest drift would
    // mean that the follow writes to the camera while it should be idle.
    app.frames(120);
    EXPECT_EQ(lensObject.transform().position(), before);

    auto& goal = app.engine().activeScene()->createObject("Goal");
    goal.transform().setPosition(before + glm::vec3(0.0f, 0.0f, 4.0f));
    follow->setTarget(&goal);
    // Moving a share of the remaining distance per frame comes close to a goal without landing on
    // it, so exact equality after these five seconds shows the final snap. The cleared target is
    // what leaves the camera free for others again.
    app.frames(300);
    EXPECT_EQ(lensObject.transform().position(), goal.transform().position());
    EXPECT_EQ(follow->target, nullptr);
}

TEST_F(VoyageTest, ProgressGrowsThreeTimesFasterOnTheSmallRafts) {
    ASSERT_NE(voyage, nullptr);
    struct Case {
        int boatLevel;
        float perSecond;
    };
    const float speed = DataController::defaultRaftSpeed;
    // The levels sit on both sides of each change: 0 does not sail, 1 and 2 gain three times the
    // default speed, and 3 and 14 gain the plain one. Thus 2 and 3 pin the point where the factor
    // of three ends.
    for (const Case c :
         {Case{0, 0.0f}, Case{1, 3 * speed}, Case{2, 3 * speed}, Case{3, speed}, Case{14, speed}}) {
        setLevel(c.boatLevel);
        // Written after setLevel, because setLevel runs a frame of its own whose gain would
        // otherwise be counted. From here 60 frames make exactly one second, so the difference
        // from 0.2 is the speed per second.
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
        // The island has to be called up before the end of the voyage, since it needs the rest of
        // the way to sail in.
        ASSERT_LT(c.threshold, voyage->arrivedIslandProgress);
        // The case before ends in ArrivingIsland. Without going back to Sailing, the check below
        // would pass on the status left over from it.
        voyage->currentTravelStatus = TravelStatus::Sailing;
        // Exactly at the threshold counts as reached, though the frame adds a little.
        voyage->debugArrivingIsland = true;
        app.frame();
        EXPECT_EQ(voyage->currentTravelStatus, TravelStatus::ArrivingIsland) << c.boatLevel;
        EXPECT_NE(islands->spawnedIsland(), nullptr);
        EXPECT_TRUE(ResourceSpawnController::instance(app.engine())->isPaused);
        EXPECT_TRUE(SharkSpawnController::instance(app.engine())->isPaused);
    }
}

TEST_F(VoyageTest, NoVoyageOnTheFirstRaft) {
    // From level 1 up, a progress of 0.95 brings the raft to its island within seconds, as the
    // restart tests show. A fresh game is on its first raft, where two seconds may change nothing,
    // hence the exact comparison.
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
    // Marker and bar both run in a straight line from their minimum to their maximum, but the
    // bar's height is cut to a whole number while the marker keeps its fraction. Were the bar's
    // lengths 10 and 104, a progress of 0.4 would give 10 + 37.6 = 47.6 and so a height of 47. A
    // progress that is not a number reads as 0.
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
        // Refresh is called with no frame in between. A frame would let the voyage add to the
        // progress, or replace a value such as NaN, before the meter had read it.
        voyage->Refresh();
        EXPECT_TRUE(voyage->travelGroup->activeSelf());
        EXPECT_FLOAT_EQ(marker->position.y, c.markerY) << c.progress;
        EXPECT_FLOAT_EQ(bar->size.y, c.barHeight) << c.progress;
        EXPECT_EQ(voyage->travelPercentageLabel->text, c.text);
    }
    // Too large for any sensible layout, so neither position nor wording is pinned; what counts is
    // that formatting the percentage still leaves a text.
    DataController::islandProgress = 1e30f;
    voyage->Refresh();
    EXPECT_FALSE(voyage->travelPercentageLabel->text.empty());
}

TEST_F(VoyageTest, AVoyageParksAtTheIslandAndLeavingStartsAnother) {
    setLevel(1);
    ASSERT_TRUE(sailToIsland());
    // Holds because sailToIsland stops in the parking frame. The threshold crossing and the end of
    // the voyage both leave a little progress over, and none of it may shorten the next voyage.
    EXPECT_EQ(DataController::islandProgress, 0.0f) << "the overshoot is not carried";
    EXPECT_EQ(DataController::islandArrivalCount, 1);
    EXPECT_EQ(camera->currentStatus, CameraController::CameraStatus::MovingToIslandCamera);
    EXPECT_TRUE(panelOpen());
    EXPECT_FALSE(
        raft::game::UIController_Upgrade::instance(app.engine())->upgradePanelUI->activeSelf());
    // The island reached its stay point before the raft parked beside it.
    SceneObject* island = islands->spawnedIsland();
    ASSERT_NE(island, nullptr);
    EXPECT_EQ(island->transform().position(), islands->islandStayPoints[0]->transform().position());

    // Parked: the progress stands.
    app.frames(600);
    EXPECT_EQ(DataController::islandProgress, 0.0f);

    // Leaving resumes both spawners even when an attack had paused the sharks.
    SharkSpawnController::instance(app.engine())->isPaused = true;
    leave();
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(voyage->currentTravelStatus, TravelStatus::Sailing);
    EXPECT_FALSE(ResourceSpawnController::instance(app.engine())->isPaused);
    EXPECT_FALSE(SharkSpawnController::instance(app.engine())->isPaused);
    EXPECT_EQ(camera->currentStatus, CameraController::CameraStatus::MovingToNormalCamera);
    EXPECT_EQ(islands->currentStatus, IslandController::IslandStatus::Leaving);
    EXPECT_TRUE(
        raft::game::UIController_Upgrade::instance(app.engine())->upgradePanelUI->activeSelf());
    // Leaving is a state of its own: the raft is already at sea while its old island still sails
    // off. Twenty seconds later the object must be gone and the controller Idle again, while the
    // new voyage has been gaining progress all along.
    app.frames(60 * 20);
    EXPECT_EQ(islands->spawnedIsland(), nullptr) << "the island sails off and is removed";
    EXPECT_EQ(islands->currentStatus, IslandController::IslandStatus::Idle);
    EXPECT_GT(DataController::islandProgress, 0.0f);
}

TEST_F(VoyageTest, TheFirstAttackComesOnTheVoyageAfterTheFirstIsland) {
    setLevel(1);
    ASSERT_TRUE(sailToIsland());
    leave();
    // Makes sure that no attack came on the way to the first island or during the stay, so that
    // the count of 1 below is the first attack of the game.
    ASSERT_EQ(DataController::sharkAttackCount, 0);
    // 0.1 of the voyage at the small raft's speed is under 10 s.
    for (int frame = 0; frame < 60 * 12 && DataController::sharkAttackCount == 0; ++frame) {
        app.frame();
    }
    // The loop stops in the frame in which the count changes, so these checks see the moment of
    // the attack: the progress as it was then, and the attacking shark still in the scene.
    EXPECT_EQ(DataController::sharkAttackCount, 1);
    EXPECT_GT(DataController::islandProgress, 0.1f);
    EXPECT_NE(app.engine().findWithTag("AttackShark"), nullptr);
}

TEST_F(VoyageTest, TheCameraComesToRestExactlyOnEachView) {
    // Level 1 uses the first island view and level 2 the second, so two rounds cover both entries.
    // The second round also starts from a camera that has already been out and back once.
    for (const int level : {1, 2}) {
        setLevel(level);
        ASSERT_TRUE(sailToIsland());
        app.frames(60 * 4);
        // A reference to the live transform, not a copy. The same name reads the island view here
        // and the normal view after leave() further down.
        auto& pose = camera->mainCamera->transform();
        const auto& goal = camera->islandCameraPositions[level > 1 ? 1 : 0]->transform();
        EXPECT_EQ(pose.position(), goal.position()) << level;
        // The quaternions are compared component by component, so the camera has to end with the
        // same signs as the view, not just the same direction. A small tolerance is allowed for
        // the turn, while position and zoom have to match exactly.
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
    // The rows sit on both sides of each condition. The levels in the texts count from 1 and
    // boatLevel from 0, so "level 6" is refused at 4 and granted at 5, and "level 9" is refused at
    // 7 and granted at 8. With an offer on the button, the stats line already speaks of the weapon
    // after it: while the stone is offered it names the spear. Without an offer the next level
    // reads 0.
    const std::vector<Case> cases = {
        {0, 0, 1, false, nullptr, "Rock_Color", 0, "Stone: available after 1 shark attack"},
        {1, 0, 1, true, "Get Stone", "Rock_Color", 1, "Spear: needs a level 6 raft"},
        {1, 1, 4, false, nullptr, "Spear_White", 0, "Spear: needs a level 6 raft"},
        {1, 1, 5, true, "Get Spear", "Spear_White", 2, "Bow: needs a level 9 raft"},
        {3, 2, 7, false, nullptr, "Bow_White", 0, "Bow: needs a level 9 raft"},
        {3, 2, 8, true, "Get Bow", "Bow_White", 3, "Bow: the best weapon"},
        {9, 3, 14, false, nullptr, "Bow_White", 0, "Bow: the crew has the best weapon"},
        {9, 7, 14, false, nullptr, "Bow_White", 0, "Bow: the crew has the best weapon"},
    };
    // Twice: once on the panel as the scene built it (a stone on offer, which must never show
    // through), once after each case's own pick.
    for (const bool asBuilt : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.stats << ", boatLevel " << c.boatLevel
                                            << (asBuilt ? ", panel as built" : ""));
            if (asBuilt) {
                panel->weaponButton->setActive(true);
                panel->weaponButtonLabel->text = "Get Stone";
                panel->nextWeaponIcon->spriteName = "Rock_Color";
                panel->nextWeaponLevel = 0;
            }
            DataController::sharkAttackCount = c.attacks;
            DataController::weaponLevel = c.weaponLevel;
            DataController::boatLevel = c.boatLevel;
            DataController::islandWeaponTaken = false;  // each case at an island of its own
            panel->Refresh();
            EXPECT_EQ(panel->weaponButton->activeSelf(), c.button);
            if (c.caption != nullptr) {
                EXPECT_EQ(panel->weaponButtonLabel->text, c.caption);
            }
            EXPECT_EQ(panel->nextWeaponIcon->spriteName, c.icon);
            EXPECT_EQ(panel->nextWeaponLevel, c.nextLevel);
            EXPECT_EQ(panel->nextWeaponStats->text, c.stats);
            // A pick, offered or not, never lowers the weapon.
            panel->GetWeaponButtonOnClick();
            // A level past the bow, which no game writes, reads as the bow.
            EXPECT_EQ(DataController::weaponLevel,
                      c.button ? c.nextLevel
                               : std::min(c.weaponLevel, DataController::highestWeaponLevel));
            // The button goes away after the handler has run, whether or not a weapon was handed
            // over, so nothing is left to tap at this island.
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
    // Both cases arrive with a level 1 raft and differ in the level at the tap. The second gets 4,
    // 3 and 1 where the first gets 34, 33 and 31, so the amounts are worked out in the handler and
    // not when the panel opens.
    for (const Case c : {Case{1, 1, 34, 33, 31}, Case{1, 0, 4, 3, 1}}) {
        setLevel(c.levelAtArrival);
        ASSERT_TRUE(sailToIsland());
        ASSERT_TRUE(panel->chestButton->activeSelf());
        // Written without followSave and without a frame, so the open panel has had no chance to
        // refresh for the new level before the tap.
        DataController::boatLevel = c.levelAtTap;
        // With the stock emptied first, the amounts afterwards are the chest's pay and nothing
        // else. No frame runs between here and the checks, so no other income can slip in.
        DataController::wood = 0.0;
        DataController::plastic = 0.0;
        DataController::metal = 0.0;
        panel->ChestButtonOnClick();
        EXPECT_EQ(DataController::wood, c.wood);
        EXPECT_EQ(DataController::plastic, c.plastic);
        EXPECT_EQ(DataController::metal, c.metal);
        EXPECT_FALSE(panel->chestButton->activeSelf());
        // The shut chest is looked for a frame later, once its removal has taken effect; the
        // opened one stands in its place as a child of the island.
        app.frames(1);
        EXPECT_EQ(app.engine().findWithTag("Chest"), nullptr);
        EXPECT_NE(islands->spawnedIsland()->findChild("OpenedChest"), nullptr)
            << "the opened chest stays on the island";

        // The panel opened again at the same island offers no second chest.
        panel->Open();
        EXPECT_FALSE(panel->chestButton->activeSelf());
        // Calls the handler although the button is hidden. The refusal therefore has to come from
        // what is remembered about this island's chest, not from the button being out of reach.
        panel->ChestButtonOnClick();
        EXPECT_EQ(DataController::wood, c.wood);
        leave();
    }
}

TEST_F(VoyageTest, AnIslandIsRestoredWithItsSavedLookAndAsFarAlongAsItSailed) {
    setLevel(1);
    const glm::vec3 from = islands->islandSpawnPoint->transform().position();
    const glm::vec3 stay = islands->islandStayPoints[0]->transform().position();
    struct Case {
        int look;
        float seconds;
        float sailed;
    };
    const float way = glm::distance(from, stay);
    // The distance sailed is seconds times speed, but no more than the way from the spawn point to
    // the stay point. The two huge times test that limit: the largest float times any speed above
    // 1 overflows to infinity, and the island must still stand at its stay point and not at a
    // broken position.
    for (const Case c : {Case{0, 0.0f, 0.0f}, Case{1, 2.0f, 2.0f * islands->islandMoveSpeed},
                         Case{2, 1e30f, way}, Case{1, std::numeric_limits<float>::max(), way}}) {
        islands->RestoreIsland(c.look, c.seconds);
        app.frames(1);
        SceneObject* island = islands->spawnedIsland();
        ASSERT_NE(island, nullptr);
        for (int i = 0; i < 3; ++i) {
            // One look is shown and the other two are hidden, also when the island restored before
            // had a different one.
            EXPECT_EQ(island->findChild("Look_" + std::to_string(i))->activeSelf(), i == c.look)
                << c.look;
        }
        EXPECT_EQ(DataController::islandLook, c.look);
        // One frame's sailing on top.
        EXPECT_NEAR(glm::distance(from, island->transform().position()), c.sailed,
                    islands->islandMoveSpeed / 50.0f)
            << c.seconds;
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
    const float sound = DataController::defaultRaftSpeed;
    // Each row spoils one value and leaves the others usable. The rows with a spoiled speed or
    // arrival count mostly start at 0.85, close to the island, to keep the run short; a huge or
    // infinite speed starts at 0, so that it has to cross the whole voyage and still count a
    // single arrival, 4 to 5. A negative count goes on from 0, and the largest one stays where it
    // is instead of overflowing.
    const std::vector<Case> cases = {
        {"progress below 0", -1e30f, sound, 0, 1},
        {"progress not a number", nan, sound, 0, 1},
        {"progress past the end", 7.0f, sound, 0, 1},
        {"progress infinite", inf, sound, 0, 1},
        {"speed 0", 0.85f, 0.0f, 4, 5},
        {"speed negative", 0.85f, -0.5f, 4, 5},
        {"speed not a number", 0.85f, nan, 4, 5},
        {"speed huge", 0.0f, 3e38f, 4, 5},
        {"speed infinite", 0.0f, inf, 4, 5},
        {"arrivals below 0", 0.85f, sound, -9, 1},
        {"arrivals at the top", 0.85f, sound, std::numeric_limits<std::int32_t>::max(),
         std::numeric_limits<std::int32_t>::max()},
    };
    LogCapture log;
    for (const Case& c : cases) {
        // The status goes back to Sailing first, so that a case cannot pass because the one before
        // had parked.
        voyage->currentTravelStatus = TravelStatus::Sailing;
        DataController::islandProgress = c.progress;
        DataController::raftSpeed = c.speed;
        DataController::islandArrivalCount = c.arrivals;
        bool parked = false;
        // The slowest case sails a whole voyage of the small raft, about 95 s.
        for (int frame = 0; frame < 60 * 120 && !parked; ++frame) {
            app.frame();
            parked = voyage->currentTravelStatus == TravelStatus::Parked;
            // Checked in each frame and not just at the end: once the progress is NaN, comparisons
            // with a threshold are false, and a raft that trusted it would sail on for good. The
            // get() yields the plain float that std::isnan needs.
            ASSERT_FALSE(std::isnan(DataController::islandProgress.get())) << c.name;
        }
        EXPECT_TRUE(parked) << c.name;
        EXPECT_EQ(DataController::islandArrivalCount, c.arrivalsAfter) << c.name;
        EXPECT_FALSE(voyage->travelPercentageLabel->text.empty());
        // Casts off from this case's island, so that the next case calls up one of its own.
        leave();
    }
    EXPECT_GE(log.warnings("raftSpeed"), 1);
    EXPECT_GE(log.warnings("islandProgress"), 1);
}

// What one game has said about its save does not keep another quiet: two games in one
// process, with the same bad values, each name them, once.
TEST(VoyageWarnings, EachGameNamesItsOwnBadValuesOnce) {
    LogCapture log;
    std::vector<std::unique_ptr<GameApp>> games;
    for (int i = 0; i < 2; ++i) {
        games.push_back(std::make_unique<GameApp>(raft::device::SaveStore::openInMemory(),
                                                  *raft::device::Culture::named("en-US"), 17));
        raft::test::runUntilMainScene(*games.back());
    }
    for (auto& game : games) {
        // DataController's members are static and stand for the save of the current device. With
        // two games alive, each has to be made current before its values are written; the guard
        // ends with the loop body.
        const raft::device::CurrentDevice own(game->device());
        DataController::boatLevel = 1;
        DataController::islandProgress = -1.0f;
    }
    // The two games take turns frame by frame, so each meets its bad value while the other is
    // running.
    for (int frame = 0; frame < 3; ++frame) {
        for (auto& game : games) {
            game->frame();
        }
    }
    // Two games over three frames: a warning remembered for the whole process would give 1, a
    // warning per frame up to 6. Once for each game gives 2.
    EXPECT_EQ(log.warnings("the saved islandProgress -1 is not usable"), 2) << log.text();
}

TEST_F(VoyageTest, AScriptVisitsAnIsland) {
    // The same visit as above, but through the script commands. The waits count in seconds, and 14
    // of them cover the rest of the voyage, the island's way in and the parking.
    raft::test::runScriptText(app,
                              "set boatLevel 1\n"
                              "set islandProgress 0.875\n"
                              "wait 14\n");
    ASSERT_TRUE(panelOpen()) << "the island panel opens within a few seconds";
    raft::test::runScriptText(app,
                              "click chestButton\n"
                              "wait 1\n");
    // The amounts of the level 1 chest. They can be compared as totals because this game starts
    // with an empty stock and catches nothing on the way.
    EXPECT_EQ(DataController::wood, 34.0);
    EXPECT_EQ(DataController::plastic, 33.0);
    EXPECT_EQ(DataController::metal, 31.0);
    raft::test::runScriptText(app,
                              "click leaveIslandButton\n"
                              "wait 2\n");
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(voyage->currentTravelStatus, TravelStatus::Sailing);
    EXPECT_GT(DataController::islandProgress, 0.0f);
    // Three seconds at most have passed since casting off, so the progress must be small: a larger
    // value would mean that the old voyage had been carried on.
    EXPECT_LT(DataController::islandProgress, 0.1f);
}

// --- a game closed at an island -----------------------------------------------------------

// Restarts on one save, as a player closing and opening the game would.
struct IslandRestartTest : ScratchDirTest {
    IslandRestartTest() : ScratchDirTest("island-restart") {}

    // Each call opens the same directory, so a second call continues what the first one left. The
    // caller owns the game and has to destroy it before calling again, as two games would
    // otherwise hold one save.
    std::unique_ptr<GameApp> start(std::chrono::hours away = std::chrono::hours(0)) {
        auto app = std::make_unique<GameApp>(raft::device::SaveStore::open(dir / "save"),
                                             *raft::device::Culture::named("en-US"), 17);
        // The clock moves before the first frame runs, so that the game finds the time already
        // gone when it starts and treats it as time spent away.
        app->device().clock().advance(away);
        raft::test::runUntilMainScene(*app);
        app->frames(2);
        return app;
    }
    static bool islandPanelOpen(GameApp& app) {
        return UIController_Island::instance(app.engine())->UI->activeSelf();
    }
    // Gives the index of the first look that is active, or -1 when there is no island or none of
    // its looks is shown. A result of 0 or more therefore proves both the island and a visible
    // look.
    static int shownLook(GameApp& app) {
        const SceneObject* island = IslandController::instance(app.engine())->spawnedIsland();
        for (int i = 0; island != nullptr && i < 3; ++i) {
            if (island->findChild("Look_" + std::to_string(i))->activeSelf()) {
                return i;
            }
        }
        return -1;
    }
    // A sum is enough for the tests that ask whether a chest paid at all. It reads the save of the
    // running game, so take it while that game is open and keep the number.
    static double materials() {
        return DataController::wood + DataController::plastic + DataController::metal;
    }
};

TEST_F(IslandRestartTest, AGameClosedAtAnIslandComesBackToItWithItsChestAsLeft) {
    struct Case {
        const char* name;
        bool chestOpened;
        std::chrono::hours away;
    };
    for (const Case c : {Case{"chest shut", false, std::chrono::hours(0)},
                         Case{"chest opened", true, std::chrono::hours(0)},
                         Case{"two hours away", false, std::chrono::hours(2)}}) {
        SCOPED_TRACE(c.name);
        // Each case begins as a fresh install; otherwise the arrival count and the opened chest of
        // the case before would carry over.
        std::filesystem::remove_all(dir / "save");
        int look = -1;
        double paid = 0.0;
        {
            // The inner scope closes this game before the next start() opens its save. What has to
            // be compared across the restart, the look and the stock, is kept in the variables
            // outside.
            auto app = start();
            raft::test::runScriptText(*app,
                                      "set boatLevel 1\n"
                                      "set islandProgress 0.95\n"
                                      "wait 8\n");
            ASSERT_EQ(TravelController::instance(app->engine())->currentTravelStatus,
                      TravelStatus::Parked);
            look = shownLook(*app);
            ASSERT_GE(look, 0);
            EXPECT_EQ(DataController::islandLook, look);
            if (c.chestOpened) {
                raft::test::runScriptText(*app, "click chestButton\nwait 1\n");
            }
            paid = materials();
        }

        auto app = start(c.away);
        auto* voyage = TravelController::instance(app->engine());
        auto* islands = IslandController::instance(app->engine());
        auto* panel = UIController_Island::instance(app->engine());
        EXPECT_EQ(voyage->currentTravelStatus, TravelStatus::Parked);
        EXPECT_TRUE(ResourceSpawnController::instance(app->engine())->isPaused);
        EXPECT_TRUE(SharkSpawnController::instance(app->engine())->isPaused);
        SceneObject* island = islands->spawnedIsland();
        ASSERT_NE(island, nullptr);
        // Exact, because a parked raft's island is put straight at its stay point and does not
        // sail in a second time.
        EXPECT_EQ(island->transform().position(),
                  islands->islandStayPoints[0]->transform().position());
        EXPECT_EQ(shownLook(*app), look) << "the same island";
        const auto* lens = CameraController::instance(app->engine())
                               ->mainCamera->getBehaviour<raft::engine::Camera>();
        EXPECT_EQ(lens->orthographicSize, CameraController::instance(app->engine())->islandSize);
        EXPECT_EQ(app->engine().findWithTag("Chest") != nullptr, !c.chestOpened);
        EXPECT_EQ(island->findChild("OpenedChest") != nullptr, c.chestOpened);
        EXPECT_EQ(DataController::islandArrivalCount, 1) << "the arrival is not counted again";

        if (c.away.count() > 0) {
            // The time away is paid first; closing its panel comes back to the island's.
            EXPECT_FALSE(islandPanelOpen(*app));
            ASSERT_TRUE(
                raft::game::OfflineController::instance(app->engine())->offlineUI->activeSelf());
            raft::test::runScriptText(*app, "click offlineCloseButton\nframes 1\n");
            // Taken again because closing the panel has added the pay for the time away. Against
            // the older sum, the comparison below would count that pay as the chest's.
            paid = materials();
        }
        EXPECT_TRUE(islandPanelOpen(*app));
        EXPECT_EQ(panel->chestButton->activeSelf(), !c.chestOpened);

        // The chest pays once, before or after the restart.
        panel->ChestButtonOnClick();
        app->frames(60);
        // A chest left shut pays now; one opened before the restart has been paid for and must add
        // nothing. The second call of the handler below must add nothing in either case.
        EXPECT_EQ(materials() > paid, !c.chestOpened);
        const double afterOnePay = materials();
        panel->ChestButtonOnClick();
        app->frames(1);
        EXPECT_EQ(materials(), afterOnePay);
        EXPECT_EQ(DataController::islandProgress, 0.0f) << "parked: the voyage stands";

        // Set sail, and the next start is at sea.
        raft::test::runScriptText(*app, "click leaveIslandButton\nwait 1\n");
        // Needed before the assignment: app = start() would build the new game first and destroy
        // the old one afterwards, so that both would have the save open at once.
        app.reset();
        app = start();
        EXPECT_EQ(TravelController::instance(app->engine())->currentTravelStatus,
                  TravelStatus::Sailing);
        // The game was closed a second after casting off, with the old island hardly out of sight.
        // An island that is leaving is not brought back, and the chest's mark has been cleared for
        // the next one.
        EXPECT_EQ(IslandController::instance(app->engine())->spawnedIsland(), nullptr);
        EXPECT_FALSE(islandPanelOpen(*app));
        EXPECT_FALSE(DataController::islandChestOpened);
        EXPECT_GT(DataController::islandProgress, 0.0f);
    }
}

TEST_F(IslandRestartTest, AnIslandSailingInComesBackOnItsWay) {
    glm::vec3 was{};
    {
        auto app = start();
        // A start at 0.87 and four seconds' wait end the first run between the call-up and the
        // parking, which the assertion below makes sure of. A change to the speeds or thresholds
        // may call for other numbers here.
        raft::test::runScriptText(*app,
                                  "set boatLevel 1\n"
                                  "set islandProgress 0.87\n"
                                  "wait 4\n");
        ASSERT_EQ(TravelController::instance(app->engine())->currentTravelStatus,
                  TravelStatus::ArrivingIsland);
        was = IslandController::instance(app->engine())->spawnedIsland()->transform().position();
    }
    auto app = start();
    auto* voyage = TravelController::instance(app->engine());
    EXPECT_EQ(voyage->currentTravelStatus, TravelStatus::ArrivingIsland);
    EXPECT_TRUE(ResourceSpawnController::instance(app->engine())->isPaused);
    EXPECT_FALSE(islandPanelOpen(*app));
    SceneObject* island = IslandController::instance(app->engine())->spawnedIsland();
    ASSERT_NE(island, nullptr);
    // Where three seconds' sailing had brought it, give or take the frames around the restart.
    EXPECT_LT(glm::distance(island->transform().position(), was), 0.6f);
    // The restored island has to finish its way by itself: within 20 seconds the raft parks, the
    // panel opens and the chest is on offer, just as if the game had not been closed.
    for (int frame = 0; frame < 60 * 20 && voyage->currentTravelStatus != TravelStatus::Parked;
         ++frame) {
        app->frame();
    }
    EXPECT_EQ(voyage->currentTravelStatus, TravelStatus::Parked);
    EXPECT_TRUE(islandPanelOpen(*app));
    EXPECT_TRUE(UIController_Island::instance(app->engine())->chestButton->activeSelf());
    // One arrival over both runs together; neither the restart nor the second approach adds
    // another.
    EXPECT_EQ(DataController::islandArrivalCount, 1);
}

TEST_F(IslandRestartTest, ASavedStayThatCannotBeIsComesBackAtSeaOrWithAnotherLook) {
    struct Case {
        const char* name;
        std::int32_t status;
        std::int32_t boatLevel;
        std::int32_t look;
        TravelStatus restored;
        const char* warning;
    };
    // The status is saved as a plain number, with 0 for Sailing and 2 for Parked, so the save can
    // hold values that match no state. A bad status, or a stay on a raft that does not sail, falls
    // back to the sea. A bad look alone does not cost the player the stay: the island comes back
    // with another one.
    const std::vector<Case> cases = {
        {"no such status", 7, 1, 0, TravelStatus::Sailing, "travelStatus 7"},
        {"negative status", -1, 1, 0, TravelStatus::Sailing, "travelStatus -1"},
        {"the first raft never sails", 2, 0, 0, TravelStatus::Sailing, "first raft"},
        {"no such look", 2, 1, 9, TravelStatus::Parked, "islandLook is 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir / "save");
        {
            auto app = start();
            // Written straight into the save with no frame run afterwards, so the first game has
            // no chance to act on the values or correct them before it closes.
            DataController::travelStatus = c.status;
            DataController::boatLevel = c.boatLevel;
            DataController::islandLook = c.look;
        }
        // Starts to listen after the first game has closed, so that the single warning expected
        // below comes from the restart.
        LogCapture log;
        auto app = start();
        EXPECT_EQ(TravelController::instance(app->engine())->currentTravelStatus, c.restored);
        EXPECT_EQ(IslandController::instance(app->engine())->spawnedIsland() != nullptr,
                  c.restored != TravelStatus::Sailing);
        EXPECT_EQ(islandPanelOpen(*app), c.restored == TravelStatus::Parked);
        EXPECT_EQ(log.warnings(c.warning), 1);
        // The look 9 has no child to show, so any of the three will do. At sea the correction has
        // to reach the saved status as well, or the same warning would return at each start.
        if (c.restored == TravelStatus::Parked) {
            EXPECT_GE(shownLook(*app), 0);
        } else {
            EXPECT_EQ(DataController::travelStatus, 0) << "put right in the save";
            EXPECT_FALSE(ResourceSpawnController::instance(app->engine())->isPaused);
        }
    }
}

// Holding a stone at an island with no new weapon for the raft's size: the panel as built
// offered the stone again, and taking it left the crew with nothing.
TEST_F(IslandRestartTest, TheWeaponOfferNeverLowersTheWeaponAlsoAfterARestart) {
    // The save is not removed between the rounds: the game of the first round is destroyed at the
    // end of the loop body, and the second opens what it left. The values are therefore set in the
    // first round alone.
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "after a restart" : "first opening");
        auto app = start();
        if (!restarted) {
            raft::test::runScriptText(*app,
                                      "set boatLevel 2\n"
                                      "set weaponLevel 1\n"
                                      "set sharkAttackCount 3\n"
                                      "set islandProgress 0.95\n"
                                      "wait 8\n");
        }
        ASSERT_TRUE(islandPanelOpen(*app));
        auto* panel = UIController_Island::instance(app->engine());
        EXPECT_FALSE(panel->weaponButton->activeSelf());
        EXPECT_EQ(panel->nextWeaponStats->text, "Spear: needs a level 6 raft");
        auto parsed = raft::app::parseScript("click weaponButton\n", true);
        // The script is run by hand because its failure is the result wanted here: with no active
        // button to click, runScript has to return an error.
        const auto error = raft::app::runScript(std::get<raft::app::Script>(parsed), *app);
        EXPECT_TRUE(error.has_value()) << "no weapon on offer to click";
        // Goes past the hidden button to the handler itself, which also has to keep the stone:
        // weaponLevel must stay 1 and not fall to the 0 that stands for no offer.
        panel->GetWeaponButtonOnClick();
        EXPECT_EQ(DataController::weaponLevel, 1);
    }
}

// One island, one weapon: a crew that took the stone does not pick up the spear and the bow
// as the panel opens again there after time away, nor after a restart.
TEST_F(IslandRestartTest, AnIslandGivesOneWeaponHoweverOftenItsPanelOpens) {
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "after a restart" : "first opening");
        auto app = start();
        if (!restarted) {
            // Chosen so that the raft's size and the attacks would allow every weapon: the crew
            // takes the stone, and by those conditions alone the spear and then the bow would be
            // next. What keeps them back is that this island has already given one.
            raft::test::runScriptText(*app,
                                      "set boatLevel 9\n"
                                      "set weaponLevel 0\n"
                                      "set sharkAttackCount 3\n"
                                      "set islandProgress 0.97\n"
                                      "wait 20\n"
                                      "click weaponButton\n");
            ASSERT_EQ(DataController::weaponLevel, 1);
        }
        // Two absences in each round, because a mistake could hand out one further weapon per
        // reopening, first the spear and then the bow.
        for (int away = 0; away < 2; ++away) {
            // The restarted game's clock starts where the fixture pins it, behind the moment
            // the first run saw last: it has to pass that before time away counts again.
            raft::test::runScriptText(*app, std::string("focus lost\nclock +") +
                                                (restarted ? "100000" : "120") +
                                                "\nfocus gained\nwait 1\n"
                                                "click offlineCloseButton\nwait 1\n");
            ASSERT_TRUE(islandPanelOpen(*app));
            auto* panel = UIController_Island::instance(app->engine());
            EXPECT_FALSE(panel->weaponButton->activeSelf());
            EXPECT_EQ(panel->nextWeaponStats->text, UIController_Island::oneWeaponLine);
            panel->GetWeaponButtonOnClick();
            EXPECT_EQ(DataController::weaponLevel, 1);
        }
    }
}

// A kill right after the chest's frame: its pay and its mark were committed together, so
// the game comes back with the materials and a chest that is not offered again.
TEST_F(IslandRestartTest, AChestOpenedJustBeforeTheGameIsKilledIsNotPaidAgain) {
    if (!DataController::isDebugBuild) {
        GTEST_SKIP() << "set needs a development build";
    }
    // Writes a script file and returns its path for the command line. The stream is a temporary,
    // so it is closed at the end of its statement and the file is complete before a process reads
    // it.
    const auto write = [&](const char* name, const std::string& text) {
        const auto file = dir / name;
        std::ofstream(file) << text;
        return file.string();
    };
    // The string ends in "--script ", so a script's path can be appended as it is. All three runs
    // share the data directory, which makes each of them a restart of the one before.
    const std::string game =
        RAFT_EXECUTABLE " --headless --seed 5 --data-dir " + (dir / "save").string() + " --script ";
    const auto before = dir / "before.json";
    const auto after = dir / "after.json";
    // The order of the script carries the test: the tap, a single frame to commit it, the dump,
    // and then the log line that tells the test the dump is written. The long wait keeps the
    // process from ending by itself before it is killed.
    BackgroundProcess first(game + write("open.txt",
                                         "set boatLevel 1\n"
                                         "set islandProgress 0.95\n"
                                         "wait 8\n"
                                         "click chestButton\n"
                                         "frames 1\n"
                                         "dump " +
                                             before.string() +
                                             "\n"
                                             "log chest opened\n"
                                             "wait 100000\n"));
    ASSERT_TRUE(first.waitForOutput("chest opened", std::chrono::minutes(2))) << first.output();
    // SIGKILL cannot be caught, so no exit code of the game runs and nothing is saved on the way
    // out. What the next run finds is what the frame after the tap had committed.
    first.signal(SIGKILL);
    first.wait(std::chrono::minutes(1));

    const ProcessResult second =
        runCommand(game + write("look.txt", "wait 1\ndump " + after.string() + "\n"));
    ASSERT_EQ(second.exitCode, 0) << second.output;
    const auto read = [](const std::filesystem::path& file) {
        std::ifstream in(file);
        return nlohmann::json::parse(in);
    };
    const auto was = read(before);
    const auto is = read(after);
    EXPECT_EQ(is["travelStatus"], static_cast<int>(TravelStatus::Parked));
    EXPECT_EQ(is["islandChestOpened"], true);
    // The stock must have been paid, hence above 0, and must come back unchanged. With pay and
    // mark saved separately, a kill between them could lose the materials or offer the chest
    // twice.
    for (const char* material : {"wood", "plastic", "metal"}) {
        EXPECT_GT(was[material].get<double>(), 0.0) << material;
        EXPECT_EQ(is[material], was[material]) << material;
    }
    EXPECT_NE(std::find(is["activePanels"].begin(), is["activePanels"].end(), "IslandUI"),
              is["activePanels"].end())
        << is["activePanels"];

    // The click is meant to fail. The exit code 2 together with the message shows that the script
    // stopped for want of the button and not for some other reason.
    const ProcessResult third =
        runCommand(game + write("again.txt", "wait 1\nclick chestButton\n"));
    EXPECT_EQ(third.exitCode, 2) << third.output;
    EXPECT_NE(third.output.find("no active button 'chestButton'"), std::string::npos)
        << third.output;
}

// A finger on the sea each frame, on the first material afloat (where a player sweeping
// would catch it), else on open water; released at the end. Returns the frames on which
// something was afloat.
int chaseMaterials(GameApp& app, int frames) {
    auto& input = app.engine().input();
    const auto* camera = app.engine().mainCamera();
    int afloat = 0;
    // Declared outside the loop, so the finger keeps its last place: with nothing afloat it
    // presses again where it last aimed, and at this point if nothing has floated by yet.
    glm::vec2 at(270.0f, 480.0f);
    for (int frame = 0; frame < frames; ++frame) {
        if (SceneObject* material = app.engine().findWithTag("FloatObject")) {
            ++afloat;
            const auto* collider = material->getBehaviour<raft::engine::Collider>();
            // Aims at the centre of the collider where there is one, since that is what a touch
            // has to hit; the object's own position may lie off it.
            at = glm::vec2(camera->worldToScreenPoint(
                collider != nullptr ? collider->worldCenter() : material->transform().position()));
        }
        input.press(at);
        app.frame();
    }
    // The release needs a frame of its own to be handled, and that frame is not part of the count
    // returned. A call with frames = 1 therefore runs two frames.
    input.release(at);
    app.frame();
    return afloat;
}

// Adds up the icons over the pools of all three materials. More than 0 means that a catch has been
// made whose icons have not reached the counters yet.
std::size_t iconsInFlight(GameApp& app) {
    std::size_t flying = 0;
    const auto* icons = raft::game::CollectionSystem::instance(app.engine());
    for (const auto* pool :
         {&icons->collectMgr_Wood, &icons->collectMgr_Plastic, &icons->collectMgr_Metal}) {
        for (const auto* manager : *pool) {
            flying += manager->iconsInFlight();
        }
    }
    return flying;
}

// Killed at an island, or while one sails in, right after a catch whose icons are still on
// their way: the catch was credited in its frame, and the game comes back with exactly that
// stock and a sea as empty as the stay's. The materials a new game opens with used to float
// by again at every start, and a finger on the sea caught up to three catches the stay never
// had.
TEST_F(IslandRestartTest, AGameKilledAtAnIslandComesBackWithExactlyTheStockItHad) {
    struct Case {
        const char* name;
        const char* progress;
        TravelStatus status;
    };
    for (const Case c : {Case{"parked", "0.995", TravelStatus::Parked},
                         Case{"sailing in", "0.88", TravelStatus::ArrivingIsland}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir / "save");
        // The copy's target is cleared too, so that files from the case before cannot mix with
        // this one's.
        std::filesystem::remove_all(dir / "killed");
        double credited[3] = {};
        {
            auto app = start();
            raft::test::runScriptText(*app, std::string("set boatLevel 1\nset catchLevel 30\n"
                                                        "set islandProgress ") +
                                                c.progress + "\nframes 1\n");
            // Catch until the voyage stands where the case wants it and a catch is on its way
            // to the counters.
            const auto* voyage = TravelController::instance(app->engine());
            // Stops at the first moment when both conditions hold, because the kill has to fall
            // between a catch and the landing of its icons. Each try takes two frames, so the
            // limit is 2400 frames, or 40 seconds; the assertions below tell a lucky stop from a
            // loop that ran out.
            for (int tries = 0; tries < 60 * 20; ++tries) {
                chaseMaterials(*app, 1);
                if (voyage->currentTravelStatus == c.status && iconsInFlight(*app) > 0) {
                    break;
                }
            }
            ASSERT_EQ(voyage->currentTravelStatus, c.status);
            ASSERT_GT(iconsInFlight(*app), 0u);
            // Read while the icons are still flying, so these numbers already contain the catch.
            // That the sum is above 0 keeps the comparisons after the restart from passing as 0
            // against 0.
            credited[0] = DataController::wood;
            credited[1] = DataController::plastic;
            credited[2] = DataController::metal;
            ASSERT_GT(credited[0] + credited[1] + credited[2], 0.0);
            // The save as a kill leaves it: what the last frame committed, and no exit.
            std::filesystem::copy(dir / "save", dir / "killed",
                                  std::filesystem::copy_options::recursive);
        }
        // The closing scope has shut the first game down, which may write to its save once more.
        // That directory is thrown away and the copy taken in mid-flight put in its place.
        std::filesystem::remove_all(dir / "save");
        std::filesystem::rename(dir / "killed", dir / "save");

        auto app = start();
        EXPECT_EQ(TravelController::instance(app->engine())->currentTravelStatus, c.status);
        EXPECT_EQ(DataController::wood, credited[0]);
        EXPECT_EQ(DataController::plastic, credited[1]);
        EXPECT_EQ(DataController::metal, credited[2]);
        // Twenty seconds of sweeping the sea. In the second case the island has time to finish its
        // way in, and the sea has to stay empty through that as well.
        EXPECT_EQ(chaseMaterials(*app, 60 * 20), 0) << "nothing afloat at the stay";
        // The same comparison again after the sweep: icons cut off by the kill must not be
        // credited a second time, and no new catch may have been added.
        EXPECT_EQ(DataController::wood, credited[0]);
        EXPECT_EQ(DataController::plastic, credited[1]);
        EXPECT_EQ(DataController::metal, credited[2]);
    }
}

// --- the camera, the follow and the water on their own --------------------------------

struct CameraTest : ::testing::Test {
    // The order of these members matters, as they are built from top to bottom: the device first,
    // then the guard that makes it current, then the engine. They are destroyed in reverse, so the
    // engine goes while its device is still current.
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
        // The same view stands in both places, so it makes no difference which entry the raft's
        // level picks.
        controller->islandCameraPositions = {&island, &island};
        controller->cameraMoveSpeed = 4.0f;
        controller->cameraRotateSpeed = 20.0f;
        controller->normalSize = 5.0f;
        controller->islandSize = 8.0f;
        controller->sizeChangeSpeed = 2.0f;
        // A tick of no length lets the behaviours see the fields set above without any time
        // passing, so the tests can count their seconds from 0.
        engine.tick(0.0f);
    }
    // Steps a binary fraction long, so the sums below are exact.
    void run(float seconds, float step = 0.125f) {
        // The small margin keeps rounding in the sum from adding a step. With the default of
        // 0.125, run(1.375) makes 11 ticks and run(2.0) makes 16.
        for (float t = 0.0f; t < seconds - 1e-4f; t += step) {
            engine.tick(step);
        }
    }
};

TEST_F(CameraTest, GlideTurnAndZoomEndExactlyOnTheView) {
    run(1.0f);
    EXPECT_EQ(lens->orthographicSize, 5.0f) << "idle until the first island";
    controller->MoveToIslandCamera();
    // Eleven steps of 0.25 bring the size from 5 to 7.75, and the twelfth ends on 8 exactly. The
    // view lies 10 units away, since 6 and 8 are the sides of a right triangle, which takes 2.5 s
    // at a steady 4 a second; the position is therefore checked only after 3.5 s in all.
    run(1.375f);
    EXPECT_LT(lens->orthographicSize, 8.0f);
    run(0.125f);
    EXPECT_EQ(lens->orthographicSize, 8.0f) << "5 to 8 at 2 a second takes 1.5 s";
    run(2.0f);
    EXPECT_EQ(lens->orthographicSize, 8.0f);
    EXPECT_EQ(cameraObject->transform().position(), glm::vec3(6.0f, 8.0f, 0.0f));
    // The way back has the same length, so the zoom is done after 1.5 s and the position is
    // checked after 3.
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
    auto& lerp = follower.addBehaviour<raft::game::CameraLerp>();
    auto& target = scene.createObject("Target");
    target.transform().setPosition({10.0f, 0.0f, 0.0f});
    lerp.startupDelay = 2.0f;
    lerp.moveSpeed = 2.0f;
    lerp.rotateSpeed = 2.0f;
    lerp.stoppingDistance = 0.05f;
    engine.tick(0.0f);
    ASSERT_EQ(raft::game::CameraLerp::getInstance(engine), &lerp);
    lerp.setTarget(&target);

    // Sixteen steps add up to the delay of 2 exactly, and up to its last moment the follower may
    // not move. Nothing of the delay is then left to eat into the next tick.
    run(2.0f);
    EXPECT_EQ(follower.transform().position(), glm::vec3(0.0f));
    // The share covered per tick is moveSpeed times the tick's length, here 2 * 0.1 = 0.2. That
    // gives 10 * 0.2 = 2, and in the next tick 2 + 8 * 0.2 = 3.6.
    engine.tick(0.1f);
    EXPECT_NEAR(follower.transform().position().x, 2.0f, 1e-5f) << "a fifth of the way";
    engine.tick(0.1f);
    EXPECT_NEAR(follower.transform().position().x, 3.6f, 1e-5f) << "a fifth of what is left";
    // From here a step covers a quarter of the rest, so the remaining 6.4 shrinks to three
    // quarters each time and falls below the stopping distance of 0.05 after 17 of the 40 steps.
    // The follower then jumps onto the target and lets go of it.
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
    // The rows build on each other. At 9 the carrier has not come far enough; at 10.5 the water
    // moves by one step of 10, not by 10.5. Going back or sideways moves nothing. The leap to 200
    // still gives a single step, to 20, and 205 gives none, because the way is measured from where
    // the carrier stood at the last step and the missed distance is not made up.
    for (const Step s : {Step{{0, 0, 9}, 0}, Step{{0, 0, 10.5f}, 10}, Step{{0, 0, -30}, 10},
                         Step{{50, 0, -30}, 10}, Step{{0, 0, 200}, 20}, Step{{0, 0, 205}, 20}}) {
        carrier.transform().setPosition(s.carrier);
        engine.tick(0.016f);
        EXPECT_EQ(water.transform().position().z, s.waterZ) << s.carrier.z;
    }
}

}  // namespace
