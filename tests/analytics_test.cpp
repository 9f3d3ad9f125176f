/*
 * Checks what the game reports about its player, from the logger's calls down to the bytes in the
 * desktop's analytics file. The first tests put the event logger alone on an engine with a
 * recording kit. The next run the whole game and read the events that its purchases cause. The
 * rest work on the file writer: how it prints time, keeps to its size bound, recovers from bad
 * paths and cut writes, and shares one file between the social and attribution kits. Tests that
 * compare events clear the recorder first if startup has already left its own login event there.
 */
#include <gtest/gtest.h>

#include "game_fixture.hpp"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_app.hpp"
#include "device/device.hpp"
#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "game/services/attribution_controller.hpp"
#include "game/services/event_log_controller.hpp"
#include "game/state/data_controller.hpp"
#include "kits/desktop_attribution_kit.hpp"
#include "kits/desktop_social_kit.hpp"
#include "log_capture.hpp"
#include "scratch_dir.hpp"

namespace fs = std::filesystem;
using raft::app::GameApp;
using raft::device::DateTime;
using raft::engine::Engine;
using raft::engine::Scene;
using raft::game::DataController;
using raft::game::SocialEventLogController;
using raft::kits::AnalyticsFile;
using raft::kits::RecordingSocialKit;

namespace {

// "name key=value key=value", so that a table reads as the events it expects.
std::vector<std::string> described(const std::vector<RecordingSocialKit::Event>& events) {
    std::vector<std::string> lines;
    for (const auto& event : events) {
        std::string line = event.name;
        for (const auto& [key, value] : event.parameters) {
            // Parameters come out in the order the event holds them, without quoting or escaping,
            // so {"level", "7"} on "level_7" reads "level_7 level=7".
            line += " " + key + "=" + value;
        }
        lines.push_back(line);
    }
    return lines;
}

// A scene of nothing but the logger, on an engine whose only kit is a recording social one.
struct LoggerTest : ::testing::Test {
    // Members are built in this order and destroyed in reverse, so the capture is in place before
    // the engine exists and is still there when it goes.
    LogCapture log{spdlog::level::warn};
    RecordingSocialKit kit;  // outlives the engine
    Engine engine{1};
    SocialEventLogController* logger = nullptr;

