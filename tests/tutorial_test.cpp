#include <gtest/gtest.h>

#include "game_fixture.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_app.hpp"
#include "app/script.hpp"
#include "app/state_dump.hpp"
#include "engine/button.hpp"
#include "engine/canvas.hpp"
#include "engine/label.hpp"
#include "engine/sprite.hpp"
#include "engine/widget.hpp"
#include "game/crew/human_controller.hpp"
#include "game/raft/ui_controller_upgrade.hpp"
#include "game/screens/tutorial_controller.hpp"
#include "game/state/data_controller.hpp"
#include "scratch_dir.hpp"

using raft::app::GameApp;
using raft::game::DataController;
using raft::game::TutorialController;
using Hint = TutorialController::Hint;

namespace {

// The part at the head of the health list (the mast of every raft from the third on) at
// 30, the rest whole.
const std::string damagedMast =
    "30,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100";

// A game whose save lives in a directory, so it can be quit and started again on it.
struct TutorialTest : ScratchDirTest {
    std::unique_ptr<GameApp> app;

    TutorialTest() : ScratchDirTest("raft-hints") {}

    void start(bool hints = true) {
        app.reset();  // the save is given up before it is opened again
        app = std::make_unique<GameApp>(raft::device::SaveStore::open(dir),
                                        *raft::device::Culture::named("en-US"), 7);
        app->hints().on = hints;
        raft::test::runUntilMainScene(*app);
        app->frames(12);
    }
    void TearDown() override {
        app.reset();
        ScratchDirTest::TearDown();
    }

    std::optional<Hint> showing() { return TutorialController::instance(app->engine())->showing(); }
    std::vector<std::string> panels() {
        const auto dump = nlohmann::json::parse(raft::app::dumpState(*app));
        return dump["activePanels"].get<std::vector<std::string>>();
    }
    bool panelOpen(const std::string& name) {
        const auto open = panels();
        return std::find(open.begin(), open.end(), name) != open.end();
    }
    void script(const std::string& text) { raft::test::runScriptText(*app, text); }
    // Where the tapping hand's fingertip is, in screen pixels.
    glm::vec2 fingertip(const raft::engine::Widget& hand) {
        const auto* canvas = hand.canvas();
        const raft::engine::Rect r = hand.rect();
        const glm::vec2 tip = r.min + r.size() * hand.pivot;
        return tip * glm::vec2(app->engine().screenSize()) / canvas->size;
    }
};

}  // namespace

TEST_F(TutorialTest, EachHintShowsOnceAndIsRememberedAcrossARestart) {
    start();
    EXPECT_EQ(showing(), Hint::Sweep) << "a fresh game opens on the sweep";
    EXPECT_TRUE(panelOpen("SweepHint"));

    // Not learnt yet: a new start shows it again.
    start();
    EXPECT_EQ(showing(), Hint::Sweep);
    script("hold-object FloatObject 4\nframes 12\n");
    EXPECT_EQ(DataController::tutorialShown.get(), "1");
    EXPECT_NE(showing(), Hint::Sweep);

    // The first upgrade the stock covers, the raft's. The hand lies over its button, which
    // still takes a tap under the fingertip.
    auto* upgrades = raft::game::UIController_Upgrade::instance(app->engine());
    DataController::wood = 40.0;
    DataController::plastic = 25.0;
    DataController::metal = 10.0;
    app->frames(12);
    ASSERT_EQ(showing(), Hint::Upgrade);
    auto* tc = TutorialController::instance(app->engine());
    EXPECT_EQ(app->engine().uiEvents().buttonAt(fingertip(*tc->upgradeHand)),
              upgrades->boatUpgradeButton->getBehaviour<raft::engine::Button>());
    DataController::metal = 9.0;
    app->frames(12);
    EXPECT_FALSE(showing()) << "nothing to buy, nothing to point at";

    DataController::metal = 10.0;
    start();
    EXPECT_EQ(showing(), Hint::Upgrade) << "the sweep is not shown again, the upgrade is";
    script("click boatUpgradeButton\nframes 12\n");
    EXPECT_EQ(DataController::boatLevel.get(), 1);
    EXPECT_EQ(DataController::tutorialShown.get(), "1,2");
    EXPECT_FALSE(showing());

    // The first damaged part, once the crew could go and mend it, counts as seen after a
    // while on screen even untapped.
    // It comes once the level-up show of the raft just bought has swapped the rafts about.
    script("set boatLevel 2\nset raftItemsHealth " + damagedMast + "\n");
    for (int frame = 0; frame < 600 && showing() != Hint::Repair; ++frame) {
        app->frame();
    }
    ASSERT_EQ(showing(), Hint::Repair);
    EXPECT_TRUE(panelOpen("RepairHint"));
    const float shownFor = TutorialController::instance(app->engine())->repairShownSeconds;
    app->frames(static_cast<std::uint64_t>((shownFor - 1.0f) * 60.0f));
    EXPECT_EQ(showing(), Hint::Repair);
    app->frames(120);
    EXPECT_EQ(DataController::tutorialShown.get(), "1,2,3");
    EXPECT_EQ(DataController::latestTutorialFinishedID.get(), 3);
    EXPECT_FALSE(showing());

    // All three learnt: the part is still damaged, the stock covers the net, and a new start
    // shows nothing.
    DataController::wood = DataController::plastic = DataController::metal = 1000.0;
    start();
    app->frames(120);
    EXPECT_FALSE(showing());
    for (const char* hint : {"SweepHint", "UpgradeHint", "RepairHint"}) {
        EXPECT_FALSE(panelOpen(hint)) << hint;
    }
    EXPECT_EQ(DataController::tutorialShown.get(), "1,2,3");
}

