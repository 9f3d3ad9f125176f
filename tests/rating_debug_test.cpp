/*
 * Plays the rating prompt and the debug panel through a running game, then checks the link filter
 * on its own. Apart from the panel's build test and the link test, a test starts a GameApp, writes
 * the levels it needs, steps frames and clicks buttons by name through a script line, then reads
 * back what changed. The levels, resources and the answer flag are static fields of
 * DataController, so they belong to the process and not to one game: a test sets them after the
 * game has started. Links end up in a recording opener, whose list shows what would have left the
 * game.
 */
#include <gtest/gtest.h>

#include "game_fixture.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/game_app.hpp"
#include "engine/engine.hpp"
#include "engine/label.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"
#include "game/screens/bare_bone_test_controller.hpp"
#include "game/screens/ui_controller_debug.hpp"
#include "game/screens/ui_controller_in_game.hpp"
#include "game/services/rating_controller.hpp"
#include "game/sharks/shark_spawn_controller.hpp"
#include "game/state/data_controller.hpp"
#include "game/voyage/travel_controller.hpp"
#include "kits/desktop_link_opener.hpp"
#include "log_capture.hpp"
#include "scenes/scenes.hpp"
#include "scratch_dir.hpp"

using raft::app::GameApp;
using raft::device::Culture;
using raft::device::SaveStore;
using raft::game::DataController;
using raft::game::RatingController;
using raft::game::UIController_Debug;
using raft::kits::RecordingLinkOpener;