    // Google Test builds a fixture without arguments, so plain LoggerTest cases get the kit; a
    // derived fixture passes false to leave the service out.
    explicit LoggerTest(bool withKit = true) {
        if (withKit) {
            // Provided before the scene loads, because the logger is created during the load and
            // its startup already needs the kit.
            engine.services().provide<raft::kits::SocialKit>(&kit);
        }
        engine.registerScene("Analytics", [](Scene& scene) {
            scene.createObject("EventLogController").addBehaviour<SocialEventLogController>();
        });
        engine.loadScene("Analytics");
        // One frame lets the logger's startup run, so a test body begins with "af_login" already
        // recorded.
        engine.tick(1.0f / 60.0f);
        logger = SocialEventLogController::instance(engine);
    }
};

TEST_F(LoggerTest, InitialisesTheKitAndOpensTheApp) {
    ASSERT_NE(logger, nullptr);
    EXPECT_TRUE(kit.initialised);
    EXPECT_EQ(described(kit.events), std::vector<std::string>{"af_login"});
    EXPECT_EQ(log.warnings(), 0) << log.text();
}

TEST_F(LoggerTest, EachOperationSendsItsEventsWithItsParametersInOrder) {
    using Events = std::vector<std::string>;
    // Each row names one logger call and the full list of events it must cause, so an extra,
    // missing or reordered event fails the row.
    struct Case {
        const char* name;
        std::function<void(SocialEventLogController&)> call;
        Events expected;
    };
    // A level-up makes two events, the second with the number in its name: 7 gives "level_7", and
    // -1 keeps its sign as "level_-1". An unlock does the same with its level text, "3" giving
    // "upgraded_3".
    const std::vector<Case> cases = {
        {"level up",
         [](auto& l) { l.logLevelUpEvent(7); },
         {"achievedLevel level=7", "level_7 level=7"}},
        {"level up, negative",
         [](auto& l) { l.logLevelUpEvent(-1); },
         {"achievedLevel level=-1", "level_-1 level=-1"}},
        {"unlock",
         [](auto& l) { l.logUnlockEvent("CatchNetLevel", "3"); },
         {"unlocked_unit type=CatchNetLevel level_desc=3",
          "upgraded_3 type=CatchNetLevel level_desc=3"}},
        {"ad click",
         [](auto& l) { l.logAdClick("RepairUI"); },
         {"af_ad_click af_currency=USD af_adrev_ad_type=RepairUI"}},
        {"ad view",
         [](auto& l) { l.logAdView("OfflineEarning"); },
         {"af_ad_view af_currency=USD af_adrev_ad_type=OfflineEarning"}},
        {"app open", [](auto& l) { l.logAppOpen(); }, {"af_login"}},
        {"shoot attempts",
         [](auto& l) { l.logShootAttempts("4", "120.5", "9"); },
         {"go_attempts player_level=4 cash_balance=120.5 arsenal=9"}},
        {"tutorial",
         [](auto& l) { l.logTutorial("2", "collect", "false", "31"); },
         {"ftue_flow ftue_step=2 ftue_step_name=collect ftue_complete=false ftue_duration=31"}},
        {"incent reward",
         [](auto& l) { l.logIncentReward("5", "1234.5", "OfflineEarning", "3"); },
         {"incent_reward player_level=5 arsenal=1234.5 video_location=OfflineEarning "
          "cash_multiplier=3"}},
        {"great result", [](auto& l) { l.logGreatResult("8"); }, {"great_result player_level=8"}},
        {"good result", [](auto& l) { l.logGoodResult("8"); }, {"good_result player_level=8"}},
        {"upgraded base",
         [](auto& l) { l.log_SocialStandard_UpgradedBase(); },
         {"fb_mobile_complete_registration"}},
        {"level 20", [](auto& l) { l.log_SocialStandard_Lv20(); }, {"fb_mobile_add_to_cart"}},
        {"level 15", [](auto& l) { l.log_SocialStandard_Lv15(); }, {"fb_mobile_add_to_wishlist"}},
        {"level 10", [](auto& l) { l.log_SocialStandard_Lv10(); }, {"fb_mobile_search"}},
        {"any event",
         [](auto& l) {
             // "b" is passed ahead of "a" on purpose: if the parameters were sorted by key
             // anywhere on the way, the line would read "custom a=1 b=2".
             l.logEvent("custom", {{"b", "2"}, {"a", "1"}});
         },
         {"custom b=2 a=1"}},
    };
    for (const Case& c : cases) {
        // The fixture's startup left "af_login" behind and each row leaves its own events, so
        // without this a row would be compared with earlier ones too.
        kit.events.clear();
        c.call(*logger);
        EXPECT_EQ(described(kit.events), c.expected) << c.name;
    }
}

TEST_F(LoggerTest, EveryFocusGainedIsAnActivationAndLosingFocusSendsNothing) {
    kit.events.clear();
    for (int i = 0; i < 10; ++i) {
        engine.setFocus(false);
        engine.tick(1.0f / 60.0f);
        // Checked between the loss and the gain: in round i there have been i gains so far, so the
        // count is 0 in the first round and 9 in the last.
        EXPECT_EQ(kit.events.size(), static_cast<std::size_t>(i)) << "after losing focus " << i;
        engine.setFocus(true);
        engine.tick(1.0f / 60.0f);
    }
    EXPECT_EQ(described(kit.events), std::vector<std::string>(10, "activatedApp"));
}

TEST_F(LoggerTest, AKitThatThrowsLosesThatEventAndTheNextGoesThrough) {
    kit.events.clear();
    kit.failNext = true;
    logger->logAppOpen();
    // The flag costs a single event, so it is set again for the second failure.
    kit.failNext = true;
    logger->logLevelUpEvent(2);  // the first of its two events fails
    logger->logAdView("RepairUI");
    // Four events were attempted: one app open, two for the level-up and one ad view. The app open
    // and "achievedLevel" are lost, which leaves the second half of the level-up and the ad view.
    EXPECT_EQ(described(kit.events),
              (std::vector<std::string>{"level_2 level=2",
                                        "af_ad_view af_currency=USD af_adrev_ad_type=RepairUI"}));
}

// The inherited recorder still exists but is not provided to the engine, so it can show that
// nothing reached it.
struct LoggerWithoutKitTest : LoggerTest {
    LoggerWithoutKitTest() : LoggerTest(false) {}
};

TEST_F(LoggerWithoutKitTest, ARunWithoutAKitSaysSoOnceAndPlaysOn) {
    // Stops the test here on null, because the next lines dereference the pointer.
    ASSERT_NE(logger, nullptr);
    logger->logLevelUpEvent(3);
    logger->logAppOpen();
    engine.setFocus(false);
    engine.setFocus(true);
    // The total and the count of the matching text are both 1, so startup, two log calls and a
    // focus change together caused that one warning and no other.
    EXPECT_EQ(log.warnings(), 1) << log.text();
    EXPECT_EQ(log.warnings("no social kit"), 1) << log.text();
    EXPECT_TRUE(kit.events.empty());
}

// The whole game, with its recording kits.
struct AnalyticsGameTest : ::testing::Test {
    // Static, so that the initialiser of app below can call it while the fixture is still being
    // built.
    static raft::kits::KitSet kitsWithToken() {
        raft::kits::KitSet kits;
        kits.settings.attributionAppToken = "q7x2m9k4p1z8";
        return kits;
    }
    GameApp app{raft::device::SaveStore::openInMemory(), *raft::device::Culture::named("en-US"), 11,
                kitsWithToken()};
    // Declared after app because it refers to a kit that app holds. The cast to a reference throws
    // std::bad_cast if the game was given some other kind of kit.
    RecordingSocialKit& social = dynamic_cast<RecordingSocialKit&>(*app.kits().social);

