#include <gtest/gtest.h>

#include "game_fixture.hpp"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/game_app.hpp"
#include "engine/engine.hpp"
#include "engine/label.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "game/gathering/counting_display.hpp"
#include "game/offline/offline_controller.hpp"
#include "game/raft/ui_controller_upgrade.hpp"
#include "game/screens/ui_controller_in_game.hpp"
#include "game/state/data_controller.hpp"
#include "game/state/panel_stack.hpp"
#include "game/voyage/travel_controller.hpp"
#include "game/voyage/ui_controller_island.hpp"

using raft::app::GameApp;
using raft::game::DataController;
using raft::game::OfflineController;
using raft::game::TravelStatus;

namespace {

struct OfflineTest : ::testing::Test {
    GameApp app{raft::device::SaveStore::openInMemory(), *raft::device::Culture::named("en-US"), 23,
                raft::test::kitsWithAdUnits()};
    // Owned by the scene. It is looked up only once the main scene runs, after the game has been
    // built.
    OfflineController* offline = nullptr;

    OfflineTest() {
        raft::test::runUntilMainScene(app);
        app.frames(2);
        offline = OfflineController::instance(app.engine());
    }

    bool panelOpen() const { return offline->offlineUI->activeSelf(); }
    // Leaves the game for a while and comes back to it. The stamp is taken at the moment
    // of leaving, not up to one refresh before, so the time away is exact.
    void away(double seconds) {
        // Has to come before the focus is lost and the clock moves, because the time away is
        // measured from this stamp.
        DataController::updateLastPlayedTimeStamp();
        app.engine().setFocus(false);
        app.frames(1);
        app.device().clock().advance(raft::device::Clock::spanOf(seconds));
        app.engine().setFocus(true);
        // One frame with the focus back, so that the tests look at the game after it has handled
        // the return.
        app.frames(1);
    }
    // The pay before the random factor. At 20 a minute and a bonus of 1, four hours give 14400 ×
    // 20 / 60 / 5 = 960, and ten hours give the same because of the cap.
    double base(double seconds) const {
        return std::min(seconds, 14400.0) * (DataController::passiveIncomePerMin / 60.0) *
               static_cast<double>(DataController::GetCatchBonus()) / 5.0;
    }
};

TEST_F(OfflineTest, ANewGameShowsNoPanel) {
    // Stops here when the controller was not found, as the lines below use the pointer.
    ASSERT_NE(offline, nullptr);
    EXPECT_TRUE(offline->initialised);
    EXPECT_FALSE(panelOpen());
}

TEST_F(OfflineTest, PaysForAtLeastAMinuteAndAtMostFourHours) {
    struct Case {
        double seconds;
        bool panel;
        const char* label;
    };
    // 59 and 60 seconds stand on either side of the shortest absence paid. The long rows go past
    // the cap, where label and pay part ways.
    const std::vector<Case> cases = {
        {59.0, false, nullptr},
        {60.0, true, "1min 0sec"},
        {4 * 3600.0, true, "4hr 0min 0sec"},
        // The pay stops at four hours; the label tells the whole time.
        {10 * 3600.0, true, "10hr 0min 0sec"},
        {400 * 86400.0, true, "400days 0min 0sec"},
    };
    for (const Case& c : cases) {
        // Taken before the absence, so a payment made when the panel opens, on top of the one at
        // closing, would show up in the sum.
        const double wood = DataController::wood;
        away(c.seconds);
        EXPECT_EQ(panelOpen(), c.panel) << c.seconds;
        if (!c.panel) {
            // Without a panel there is no label to compare, and the row's label is null.
            continue;
        }
        EXPECT_EQ(offline->offlineTimeLabel->text, c.label);
        // Three separate draws from 0.7 to 1.3 of the same base.
        const double b = base(c.seconds);
        const std::vector<double> amounts = {offline->offlineWood, offline->offlinePlastic,
                                             offline->offlineMetal};
        for (const double amount : amounts) {
            EXPECT_GE(amount, b * 0.7 - 1e-9) << c.seconds;
            EXPECT_LE(amount, b * 1.3 + 1e-9) << c.seconds;
        }
        // Equal amounts would mean that one draw had been used for several resources.
        EXPECT_NE(amounts[0], amounts[1]);
        EXPECT_NE(amounts[1], amounts[2]);
        EXPECT_FALSE(raft::game::UIController_InGame::instance(app.engine())->UI->activeSelf())
            << "the panel replaces the other screens";

        // The counters roll up to what closing credits.
        app.frames(90);
        EXPECT_EQ(offline->woodEarntLabel->targetValue, offline->offlineWood);
        offline->closeOfflineUIOnClick();
        EXPECT_FALSE(panelOpen());
        EXPECT_DOUBLE_EQ(DataController::wood, wood + amounts[0]);
        EXPECT_TRUE(raft::game::UIController_InGame::instance(app.engine())->UI->activeSelf());
    }
}

TEST_F(OfflineTest, TheTripleIsOfferedOncePerStart) {
    away(3600.0);
    ASSERT_TRUE(panelOpen());
    const double wood = offline->offlineWood;
    ASSERT_TRUE(offline->RV_Button->activeSelf());
    raft::test::adReady(app);
    // The click only starts the advertisement. The amounts change once it has been watched to the
    // end.
    offline->RV_OnClick();
    EXPECT_EQ(offline->offlineWood, wood) << "only once the advertisement has run";
    raft::test::watchAdToTheEnd(app);
    EXPECT_EQ(offline->offlineWood, wood * 3.0);
    // The counter's target has to be tripled along with the amount, or the panel would show less
    // than closing it credits.
    EXPECT_EQ(offline->woodEarntLabel->targetValue, wood * 3.0);
    EXPECT_FALSE(offline->RV_Button->activeSelf());
    const double before = DataController::wood;
    offline->closeOfflineUIOnClick();
    // Closing credits the tripled amount once, with nothing added for the plain one.
    EXPECT_DOUBLE_EQ(DataController::wood, before + wood * 3.0);

    away(3600.0);
    ASSERT_TRUE(panelOpen());
    // The panel still opens and pays for the second absence; only the button stays away.
    EXPECT_FALSE(offline->RV_Button->activeSelf()) << "not offered again until the next start";
}

TEST_F(OfflineTest, BadClocksAndStampsPayNothingWrong) {
    struct Case {
        const char* name;
        std::string stamp;  // empty: as the game wrote it
        double secondsAway;
        bool panel;
    };
    // The first row keeps the stamp the game wrote and turns the clock back, so the time away is
    // negative. The last one is a date the culture can read, but it lies ahead of the clock, which
    // comes to the same.
    const std::vector<Case> cases = {
        {"clock set back a day", "", -86400.0, false},
        {"stamp that does not parse", "not a date", 7200.0, false},
        {"stamp far in the future", "12/24/9999 11:00:00 PM", 7200.0, false},
    };
    for (const Case& c : cases) {
        app.engine().setFocus(false);
        app.frames(1);
        if (!c.stamp.empty()) {
            // Set while the game is out of focus, when the refresh leaves the stamp alone. Set
            // earlier, it would be overwritten before the return reads it.
            DataController::lastPlayedTimeStamp = c.stamp;
        }
        app.device().clock().advance(raft::device::Clock::spanOf(c.secondsAway));
        app.engine().setFocus(true);
        app.frames(1);
        EXPECT_EQ(panelOpen(), c.panel) << c.name;
        // The refresh writes a sound stamp again within its interval.
        app.frames(150);
        EXPECT_TRUE(DataController::lastPlayedMoment().has_value()) << c.name;
        // 150 frames are 2.5 s of play, which is also the greatest age allowed below.
        const auto sinceStamp = app.device().clock().now() - *DataController::lastPlayedMoment();
        EXPECT_LT(std::chrono::duration<double>(sinceStamp).count(), 2.5) << c.name;
    }
}

// Each way the same hours could be paid twice: after a collection, a short absence is paid
// as the short absence it is, and a clock set back and forward again pays nothing.
TEST_F(OfflineTest, NoTimeAwayIsPaidTwice) {
    using raft::device::Clock;
    struct Case {
        const char* name;
        // Each case plays its second absence by hand and not through away(), which would write a
        // fresh stamp and so hide one left too old after the collection.
        std::function<void()> again;
        double paidSeconds;  // what the second absence pays for; 0: no panel
    };
    const std::vector<Case> cases = {
        {"a minute away straight after collecting",
         [&] {
             app.engine().setFocus(false);
             app.frames(1);
             app.device().clock().advance(Clock::spanOf(61.0));
             app.engine().setFocus(true);
             app.frames(1);
         },
         61.0},
        {"the clock set back four hours, then forward again",
         [&] {
             app.device().clock().advance(Clock::spanOf(-14400.0));
             // Five seconds of play with the clock four hours back. A refresh that simply wrote
             // the current time would lower the stamp, and the jump forward would then look like
             // four unpaid hours.
             app.frames(60 * 5);  // refreshes that must not lower the stamp
             app.engine().setFocus(false);
             app.frames(1);
             app.device().clock().advance(Clock::spanOf(14400.0));
             app.engine().setFocus(true);
             app.frames(1);
         },
         0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        away(14400.0);
        ASSERT_TRUE(panelOpen());
        // Collects the first four hours. From here on they must not be paid again.
        offline->closeOfflineUIOnClick();
        c.again();
        EXPECT_EQ(panelOpen(), c.paidSeconds > 0.0);
        if (panelOpen()) {
            // Twice the base is well above the highest draw of 1.3 and leaves room for a few
            // seconds of play. Four hours paid again would be worth at least 0.7 × 14400 = 10080
            // seconds, against the 122 allowed here.
            EXPECT_LE(offline->offlineWood, base(c.paidSeconds) * 2.0);
            offline->closeOfflineUIOnClick();
        }
    }
}

// The game stands still while it is not in front: the voyage does not sail on while the
// same minutes are counted as time away.
TEST_F(OfflineTest, TheGameStandsStillWhileItIsNotInFront) {
    DataController::boatLevel = 1;
    DataController::islandProgress = 0.1f;
    app.frames(60);
    const float sailing = DataController::islandProgress;
    EXPECT_GT(sailing, 0.1f);
    app.engine().setFocus(false);
    // Seventy seconds of frames without focus, longer than the shortest absence that is paid.
    app.frames(60 * 70);
    // Compared exactly: not even one frame's progress may be added.
    EXPECT_EQ(DataController::islandProgress.get(), sailing);
    app.engine().setFocus(true);
    app.frames(60);
    // The voyage goes on by itself once the focus is back.
    EXPECT_GT(DataController::islandProgress.get(), sailing);
}

TEST_F(OfflineTest, TheStampStandsStillWhileAwayAndWhileThePanelIsOpen) {
    away(600.0);
    ASSERT_TRUE(panelOpen());
    // A copy of the text, so a stamp rewritten later is seen as a difference.
    const auto stamp = DataController::lastPlayedTimeStamp.get();
    app.frames(60 * 5);
    EXPECT_EQ(DataController::lastPlayedTimeStamp.get(), stamp);
    // A second absence while the panel is open pays nothing more.
    const double wood = offline->offlineWood;
    away(3600.0);
    // Ten minutes pay at most 1.3 × 600 = 780 seconds' worth and an hour at least 0.7 × 3600 =
    // 2520, so a new calculation could not give the same amount by chance.
    EXPECT_EQ(offline->offlineWood, wood);
}

TEST_F(OfflineTest, ClosingReopensTheScreenOfTheVoyage) {
    auto* voyage = raft::game::TravelController::instance(app.engine());
    auto* island = raft::game::UIController_Island::instance(app.engine());
    auto* upgrades = raft::game::UIController_Upgrade::instance(app.engine());
    struct Case {
        TravelStatus status;
        bool islandPanel;
        bool upgradePanel;
    };
    // While sailing the upgrade panel comes back, when parked the island's, and during the arrival
    // neither.
    for (const Case c :
         {Case{TravelStatus::Sailing, false, true}, Case{TravelStatus::Parked, true, false},
          Case{TravelStatus::ArrivingIsland, false, false}}) {
        away(120.0);
        ASSERT_TRUE(panelOpen());
        // Set with the offline panel already open, because the status at closing decides which
        // screen follows.
        voyage->currentTravelStatus = c.status;
        offline->closeOfflineUIOnClick();
        EXPECT_EQ(island->UI->activeSelf(), c.islandPanel) << static_cast<int>(c.status);
        EXPECT_EQ(upgrades->upgradePanelUI->activeSelf(), c.upgradePanel);
        // Puts the voyage back to sailing, so the next case does not begin its absence in this
        // one's state.
        voyage->currentTravelStatus = TravelStatus::Sailing;
    }
}

// An island that arrives while the offline panel is up waits under it: only one panel is
// ever open, and closing the offline one opens the island's.
TEST_F(OfflineTest, AnIslandArrivingUnderTheOfflinePanelOpensWhenItCloses) {
    auto* voyage = raft::game::TravelController::instance(app.engine());
    auto* island = raft::game::UIController_Island::instance(app.engine());
    away(600.0);
    ASSERT_TRUE(panelOpen());
    // Called directly, in place of sailing the whole way to an island.
    voyage->ArrivedIsland();
    EXPECT_TRUE(panelOpen());
    EXPECT_FALSE(island->UI->activeSelf());
    offline->closeOfflineUIOnClick();
    EXPECT_TRUE(island->UI->activeSelf());
}

// The raft sails on under the offline panel: the island it reaches waits beneath it, and
// the panel stack, which every part asks, has only the offline panel up until it closes.
TEST_F(OfflineTest, AnIslandReachedUnderTheOfflinePanelWaitsBeneathIt) {
    using raft::game::Panel;
    auto* voyage = raft::game::TravelController::instance(app.engine());
    auto* island = raft::game::UIController_Island::instance(app.engine());
    const auto& panels = raft::game::PanelStack::current();
    DataController::boatLevel = 1;
    away(600.0);
    ASSERT_TRUE(panelOpen());
    EXPECT_EQ(panels.top(), Panel::Offline);

    DataController::islandProgress = voyage->arrivingIslandProgressLv012 - 0.001f;
    for (int frame = 0; frame < 60 * 40 && voyage->currentTravelStatus != TravelStatus::Parked;
         ++frame) {
        app.frame();
    }
    ASSERT_EQ(voyage->currentTravelStatus, TravelStatus::Parked);
    EXPECT_FALSE(island->UI->activeSelf());
    EXPECT_EQ(panels.panels(), std::vector<Panel>{Panel::Offline});

    offline->closeOfflineUIOnClick();
    EXPECT_TRUE(island->UI->activeSelf());
    EXPECT_EQ(panels.panels(), std::vector<Panel>{Panel::Island});
}

TEST_F(OfflineTest, AScriptComesBackTwoHoursLater) {
    const double wood = DataController::wood;
    raft::test::runScriptText(app,
                              "focus lost\n"
                              "clock +7200\n"
                              "focus gained\n"
                              "wait 2\n");
    ASSERT_TRUE(panelOpen());
    // Only the first eight characters, "2hr 0min", are compared. The stamp can be a little older
    // than the moment of leaving, so the seconds may differ.
    EXPECT_EQ(offline->offlineTimeLabel->text.substr(0, 8), "2hr 0min");
    // The target and not the text on show, as the counter may still be rolling up.
    const double shown = offline->woodEarntLabel->targetValue;
    EXPECT_GT(shown, 0.0);
    raft::test::runScriptText(app, "click offlineCloseButton\nwait 0.5\n");
    EXPECT_FALSE(panelOpen());
    EXPECT_DOUBLE_EQ(DataController::wood, wood + shown);
}

// A save from before the instant was kept beside the text, two hours old: the start-up
// sequence opens the panel.
TEST(OfflineStart, AStartAfterTimeAwayOpensThePanel) {
    // The store is filled before the game exists, since the start-up sequence reads the stamp from
    // it. Later it is moved into the game, which owns it from then on.
    auto store = raft::device::SaveStore::openInMemory();
    const auto culture = *raft::device::Culture::named("en-US");
    auto& saved = store->protectedValues();
    saved.setBool("hasSaveGame", true);
    saved.setDouble("offlineEarningPerMin", 20.0);
    saved.setText("lastPlayedTimeStamp",
                  culture.formatDateTime(raft::device::Clock::systemNow() - std::chrono::hours(2)));
    GameApp app{std::move(store), culture, 5};
    raft::test::runUntilMainScene(app);
    app.frames(2);
    auto* offline = OfflineController::instance(app.engine());
    ASSERT_NE(offline, nullptr);
    EXPECT_TRUE(offline->offlineUI->activeSelf());
    EXPECT_EQ(offline->offlineTimeLabel->text.substr(0, 8), "2hr 0min");
}

TEST_F(OfflineTest, FocusBeforeStartUpIsIgnored) {
    // A second controller, created late, whose start-up is still unfinished after a single frame.
    auto& late = app.engine().activeScene()->createObject("LateOffline");
    auto& controller = late.addBehaviour<OfflineController>();
    app.frames(1);
    app.device().clock().advance(raft::device::Clock::spanOf(7200.0));
    // Called on the late controller itself, so the one already running does not react to the two
    // hours.
    controller.onFocusChanged(true);
    // Still false: the early call must not pass for the processing that start-up has yet to do.
    EXPECT_FALSE(controller.loadProcessed);
    late.destroy();
    app.frames(1);
}

}  // namespace