namespace {

// Turns a limit in seconds into a number of frames, which holds as long as one app frame stands
// for a sixtieth of a second.
constexpr int framesPerSecond = 60;

// Takes over the store and the kits and returns with the main scene loaded and two more frames
// run, so a caller can look up controllers straight away. The culture is named here so that the
// machine's own settings play no part.
std::unique_ptr<GameApp> startGame(std::unique_ptr<SaveStore> store, raft::kits::KitSet kits = {}) {
    auto app =
        std::make_unique<GameApp>(std::move(store), *Culture::named("en-US"), 11, std::move(kits));
    raft::test::runUntilMainScene(*app);
    app->frames(2);
    return app;
}

// Casts by reference, so it throws std::bad_cast when the game was started with another kind of
// opener; the test with the refusing opener makes its own cast for that reason.
RecordingLinkOpener& links(GameApp& app) {
    return dynamic_cast<RecordingLinkOpener&>(*app.kits().links);
}

// False both for a hidden prompt and for a scene without the controller, so it can be asked while
// another scene is loaded.
bool promptShown(GameApp& app) {
    const RatingController* rating = RatingController::find(app.engine());
    return rating != nullptr && rating->UI->activeSelf();
}

// Runs until the prompt shows, for at most `seconds`; whether it did.
bool promptWithin(GameApp& app, float seconds) {
    // The frame runs before the look, so a prompt opening on the last frame still counts. 5.1
    // seconds are 306 frames and 16 seconds are 960.
    for (int frame = 0; frame < static_cast<int>(seconds * framesPerSecond); ++frame) {
        app.frame();
        if (promptShown(app)) {
            return true;
        }
    }
    return false;
}

void setLevels(int boat, int catchNet) {
    DataController::boatLevel = boat;
    DataController::catchLevel = catchNet;
}

// Googletest builds a new fixture for each test, so no test inherits a running game from the one
// before.
struct RatingTest : ::testing::Test {
    std::unique_ptr<GameApp> app = startGame(SaveStore::openInMemory());
};

TEST_F(RatingTest, OpensWithinAPeriodOnceTheLevelsAddUpToMoreThanThree) {
    struct Case {
        int boat;
        int catchNet;
        bool opens;
    };
    // The sum decides, not either level alone: 3 + 0 and 2 + 1 stay at 3 and shut, while 0 + 4
    // opens with no boat level at all.
    for (const Case c : {Case{0, 0, false}, Case{2, 1, false}, Case{3, 0, false}, Case{0, 3, false},
                         Case{3, 1, true}, Case{2, 2, true}, Case{0, 4, true}}) {
        // Shuts what the previous case opened and puts the timer back to zero, so that no case
        // starts with an open prompt or a partly run period.
        RatingController::instance(app->engine())->Close();
        RatingController::instance(app->engine())->checkDT = 0.0f;
        setLevels(c.boat, c.catchNet);
        // A sum of 3 stays quiet over several periods; one more level is seen at the next.
        EXPECT_EQ(promptWithin(*app, c.opens ? 5.1f : 16.0f), c.opens)
            << c.boat << " + " << c.catchNet;
    }
    // The last case, 0 + 4, leaves the prompt open and unanswered, and that alone must not set the
    // flag.
    EXPECT_FALSE(DataController::reviewRequested) << "opening is not answering";
}

TEST_F(RatingTest, ClosingWithoutAnAnswerLetsTheNextCheckReopenIt) {
    setLevels(2, 2);
    ASSERT_TRUE(promptWithin(*app, 5.1f));
    // Checks go on while it shows without opening it twice.
    EXPECT_TRUE(promptWithin(*app, 6.0f));
    // Close hides the prompt without recording an answer. The flag staying false is what allows
    // the check to open it again.
    RatingController::instance(app->engine())->Close();
    ASSERT_FALSE(promptShown(*app));
    EXPECT_TRUE(promptWithin(*app, 5.1f));
    EXPECT_FALSE(DataController::reviewRequested);
    EXPECT_TRUE(links(*app).opened.empty());
}

// A link opener that refuses everything, as the desktop's does when it has no opener.
struct RefusingLinkOpener : raft::kits::LinkOpener {
    // Tells a refused attempt from one that was not made, since both leave nothing opened.
    int calls = 0;
    bool open(std::string_view) override {
        ++calls;
        return false;
    }
};

TEST(RatingLinkTest, YesCountsAsAnAnswerEvenWhenTheStorePageCannotOpen) {
    raft::kits::KitSet kits;
    // The opener has to be in the kit before the game starts, because startGame moves the whole
    // kit into the app.
    kits.links = std::make_unique<RefusingLinkOpener>();
    auto app = startGame(SaveStore::openInMemory(), std::move(kits));
    setLevels(1, 3);
    ASSERT_TRUE(promptWithin(*app, 5.1f));
    raft::test::runScriptText(*app, "click ratingYesButton\n");
    // Exactly one call: the refusal is not followed by another try, and the answer below is
    // recorded although open returned false.
    EXPECT_EQ(dynamic_cast<RefusingLinkOpener&>(*app->kits().links).calls, 1);
    EXPECT_TRUE(DataController::reviewRequested);
    EXPECT_FALSE(promptShown(*app));
}

// A restart needs a save that outlives the game, so this fixture works in a scratch directory
// instead of in memory.
struct RatingAnswerTest : ScratchDirTest {
    RatingAnswerTest() : ScratchDirTest("rating-answer") {}
};

TEST_F(RatingAnswerTest, EitherAnswerIsFinalAlsoAfterARestart) {
    struct Case {
        const char* button;
        const char* storeAppId;
        std::vector<std::string> opened;
    };
    const std::vector<Case> cases = {
        {"ratingYesButton", "com.example.raft", {"market://details?id=com.example.raft"}},
        // No id configured: the link goes out as it is rather than not at all.
        {"ratingYesButton", "", {"market://details?id="}},
        {"ratingNoButton", "com.example.raft", {}},
        // What a shell or a link would read as more than an id is not sent at all.
        {"ratingYesButton", "x$(id)`id`;|&y", {"market://details?id="}},
        {"ratingYesButton", "com.example.raft&id=other", {"market://details?id="}},
    };
    int run = 0;
    for (const Case& c : cases) {
        // A save of its own for each case, named 0, 1, 2 and so on; with a shared one the first
        // answer would keep the prompt shut in the cases after it.
        const auto save = dir / std::to_string(run++);
        {
            // The braces end this game before the same save is opened again below, so two games do
            // not hold it at once.
            raft::kits::KitSet kits;
            kits.settings.storeAppId = c.storeAppId;
            auto app = startGame(SaveStore::open(save), std::move(kits));
            setLevels(2, 2);
            ASSERT_TRUE(promptWithin(*app, 5.1f)) << c.button;
            raft::test::runScriptText(*app, std::string("click ") + c.button + "\n");
            EXPECT_FALSE(promptShown(*app)) << c.button;
            EXPECT_TRUE(DataController::reviewRequested) << c.button;
            // 11 seconds are 660 frames, enough for two periods of up to 5.1 seconds, and the
            // levels still add up to 4.
            EXPECT_FALSE(promptWithin(*app, 11.0f)) << c.button;
            // Compares the whole list, so a link sent twice fails just as a wrong one does.
            EXPECT_EQ(links(*app).opened, c.opened) << c.button;
        }
        auto again = startGame(SaveStore::open(save));
        // 2 + 2 is still enough to open the prompt, so its silence below comes from the answer and
        // not from the levels.
        EXPECT_EQ(DataController::boatLevel + DataController::catchLevel, 4);
        EXPECT_TRUE(RatingController::instance(again->engine())->reviewRquestedCache) << c.button;
        EXPECT_FALSE(promptWithin(*again, 11.0f)) << c.button;
        EXPECT_TRUE(links(*again).opened.empty()) << c.button;
    }
}

// --- the debug panel ------------------------------------------------------------------

struct DebugTest : ::testing::Test {
    std::unique_ptr<GameApp> app = startGame(SaveStore::openInMemory());
    // Borrowed from the running scene, not owned. It is declared after app because members are
    // initialised in that order and this one reads app.
    UIController_Debug* debug = UIController_Debug::instance(app->engine());