TEST_F(TutorialTest, TheHandSweepsTheSeaUntilTheFirstCatchAndIsThenGoneForGood) {
    start();
    ASSERT_EQ(showing(), Hint::Sweep);
    auto* tc = TutorialController::instance(app->engine());
    // It moves: over one stroke the fingertip travels most of the way down the lane, over
    // the sea between the counters and the upgrade panel, and never takes a press.
    float lowest = 1e9f;
    float highest = -1e9f;
    for (int frame = 0; frame < 150; ++frame) {
        app->frame();
        if (!tc->sweepHand->sceneObject().activeInHierarchy()) {
            continue;
        }
        const glm::vec2 tip = fingertip(*tc->sweepHand);
        lowest = std::min(lowest, tip.y);
        highest = std::max(highest, tip.y);
        EXPECT_EQ(app->engine().uiEvents().buttonAt(tip), nullptr) << frame;
    }
    EXPECT_GT(highest - lowest, 200.0f);
    EXPECT_GT(lowest, 234.0f) << "above the upgrade cards";
    EXPECT_LT(highest, 780.0f) << "below the counters";

    // A finger on the sea: the player is sweeping, and the hand steps aside until it lifts.
    app->engine().input().press({270.0f, 280.0f});
    app->frames(12);
    EXPECT_FALSE(panelOpen("SweepHint"));
    EXPECT_EQ(showing(), Hint::Sweep);
    app->engine().input().release({270.0f, 280.0f});
    app->frames(12);
    EXPECT_TRUE(panelOpen("SweepHint")) << "nothing was caught: the hand comes back";

    // The first catch, and it never comes back, however long the sea stays empty-handed.
    script("hold-object FloatObject 4\n");
    EXPECT_FALSE(panelOpen("SweepHint"));
    for (int second = 0; second < 20; ++second) {
        app->frames(60);
        ASSERT_FALSE(panelOpen("SweepHint")) << second;
    }
}

TEST_F(TutorialTest, RepairHintWaitsOutTheAttackAndEndsWithTheRepair) {
    start();
    script("hold-object FloatObject 4\nset boatLevel 2\nset attackSharkSpawnDT 300\n");
    auto crewBusy = [this] {
        return raft::game::HumanController::instance(app->engine())->currentStatus !=
               raft::game::HumanStatus::Normal;
    };
    auto runUntil = [&](auto done, int seconds) {
        for (int frame = 0; frame < seconds * 60 && !done(); ++frame) {
            app->frame();
        }
        return done();
    };
    ASSERT_TRUE(runUntil(crewBusy, 40)) << "no attack came";
    // The parts burn while the shark bites, but a tap would not send anyone to mend them.
    int framesBusy = 0;
    for (; crewBusy() && framesBusy < 60 * 60; ++framesBusy) {
        app->frame();
        ASSERT_NE(showing(), Hint::Repair) << framesBusy;
    }
    ASSERT_FALSE(crewBusy()) << "the attack did not end";
    ASSERT_LT(DataController::GetRaftItemHealth(0), DataController::intactHealth);
    app->frames(12);
    ASSERT_EQ(showing(), Hint::Repair) << "the attack is over and the mast is damaged";
    EXPECT_FALSE(DataController::getTutorialShown(Hint::Repair));

    // A tap on the part with the stock to pay for it mends it, and the hint is learnt.
    DataController::wood = DataController::plastic = DataController::metal = 100000.0;
    script("tap-object Pole\nframes 12\n");
    EXPECT_TRUE(DataController::getTutorialShown(Hint::Repair));
    EXPECT_FALSE(panelOpen("RepairHint"));
}

TEST_F(TutorialTest, OffUnlessTurnedOnAndOffWritesNothing) {
    start(false);
    app->frames(120);
    EXPECT_FALSE(showing());
    EXPECT_FALSE(panelOpen("SweepHint"));
    script("hold-object FloatObject 4\n");
    EXPECT_EQ(DataController::tutorialShown.get(), "") << "a run without hints learns nothing";

    script("hints on\nframes 12\n");
    EXPECT_EQ(showing(), Hint::Sweep);
    script("hints off\nframes 12\n");
    EXPECT_FALSE(showing());
    EXPECT_FALSE(panelOpen("SweepHint"));
    EXPECT_EQ(DataController::tutorialShown.get(), "");
}