    AnalyticsGameTest() {
        raft::test::runUntilMainScene(app);
        app.frames(2);
    }
    void plenty() {
        // Far more than the upgrades in these tests cost, so a purchase that fails here does not
        // fail for want of materials.
        DataController::wood = 1e9;
        DataController::plastic = 1e9;
        DataController::metal = 1e9;
    }
};

TEST_F(AnalyticsGameTest, TheMainSceneOpensTheAppAndStartsAttributionOnce) {
    EXPECT_TRUE(social.initialised);
    EXPECT_EQ(described(social.events), std::vector<std::string>{"af_login"});
    auto& attribution = dynamic_cast<raft::kits::RecordingAttributionKit&>(*app.kits().attribution);
    // An assertion rather than an expectation, since starts[0] is read next and would be out of
    // range on an empty list.
    ASSERT_EQ(attribution.starts.size(), 1u);
    const raft::kits::AttributionConfig& config = attribution.starts[0];
    // The kit itself receives the token unchanged; the file tests further down check that it goes
    // no further than that.
    EXPECT_EQ(config.appToken, "q7x2m9k4p1z8");
    EXPECT_TRUE(config.production);
    EXPECT_TRUE(config.allowSuppressLogLevel);
    EXPECT_EQ(config.logLevel, "info");
    EXPECT_TRUE(config.sendInBackground);
    EXPECT_NE(app.engine().findByName(raft::game::AttributionController::kitObjectName), nullptr);
}

TEST_F(AnalyticsGameTest, PaidUpgradesThroughThePanelAreLevelUpAndUnlockEvents) {
    plenty();
    // Starting levels of 6 and 2 make the clicks reach 7 and 3, so the expected events show that
    // the new level is reported and not the one before the purchase.
    DataController::boatLevel = 6;
    DataController::catchLevel = 2;
    social.events.clear();
    raft::test::runScriptText(app, "click boatUpgradeButton\nclick catchUpgradeButton\n");
    EXPECT_EQ(DataController::boatLevel.get(), 7);
    EXPECT_EQ(DataController::catchLevel.get(), 3);
    EXPECT_EQ(described(social.events),
              (std::vector<std::string>{"achievedLevel level=7", "level_7 level=7",
                                        "unlocked_unit type=CatchNetLevel level_desc=3",
                                        "upgraded_3 type=CatchNetLevel level_desc=3"}));

    // Unaffordable: no purchase, no event.
    DataController::wood = 0.0;
    social.events.clear();
    // Only wood was taken away. Plastic and metal are still plentiful, so lacking one material is
    // enough to stop both purchases.
    raft::test::runScriptText(app, "click boatUpgradeButton\nclick catchUpgradeButton\n");
    EXPECT_TRUE(social.events.empty());

    // A failing kit costs the event, never the purchase.
    plenty();
    // The net upgrade sends two events. The first, "unlocked_unit", is lost, while the level still
    // goes from 3 to 4 and "upgraded_4" arrives.
    social.failNext = true;
    raft::test::runScriptText(app, "click catchUpgradeButton\n");
    EXPECT_EQ(DataController::catchLevel.get(), 4);
    EXPECT_EQ(described(social.events),
              std::vector<std::string>{"upgraded_4 type=CatchNetLevel level_desc=4"});
}

// --- the desktop's analytics file -------------------------------------------------------

DateTime at(std::chrono::sys_days day, std::chrono::microseconds time = {}) {
    // Adding days to microseconds gives microseconds, so the moment is built without rounding.
    return DateTime(day.time_since_epoch() + time);
}

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> readLines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    // getline drops the newline and also returns a last line that has none, so this cannot tell a
    // whole last line from a cut one. Tests that care about that compare readText instead.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(AnalyticsTime, IsIsoUtcToTheMillisecondOverTheClocksWholeRange) {
    using namespace std::chrono;
    struct Case {
        DateTime moment;
        const char* text;
    };
    // Sub-millisecond digits are cut off, never rounded up: 59.999999 seconds stays 59.999 and
    // does not spill into the next day. One microsecond before the epoch rounds down to .999 of
    // 1969, not toward zero. Years past 9999 take a plus sign, and negative ones a minus with at
    // least four digits.
    const std::vector<Case> cases = {
        {DateTime{}, "1970-01-01T00:00:00.000Z"},
        {at(sys_days{year{2024} / 2 / 29}, hours{23} + minutes{59} + microseconds{59'999'999}),
         "2024-02-29T23:59:59.999Z"},
        {DateTime{} - microseconds{1}, "1969-12-31T23:59:59.999Z"},
        {at(sys_days{year{10000} / 1 / 1}), "+10000-01-01T00:00:00.000Z"},
        {at(sys_days{year{-1} / 12 / 31}, hours{12}), "-0001-12-31T12:00:00.000Z"},
        {at(sys_days{year{0} / 3 / 1}), "0000-03-01T00:00:00.000Z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AnalyticsFile::isoTime(c.moment), c.text);
    }
    // At both ends of the clock's range the year has six digits and a sign, so only the shape is
    // checked there.
    const std::regex iso(R"([+-]\d{6}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    EXPECT_TRUE(std::regex_match(AnalyticsFile::isoTime(DateTime::max()), iso));
    EXPECT_TRUE(std::regex_match(AnalyticsFile::isoTime(DateTime::min()), iso));
}

struct AnalyticsFileTest : ScratchDirTest {
    raft::device::Device device{raft::device::SaveStore::openInMemory(),
                                *raft::device::Culture::named("en-US")};
    raft::device::CurrentDevice current{device};
    // Captures from info up, not only warnings, because the message about a file being written
    // again is logged at info.
    LogCapture log{spdlog::level::info};

    AnalyticsFileTest() : ScratchDirTest("analytics") {}
    fs::path file() const { return dir / AnalyticsFile::fileName; }
    fs::path previous() const { return dir / AnalyticsFile::previousFileName; }
};

TEST_F(AnalyticsFileTest, EachEventIsOneLineWithItsParametersInOrderAndNoToken) {
    using namespace std::chrono;
    // With the clock pinned, each line carries the same known time and whole lines can be compared
    // as text.
    device.clock().pin(
        at(sys_days{year{2025} / 6 / 1}, hours{9} + minutes{30} + milliseconds{125}));
    // Both kits write through this one object, so their lines land in a single file in the order
    // of the calls.
    auto shared = std::make_shared<AnalyticsFile>(dir, true);
    auto social = raft::kits::makeDesktopSocialKit(shared);
    auto attribution = raft::kits::makeDesktopAttributionKit(shared);

    social->logAppEvent("unlocked_unit", std::nullopt,
                        {{"type", "CatchNetLevel"}, {"level_desc", "3"}});
    social->logAppEvent("af_login", std::nullopt, {});
    // The key holds quotes and a newline, which must be escaped or the event would spread over two
    // lines; the value is a byte that is not valid UTF-8. The 2.5 appears as "valueToSum", a field
    // that is left out when the argument is nullopt.
    social->logAppEvent("quoted", 2.5, {{"say \"hi\"\n", "\xff"}});
    raft::kits::AttributionConfig config;
    config.appToken = "q7x2m9k4p1z8";
    config.sendInBackground = true;
    attribution->start(config);
    attribution->start(config);  // once a run

    EXPECT_EQ(
        readLines(file()),
        (std::vector<std::string>{
            R"({"time":"2025-06-01T09:30:00.125Z","event":"unlocked_unit","parameters":{"type":"CatchNetLevel","level_desc":"3"}})",
            R"({"time":"2025-06-01T09:30:00.125Z","event":"af_login","parameters":{}})",
            // Not UTF-8: replaced, not thrown on.
            R"({"time":"2025-06-01T09:30:00.125Z","event":"quoted","valueToSum":2.5,"parameters":{"say \"hi\"\n":")"
            "\xef\xbf\xbd\"}}",
            R"({"time":"2025-06-01T09:30:00.125Z","event":"attribution_start","parameters":{"environment":"production","logLevel":"info","allowSuppressLogLevel":true,"sendInBackground":true,"appTokenGiven":true}})"}));
    // The start event says only that a token was given, as "appTokenGiven"; the token's own text
    // must not occur anywhere in the file.
    EXPECT_EQ(readText(file()).find("q7x2m9k4p1z8"), std::string::npos);
    // Masking with perms::all leaves just the read, write and execute bits, so this asks for
    // exactly 0600: the owner and nobody else.
    EXPECT_EQ(fs::status(file()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(log.warnings(), 0) << log.text();
}

TEST_F(AnalyticsFileTest, AFullFileMovesAsideBeforeTheBoundAndReplacesTheOlderOne) {
    constexpr std::uintmax_t bound = 1000;
    AnalyticsFile writer(dir, true, bound);
    // A line takes about 75 bytes, so 60 of them come to roughly 4,500. That is more than two
    // files of 1,000 can hold, so the older file has to be replaced along the way.
    for (int n = 0; n < 60; ++n) {
        ASSERT_TRUE(writer.record("step", {{"n", std::to_string(n)}})) << n;
        // Checked after each record, so going over the bound for even one line fails, not just a
        // wrong size at the end.
        ASSERT_LE(fs::file_size(file()), bound) << n;
    }
    EXPECT_LE(fs::file_size(previous()), bound);
    // Oldest first, the two files hold the latest events, one after another, every line whole.
    std::vector<std::string> lines = readLines(previous());
    for (const std::string& line : readLines(file())) {
        lines.push_back(line);
    }
    ASSERT_FALSE(lines.empty());
    const int first =
        std::stoi(nlohmann::json::parse(lines.front())["parameters"]["n"].get<std::string>());
    // Event 0 was in the first file, so a first number above 0 means that file is gone.
    EXPECT_GT(first, 0) << "the older file was replaced";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Parsed without exceptions, so a broken line fails the assertion and is printed.
        const auto json = nlohmann::json::parse(lines[i], nullptr, false);
        ASSERT_FALSE(json.is_discarded()) << lines[i];
        EXPECT_EQ(json["parameters"]["n"], std::to_string(first + static_cast<int>(i)));
    }
    // With the unbroken numbering checked above, this proves the last line is event 59: if the
    // first is 39, there must be 21 lines.
    EXPECT_EQ(first + static_cast<int>(lines.size()), 60);
    // Exactly the current and the previous file: rotation leaves no third one behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(AnalyticsFileTest, SwitchedOffNothingIsWritten) {
    raft::kits::KitSettings settings;
    settings.analytics = false;
    auto social = raft::kits::makeDesktopSocialKit(dir, settings);
    social->initialise();
    social->logAppEvent("af_login", std::nullopt, {{"a", "b"}});
    auto shared = std::make_shared<AnalyticsFile>(dir, false);
    raft::kits::makeDesktopAttributionKit(shared)->start({});
    // Not even an empty file may be created, whether the switch comes through the kit settings or
    // straight to the writer.
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(AnalyticsFileTest, AnUnwritableFileIsLoggedOnceAndRetriedUntilItWorks) {
    // The spoil step puts an obstacle at the path before the writer exists, and the mend step
    // removes it while the same writer lives on. The text in "said" must appear in the one
    // warning.
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::function<void()> mend;
        const char* said;
        bool rootWritesAnyway;
    };
    const std::vector<Case> cases = {
        {"a directory in its place", [&] { fs::create_directory(file()); },
         [&] { fs::remove(file()); }, "Is a directory", false},
        {"a read-only directory",
         [&] { fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec); },
         [&] { fs::permissions(dir, fs::perms::owner_all); }, "Permission denied", true},
        // Not followed: a link could lead anywhere among the player's files.
        {"a link in its place", [&] { fs::create_symlink("/dev/full", file()); },
         [&] { fs::remove(file()); }, "is a symbolic link", false},
        // Refused without blocking: a pipe would hold the game once its buffer filled.
        {"a pipe in its place", [&] { ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0); },
         [&] { fs::remove(file()); }, "is not a regular file", false},
    };
    for (const Case& c : cases) {
        if (c.rootWritesAnyway && ::geteuid() == 0) {
            continue;  // root writes through the permissions; the other cases cover the path
        }
        log.clear();
        c.spoil();
        AnalyticsFile writer(dir, true);
        // Five failures in a row must add up to one warning, or a lasting fault would fill the log
        // with a message for each event.
        for (int i = 0; i < 5; ++i) {
            EXPECT_FALSE(writer.append(R"({"event":"lost"})")) << c.name;
        }
        EXPECT_EQ(log.warnings(), 1) << c.name << ": " << log.text();
        EXPECT_EQ(log.warnings(c.said), 1) << c.name << ": " << log.text();
        c.mend();
        // The writer that failed is used again without being rebuilt, so it has to try the path
        // afresh on each append.
        EXPECT_TRUE(writer.append(R"({"event":"kept"})")) << c.name;
        EXPECT_TRUE(writer.append(R"({"event":"kept"})")) << c.name;
        // Only the two later lines are there: events lost during the fault are not held back and
        // written afterwards.
        EXPECT_EQ(readLines(file()), std::vector<std::string>(2, R"({"event":"kept"})")) << c.name;
        // Two appends succeeded but the recovery is reported once.
        EXPECT_EQ(log.count("info", "written again"), 1) << c.name << ": " << log.text();
        // Leaves the path free for the next row, which puts its own obstacle there.
        fs::remove(file());
    }
}

// A link in the file's place is never written through: what it points at keeps every byte.
TEST_F(AnalyticsFileTest, ALinkToAnotherFileLeavesThatFileAlone) {
    const fs::path other = dir / "notes.txt";
    // The text ends without a newline, so a writer that followed the link would show up twice
    // over: by adding its event and by cutting off the unfinished last line. The temporary stream
    // closes at the end of this statement, so the bytes are on file before the link is made.
    std::ofstream(other, std::ios::binary) << "line one\npart of a line";
    fs::create_symlink(other, file());
    AnalyticsFile writer(dir, true);
    EXPECT_FALSE(writer.append(R"({"event":"lost"})"));
    EXPECT_EQ(readText(other), "line one\npart of a line");
    EXPECT_EQ(log.warnings("is a symbolic link"), 1) << log.text();
}

// Moved away while the game runs (by hand, or by a tool that rotates logs): the events go
// on into a new file at the path, not into the one that was moved.
TEST_F(AnalyticsFileTest, AFileRenamedFromOutsideIsReplacedAtItsPath) {
    AnalyticsFile writer(dir, true);
    ASSERT_TRUE(writer.append(R"({"event":"one"})"));
    const fs::path moved = dir / "moved.jsonl";
    fs::rename(file(), moved);
    // On POSIX an open descriptor follows a file through a rename, so a writer that kept one
    // without checking the path would put this line into moved.jsonl.
    ASSERT_TRUE(writer.append(R"({"event":"two"})"));
    EXPECT_EQ(readLines(moved), std::vector<std::string>{R"({"event":"one"})"});
    EXPECT_EQ(readLines(file()), std::vector<std::string>{R"({"event":"two"})"});
}

// A file-size limit stops a write part of the way, as a disk that fills up mid-line does.
TEST_F(AnalyticsFileTest, AWriteCutShortLeavesOnlyWholeLines) {
    AnalyticsFile writer(dir, true);
    ASSERT_TRUE(writer.append(R"({"event":"one"})"));
    const std::string before = readText(file());
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    // The first line is 16 bytes with its newline, so the limit is 21 and 5 bytes of the next line
    // fit. Only the soft limit is lowered; keeping the hard one lets the process raise it again
    // without privileges.
    const rlimit tight{before.size() + 5, limit.rlim_max};
    // By default, writing past the limit raises this signal and ends the process. Ignored, the
    // write comes back short or with an error that the writer can handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    // The result is kept and checked only after the limit and the handler are restored, since both
    // apply to the whole process and would affect any other file it writes.
    const bool written = writer.append(R"({"event":"two, too long for what is left"})");
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    // The 5 bytes that did get in were taken out again, so the next append starts on a fresh line.
    EXPECT_EQ(readText(file()), before);
    // The rejected line is 42 characters and a newline, hence 43.
    EXPECT_EQ(log.warnings("only 5 of the 43 bytes"), 1) << log.text();
    EXPECT_TRUE(writer.append(R"({"event":"three"})"));
    EXPECT_EQ(readLines(file()),
              (std::vector<std::string>{R"({"event":"one"})", R"({"event":"three"})"}));
}

TEST_F(AnalyticsFileTest, APartLineLeftByAnEarlierRunIsCutOff) {
    struct Case {
        std::string left;
        std::string kept;
    };
    // Everything after the last newline is dropped. With no newline at all the file is emptied,
    // and a file that ends in one is left as it is. In the long row the last newline lies 9,001
    // bytes from the end, so looking only at a short tail would miss it.
    const std::vector<Case> cases = {
        {"{\"event\":\"one\"}\n{\"ev", "{\"event\":\"one\"}\n"},
        {"{\"ev", ""},
        {std::string(10000, 'x') + "\n" + std::string(9000, 'y'), std::string(10000, 'x') + "\n"},
        {"{\"event\":\"one\"}\n", "{\"event\":\"one\"}\n"},
    };
    for (const Case& c : cases) {
        std::ofstream(file(), std::ios::binary | std::ios::trunc) << c.left;
        log.clear();
        AnalyticsFile writer(dir, true);
        ASSERT_TRUE(writer.append(R"({"event":"next"})"));
        EXPECT_EQ(readText(file()), c.kept + "{\"event\":\"next\"}\n");
        // A warning is due only when something was cut: the first row goes from 20 bytes to 16 and
        // warns once, while the last keeps its size and stays silent.
        EXPECT_EQ(log.warnings("part of a line"), c.kept.size() == c.left.size() ? 0 : 1);
    }
}

// A player's purchase, as a QA script drives it, in the file that the desktop writes.
struct AnalyticsScriptTest : ScratchDirTest {
    AnalyticsScriptTest() : ScratchDirTest("analytics-script") {}
};

TEST_F(AnalyticsScriptTest, ThePurchaseIsInTheAnalyticsFile) {
    raft::kits::KitSet kits;
    kits.settings.attributionAppToken = "q7x2m9k4p1z8";
    // The writer is made here and given to both kits, so the game's login, attribution start and
    // purchase events share one file.
    auto shared = std::make_shared<AnalyticsFile>(dir, kits.settings.analytics);
    kits.social = raft::kits::makeDesktopSocialKit(shared);
    kits.attribution = raft::kits::makeDesktopAttributionKit(shared);
    {
        // The game lives in this inner scope, so it has shut down before the file is read. Its
        // save data goes into the same scratch directory.
        GameApp app{raft::device::SaveStore::open(dir), *raft::device::Culture::named("en-US"), 3,
                    std::move(kits)};
        raft::test::runUntilMainScene(app);
        raft::test::runScriptText(
            app, "set wood 1000\nset plastic 1000\nset metal 1000\nclick boatUpgradeButton\n");
    }

    std::vector<std::string> events;
    std::vector<nlohmann::ordered_json> parameters;
    const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    for (const std::string& line : readLines(dir / AnalyticsFile::fileName)) {
        // The ordered form keeps keys as they stand in the file, so the dumps below compare with
        // its text. A line that does not parse gives a discarded value, which fails the is_object
        // check.
        const auto json = nlohmann::ordered_json::parse(line, nullptr, false);
        ASSERT_TRUE(json.is_object()) << line;
        EXPECT_TRUE(std::regex_match(json["time"].get<std::string>(), iso)) << line;
        events.push_back(json["event"]);
        parameters.push_back(json["parameters"]);
    }
    // Startup comes first, login before attribution, then the pair of events from the one
    // purchase, which takes the boat to level 1.
    EXPECT_EQ(events, (std::vector<std::string>{"af_login", "attribution_start", "achievedLevel",
                                                "level_1"}));
    ASSERT_EQ(parameters.size(), 4u);
    // The level is written as a JSON string, "1" in quotes, and not as a number.
    EXPECT_EQ(parameters[2].dump(), R"({"level":"1"})");
    EXPECT_EQ(parameters[3].dump(), R"({"level":"1"})");
    EXPECT_EQ(readText(dir / AnalyticsFile::fileName).find("q7x2m9k4p1z8"), std::string::npos);
}

}  // namespace