    void openDrawer() {
        // A player build hides the panel; its buttons are driven all the same.
        debug->UI->setActive(true);
        // The button toggles, so clicking it with the drawer already out would fold it away.
        if (!debug->drawer->activeSelf()) {
            raft::test::runScriptText(*app, "click debugToggleButton\n");
        }
        ASSERT_TRUE(debug->drawer->activeSelf());
    }
    // Unfolds the drawer first, so a test can name a button without knowing whether an earlier
    // click left the drawer open.
    void click(const std::string& name) {
        openDrawer();
        raft::test::runScriptText(*app, "click " + name + "\n");
    }
};

TEST(DebugPanelBuildTest, ThePanelShowsExactlyInADevelopmentBuild) {
    for (const bool debugBuild : {true, false}) {
        // A bare engine with a scene built by hand lets both settings be tried in one binary; a
        // whole game takes the setting it was built with.
        raft::engine::Engine engine;
        raft::engine::SceneObject* panel = nullptr;
        engine.registerScene("Debug", [&](raft::engine::Scene& scene) {
            panel = &scene.createObject("DebugUI");
            auto& debug =
                scene.createObject("UIController_Debug").addBehaviour<UIController_Debug>();
            // Both fields are set while the scene is being built, before the first tick, at which
            // the behaviour shows or hides its panel.
            debug.UI = panel;
            debug.debugBuild = debugBuild;
        });
        engine.loadScene("Debug");
        engine.tick(1.0f / 60.0f);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->activeSelf(), debugBuild);
    }
}

TEST_F(DebugTest, TheDevTabFoldsTheDrawerOutAndAway) {
    ASSERT_NE(debug, nullptr);
    // Has to come before openDrawer, which turns the panel on whatever the build.
    EXPECT_EQ(debug->UI->activeSelf(), DataController::isDebugBuild);
    EXPECT_FALSE(debug->drawer->activeSelf()) << "the game starts with the drawer folded";
    openDrawer();
    raft::test::runScriptText(*app, "click adTestOpenButton\n");
    EXPECT_TRUE(debug->drawer->activeSelf());
    EXPECT_TRUE(debug->testScreen->activeSelf());
    raft::test::runScriptText(*app, "click debugToggleButton\n");
    EXPECT_FALSE(debug->drawer->activeSelf());
    EXPECT_FALSE(debug->testScreen->activeSelf()) << "folding the drawer folds its test screen";
}

TEST_F(DebugTest, AddResourceAddsTenThenTimesTenOnlyInADevelopmentBuild) {
    struct Case {
        double start;
        bool debugBuild;
        double expected;
    };
    // Ten is added first and the sum is then multiplied: (0 + 10) * 10 = 100 and (5 + 10) * 10 =
    // 150. Outside a development build the 5 stays 5.
    for (const Case c : {Case{0.0, true, 100.0}, Case{5.0, true, 150.0}, Case{5.0, false, 5.0}}) {
        DataController::wood = c.start;
        DataController::plastic = c.start;
        DataController::metal = c.start;
        debug->debugBuild = c.debugBuild;
        debug->AddResource();
        EXPECT_DOUBLE_EQ(DataController::wood, c.expected) << c.start << " " << c.debugBuild;
        EXPECT_DOUBLE_EQ(DataController::plastic, c.expected) << c.start << " " << c.debugBuild;
        EXPECT_DOUBLE_EQ(DataController::metal, c.expected) << c.start << " " << c.debugBuild;
    }
    // Puts the flag back to the real build's value after the last case set it to false, so that
    // the click below is judged by the build the test runs in.
    debug->debugBuild = DataController::isDebugBuild;
    DataController::wood = 5.0;
    click("debugAddResourceButton");
    EXPECT_DOUBLE_EQ(DataController::wood, DataController::isDebugBuild ? 150.0 : 5.0);
}

// Past the bow the crew fights with the bow all the same; the button stops there, so it
// never writes a level the save's check would take back.
TEST_F(DebugTest, TheWeaponButtonStopsAtTheBow) {
    DataController::weaponLevel = 2;
    LogCapture log;
    // From level 2 the first click reaches 3 and the next two leave it there.
    for (const int expected : {3, 3, 3}) {
        click("debugWeaponButton");
        EXPECT_EQ(DataController::weaponLevel, expected);
    }
    EXPECT_EQ(log.warnings("weaponLevel"), 0) << log.text();
    app->frames(10);
    const auto* hud = raft::game::UIController_InGame::instance(app->engine());
    EXPECT_TRUE(hud->weaponIcon->sceneObject().activeSelf());
    EXPECT_EQ(hud->weaponIcon->spriteName, "Bow_Color");
}

TEST_F(DebugTest, TheSharkButtonSendsAnAttackerOnTheNextFrame) {
    auto* spawner = raft::game::SharkSpawnController::instance(app->engine());
    ASSERT_EQ(app->engine().findWithTag("AttackShark"), nullptr);
    click("debugSharkButton");
    // The flag is already taken back when the click returns, so one click stands for one shark and
    // not for one per frame.
    EXPECT_FALSE(spawner->debugSpawnAttackShark);
    EXPECT_NE(app->engine().findWithTag("AttackShark"), nullptr);
}

TEST_F(DebugTest, TheIslandButtonCallsTheIslandUpOnceTheRaftCanSail) {
    auto* voyage = raft::game::TravelController::instance(app->engine());
    using raft::game::TravelStatus;
    struct Case {
        int boatLevel;
        bool called;
    };
    // The cases share one game. The first leaves its call pending at level 0, and the second
    // raises the level to 1, where the flag is cleared and the island approaches.
    for (const Case c : {Case{0, false}, Case{1, true}}) {
        DataController::boatLevel = c.boatLevel;
        click("debugIslandButton");
        app->frames(1);
        // On the first raft there is no voyage: the call waits for one.
        EXPECT_EQ(voyage->debugArrivingIsland, !c.called) << c.boatLevel;
        EXPECT_EQ(voyage->currentTravelStatus,
                  c.called ? TravelStatus::ArrivingIsland : TravelStatus::Sailing)
            << c.boatLevel;
    }
}

TEST_F(DebugTest, ResetGoesStraightToLoadingAndKeepsTheRatingAnswer) {
    // Everything written here differs from a fresh game, so the checks after the reset can tell
    // what was cleared from what was kept.
    DataController::reviewRequested = true;
    DataController::wood = 500.0;
    setLevels(3, 2);
    DataController::weaponLevel = 4;
    click("debugResetButton");
    // Read before any further frame is run: the loading scene is already the active one when the
    // click returns.
    EXPECT_EQ(app->engine().activeScene()->name(), raft::scenes::loadingSceneName);
    raft::test::runUntilMainScene(*app);
    app->frames(2);
    ASSERT_EQ(app->engine().activeScene()->name(), raft::scenes::mainSceneName);
    EXPECT_DOUBLE_EQ(DataController::wood, 0.0);
    EXPECT_EQ(DataController::boatLevel + DataController::catchLevel + DataController::weaponLevel,
              0);
    EXPECT_TRUE(DataController::reviewRequested);
    EXPECT_TRUE(RatingController::instance(app->engine())->reviewRquestedCache);
}

TEST_F(DebugTest, TheAdTestScreenOnlyWritesItsResult) {
    click("adTestOpenButton");
    const auto* test = raft::game::BareBoneTestController::instance(app->engine());
    ASSERT_NE(test, nullptr);
    // The label is read after each click, so a button that left the previous text standing would
    // fail.
    for (const auto& [button, result] : std::vector<std::pair<const char*, const char*>>{
             {"adTestShowButton", "showing RV"},
             {"adTestContinueButton", "RV finish"},
             {"adTestNotificationButton", "notification sent"}}) {
        raft::test::runScriptText(*app, std::string("click ") + button + "\n");
        EXPECT_EQ(test->resultLabel->text, result);
    }
}

// --- links ----------------------------------------------------------------------------

TEST(LinkOpenerTest, OnlyStoreAndWebLinksLeaveTheGame) {
    struct Case {
        const char* url;
        bool allowed;
    };
    // The scheme is matched without regard to case and needs its colon: \"market:\" passes with
    // nothing behind it, \"marke\" does not. Blanks, line breaks and raw bytes beyond ASCII are
    // refused anywhere in the link, while the same no-break space written as %C2%A0 passes.
    const std::vector<Case> cases = {
        {"market://details?id=com.example.raft", true},
        {"market://details?id=", true},
        {"https://example.com/raft", true},
        {"HTTPS://example.com/raft", true},
        {"http://example.com/raft", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--x", false},
        {"market:", true},
        {"marke", false},
        {"https://example.com/\xC2\xA0x", false},        // a no-break space
        {"https://example.com/\xE2\x80\xAEtxt", false},  // a right-to-left override
        {"https://example.com/%C2%A0", true},
    };
    // The argument picks the kind: false gives the opener that just logs, true the one that
    // reaches the desktop.
    auto headless = raft::kits::makeLinkOpener(false);
    ASSERT_NE(dynamic_cast<raft::kits::LoggingLinkOpener*>(headless.get()), nullptr);
    auto desktop = raft::kits::makeLinkOpener(true);
    ASSERT_NE(dynamic_cast<raft::kits::DesktopLinkOpener*>(desktop.get()), nullptr);
    for (const Case& c : cases) {
        EXPECT_EQ(raft::kits::isAllowedLink(c.url), c.allowed) << c.url;
        LogCapture log;
        EXPECT_EQ(headless->open(c.url), c.allowed) << c.url;
        // Headless, an allowed link is one info line and nothing else; a refused one is a
        // warning line in either kind of run, and the desktop is never reached for it.
        EXPECT_EQ(log.count("info", c.url), c.allowed ? 1 : 0) << c.url;
        // The desktop opener is tried with refused links alone, so running the tests does not
        // start a browser.
        if (!c.allowed) {
            EXPECT_FALSE(desktop->open(c.url)) << c.url;
            // Two warnings, one from each opener, since both were handed the same refused link.
            EXPECT_EQ(log.warnings("link not opened"), 2) << c.url;
        }
        // The total leaves no room for a further line of another level: one for an allowed link,
        // two for a refused one.
        EXPECT_EQ(log.lines().size(), c.allowed ? 1u : 2u) << c.url;
    }
}

}  // namespace
