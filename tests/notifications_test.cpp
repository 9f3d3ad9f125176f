/*
 * Follows the call-back notifications from the game's controller to the commands that put them on
 * a desktop. The first tests run the whole game with a kit that records, and check when the
 * schedule is refreshed, what it holds and when it is handed over. The desktop tests drive the kit
 * alone through schedule, leaving, returning and poll, with a fake process runner that notes each
 * command line. A last test reads the schedule back from a dump. Clocks are pinned to one moment
 * wherever a fire date is compared, so dates can be matched exactly.
 */
#include <gtest/gtest.h>

#include "game_fixture.hpp"
#include "log_capture.hpp"
#include "scratch_dir.hpp"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_app.hpp"
#include "device/clock.hpp"
#include "engine/engine.hpp"
#include "game/services/notification_controller.hpp"
#include "kits/desktop_notification_kit.hpp"
#include "kits/notification_kit.hpp"

using raft::app::GameApp;
using raft::device::Clock;
using raft::device::DateTime;
using raft::game::NotificationController;
using raft::kits::DesktopNotificationKit;
using raft::kits::DesktopSession;
using raft::kits::LocalNotification;
using raft::kits::RecordingNotificationKit;
using raft::kits::RepeatInterval;
using std::chrono::hours;
using std::chrono::seconds;

namespace {

// 2030-01-02T03:04:05Z
const DateTime moment{seconds(1893553445)};

// --- the controller in the whole game ------------------------------------------------------

struct NotificationsTest : ::testing::Test {
    // No kits are passed in, and the game then comes with the recording one that kit() casts to.
    GameApp app{raft::device::SaveStore::openInMemory(), *raft::device::Culture::named("en-US"),
                31};

    // Frames do not move a pinned clock, only advance() does. Without the pin, fire dates would
    // depend on when the test runs.
    NotificationsTest() { app.device().clock().pin(moment); }

    RecordingNotificationKit& kit() {
        // A cast to a reference throws when the type is wrong, so a game with another kit fails
        // the test at once.
        return dynamic_cast<RecordingNotificationKit&>(*app.kits().notifications);
    }
    // Frames until the kit has been cleared `cancels` times in all; -1 when it never is.
    int framesUntilCancels(int cancels, int most = 1000) {
        // The total counts from the start of the game, while the result counts the frames of this
        // call alone. At least one frame runs, even if the total was reached before.
        for (int frame = 1; frame <= most; ++frame) {
            app.frame();
            if (kit().cancels >= cancels) {
                return frame;
            }
        }
        return -1;
    }
};

TEST_F(NotificationsTest, RefreshesAFifthOfASecondAfterTheStartThenEveryFiveSeconds) {
    // Bounded, so that a start which never registers ends in the assertion below and not in an
    // endless loop.
    for (int frame = 0; frame < 100 && kit().registeredTypes == 0; ++frame) {
        app.frame();
    }
    ASSERT_EQ(kit().registeredTypes, 7);
    ASSERT_EQ(kit().cancels, 0);
    // The starting frame is a frame of the controller's too: 12 frames in all is 0.2 s.
    EXPECT_NEAR(framesUntilCancels(1) + 1, 12, 1);
    for (int refresh = 2; refresh <= 4; ++refresh) {
        // 300 frames at 60 a second are the five seconds; one frame either way is left for
        // rounding in the summed frame times.
        EXPECT_NEAR(framesUntilCancels(refresh), 300, 1) << "refresh " << refresh;
    }
}

TEST_F(NotificationsTest, EveryRefreshLeavesTheSameTwoCallBacks) {
    raft::test::runUntilMainScene(app);
    // The second refresh is the one that matters here: it has to clear what the first one
    // scheduled before it adds its own.
    ASSERT_GT(framesUntilCancels(2), 0);
    ASSERT_EQ(kit().pending.size(), 2u) << "two refreshes leave two, not four";

    struct Expected {
        const char* body;
        std::int64_t delaySeconds;
        RepeatInterval repeat;
    };
    const Expected expected[] = {
        {"There are resources waiting for you to collect.", 14400, RepeatInterval::None},
        {"Collect resource and improve your raft!", 86400, RepeatInterval::Day},
    };
    for (std::size_t i = 0; i < 2; ++i) {
        const LocalNotification& n = kit().pending[i];
        SCOPED_TRACE(n.body);
        EXPECT_EQ(n.title, "Brinmoor");
        EXPECT_EQ(n.body, expected[i].body);
        // Delays count from the pinned moment: 14400 s is four hours, 86400 s a whole day.
        EXPECT_EQ(n.fireDate, moment + seconds(expected[i].delaySeconds));
        EXPECT_EQ(n.repeat, expected[i].repeat);
        using Data = std::vector<std::pair<std::string, std::string>>;
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        EXPECT_EQ(n.userData, (Data{{"data", "Pavrelin - Ready for action!"}}));
        EXPECT_EQ(n.sound, "Notification.mp3");
        EXPECT_TRUE(n.hasAction);
        EXPECT_EQ(n.alertAction, n.body);
        EXPECT_EQ(n.ticker, "Brinmoor");
        EXPECT_FALSE(n.largeIcon.empty());
    }
}

TEST_F(NotificationsTest, LeavingSoonAfterARefreshKeepsThatRefreshsCallBacks) {
    raft::test::runUntilMainScene(app);
    ASSERT_GT(framesUntilCancels(1), 0);
    const int refreshes = kit().cancels;
    // Three seconds of play after the refresh, on the device clock and in frames.
    app.device().clock().advance(Clock::spanOf(3.0));
    app.frames(180);
    // 180 frames are three seconds, short of the five between refreshes. Were there a refresh in
    // between, the dates below would start from the later time and prove nothing.
    ASSERT_EQ(kit().cancels, refreshes);

    app.engine().setFocus(false);
    EXPECT_EQ(kit().leaves, 1);
    ASSERT_EQ(kit().pending.size(), 2u);
    // Four hours after the refresh, not after leaving.
    EXPECT_EQ(kit().pending[0].fireDate, moment + hours(4));
    EXPECT_EQ(kit().pending[1].fireDate, moment + hours(24));
}

// Counts into the test, so the count outlives the game that owns the kit.
struct CountingKit : RecordingNotificationKit {
    // Points at a counter owned by the test, which has to outlive the game.
    int* leavesSeen;
    explicit CountingKit(int* seen) : leavesSeen(seen) {}
    void leaving() override {
        // The base still keeps its own records, this override only adds a count that can be read
        // after the kit is gone.
        RecordingNotificationKit::leaving();
        ++*leavesSeen;
    }
};

TEST(NotificationsLifetime, FocusLossAndTheEndOfTheGameHandTheScheduleOver) {
    // Declared outside the block below, whose end destroys the game and the kit with it. The last
    // hand-over happens there, so it can be checked only after the block.
    int leaves = 0;
    {
        raft::kits::KitSet kits;
        kits.notifications = std::make_unique<CountingKit>(&leaves);
        GameApp app(raft::device::SaveStore::openInMemory(), *raft::device::Culture::named("en-US"),
                    37, std::move(kits));
        raft::test::runUntilMainScene(app);
        app.frames(2);
        // Valid only inside this block, as the game owns the kit.
        auto& kit = dynamic_cast<CountingKit&>(*app.kits().notifications);
        EXPECT_EQ(kit.returns, 1) << "the start takes back what an earlier run left outside";
        EXPECT_EQ(leaves, 0);

        app.engine().setFocus(false);
        EXPECT_EQ(leaves, 1);
        app.engine().setFocus(true);
        EXPECT_EQ(kit.returns, 2);
        EXPECT_EQ(leaves, 1);
    }
    // One from the loss of focus, one from the end; regaining the focus in between added none.
    EXPECT_EQ(leaves, 2) << "the end of the game hands the schedule over";
}

// --- the desktop kit --------------------------------------------------------------------

using Argv = std::vector<std::string>;

// Runs nothing: notes what it was asked to run, and ends each program with `status` once
// `running` is false.
struct FakeRunner : raft::kits::ProcessRunner {
    // Kept apart from the runner because the kit takes ownership of that. The test holds the log,
    // reads the commands from it and changes the behaviour of programs already started.
    struct Log {
        std::vector<Argv> ran;
        int status = 0;
        bool running = false;
    };
    Log* log;
    explicit FakeRunner(Log* l) : log(l) {}
    std::optional<int> start(const Argv& argv) override {
        // The id is the number of commands noted so far, 1 for the first. Clearing the list starts
        // the ids over, which finished() does not mind since it ignores them.
        log->ran.push_back(argv);
        return static_cast<int>(log->ran.size());
    }
    std::optional<int> finished(int /*id*/) override {
        // An empty result means the program still runs. The switch and the status hold for all
        // programs alike.
        if (log->running) {
            return std::nullopt;
        }
        return log->status;
    }
};

// One command names every unit the kit may use, whether or not a timer was started under it.
const Argv stopTimers = {"systemctl",
                         "--user",
                         "stop",
                         "raft-callback-1.timer",
                         "raft-callback-2.timer",
                         "raft-callback-3.timer",
                         "raft-callback-4.timer"};

Argv timer(const char* unit, const char* after, bool daily, const std::string& title,
           const std::string& body) {
    // Tests below index into this order: element 4 is the unit, element 5 the delay.
    Argv argv = {"systemd-run",
                 "--user",
                 "--quiet",
                 "--collect",
                 std::string("--unit=") + unit,
                 std::string("--on-active=") + after};
    // The first call comes after the delay, the next ones a day after the unit last ran.
    if (daily) {
        argv.emplace_back("--on-unit-active=1d");
    }
    // The first "--" ends the options of systemd-run, the second those of notify-send, so a title
    // that begins with a dash is still read as a title.
    argv.insert(argv.end(), {"--", "notify-send", "--", title, body});
    return argv;
}

// A negative `after` gives a fire date in the past, seen from the pinned moment.
LocalNotification notification(const std::string& body, seconds after, RepeatInterval repeat) {
    LocalNotification n;
    n.title = "Brinmoor";
    n.body = body;
    n.fireDate = moment + after;
    n.repeat = repeat;
    n.userData = {{"data", "Pavrelin - Ready for action!"}};
    return n;
}

const std::string waiting = "There are resources waiting for you to collect.";
const std::string daily = "Collect resource and improve your raft!";

struct DesktopKitTest : ScratchDirTest {
    DesktopKitTest() : ScratchDirTest("raft-notify") {}
    FakeRunner::Log log;
    std::unique_ptr<DesktopNotificationKit> kit;

    void SetUp() override {
        ScratchDirTest::SetUp();
        for (const char* tool : {"systemd-run", "systemctl", "notify-send"}) {
            addTool(tool);
        }
        // The flag says that a session bus is there; without one the kit hands nothing over.
        kit = makeKit(DesktopSession{(dir / "bin").string(), true});
    }
    void TearDown() override {
        // Ends the kit before the base fixture is torn down, the reverse of the order in SetUp().
        kit.reset();
        ScratchDirTest::TearDown();
    }

    void addTool(const char* name) {
        std::filesystem::create_directories(dir / "bin");
        const auto file = dir / "bin" / name;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the mode changes. A tool run by mistake would only report failure.
        std::ofstream(file) << "#!/bin/false\n";
        ::chmod(file.c_str(), 0755);
    }
    std::unique_ptr<DesktopNotificationKit> makeKit(DesktopSession session) {
        // The kit's clock stands at the pinned moment too, so a call-back four hours on becomes
        // exactly 14400s.
        return std::make_unique<DesktopNotificationKit>(std::make_unique<FakeRunner>(&log),
                                                        std::move(session), [] { return moment; });
    }
    // What the game does at every refresh, `shift` later than the first.
    void refresh(seconds shift = {}, const std::string& first = waiting) {
        // Clearing comes first, otherwise the call-backs would pile up with each refresh.
        kit->cancelAll();
        kit->schedule(notification(first, hours(4) + shift, RepeatInterval::None));
        kit->schedule(notification(daily, hours(24) + shift, RepeatInterval::Day));
    }
};

TEST_F(DesktopKitTest, HandsTheScheduleToTheUsersSystemdOnLeavingOnly) {
    for (int i = 0; i < 3; ++i) {
        refresh();
    }
    EXPECT_EQ(kit->scheduled().size(), 2u);
    EXPECT_TRUE(log.ran.empty()) << "a refresh starts no process";

    // Only now do commands run: one stop for all units, then a timer for each call-back in the
    // order they were scheduled.
    kit->leaving();
    const std::vector<Argv> expected = {
        stopTimers,
        timer("raft-callback-1", "14400s", false, "Brinmoor", waiting),
        timer("raft-callback-2", "86400s", true, "Brinmoor", daily),
    };
    EXPECT_EQ(log.ran, expected);
}

TEST_F(DesktopKitTest, StartsTheTimersOnlyOnceTheOldOnesAreStopped) {
    // Programs now stay unfinished, which holds the kit at its first step.
    log.running = true;
    refresh();
    kit->leaving();
    ASSERT_EQ(log.ran.size(), 1u);
    EXPECT_EQ(log.ran[0], stopTimers);
    // While the stop runs, refreshes and polls start nothing more and do not wait.
    refresh();
    kit->poll();
    EXPECT_EQ(log.ran.size(), 1u);

    log.running = false;
    kit->poll();
    // One poll sees the stop finished and starts both timers, 1 + 2 commands. Those end at once as
    // well, so the kit is no longer busy.
    EXPECT_EQ(log.ran.size(), 3u);
    EXPECT_FALSE(kit->busy());
}

TEST_F(DesktopKitTest, HandsOverAgainOnlyWhenTheScheduleChangedInSubstance) {
    struct Case {
        const char* what;
        seconds shift;
        std::string first;
        bool handsOver;
    };
    // A schedule counts as the same if its dates moved by less than about a minute: 59 s starts
    // nothing, 120 s in either direction does. Without that leeway each refresh would cause a new
    // hand-over, since every one moves the dates.
    const Case cases[] = {
        {"the same refresh", seconds(0), waiting, false},
        {"a refresh 30 s later", seconds(30), waiting, false},
        {"a refresh 59 s later", seconds(59), waiting, false},
        {"a refresh 2 min later", seconds(120), waiting, true},
        {"a refresh 2 min earlier", seconds(-120), waiting, true},
        {"another text", seconds(0), "Come back!", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        refresh();
        kit->leaving();
        // Drops the commands of the first hand-over, so that anything found below comes from the
        // second.
        log.ran.clear();
        refresh(c.shift, c.first);
        kit->leaving();
        EXPECT_EQ(!log.ran.empty(), c.handsOver);
        // Back to the first schedule for the next case.
        refresh();
        // The kit compares with what it handed over last, so this puts the first schedule back in
        // that place.
        kit->leaving();
        log.ran.clear();
    }
}

TEST_F(DesktopKitTest, ComingBackStopsTheTimersOnce) {
    refresh();
    kit->leaving();
    log.ran.clear();
    kit->returning();
    kit->returning();
    // The second return finds nothing left outside and runs no command.
    EXPECT_EQ(log.ran, std::vector<Argv>{stopTimers});
    // What was taken back is handed over again, unchanged or not.
    log.ran.clear();
    kit->leaving();
    // One stop and two timers, although the schedule is the one handed over before. Coming back
    // has to forget the last hand-over, or the timers would stay stopped.
    EXPECT_EQ(log.ran.size(), 3u);
}

TEST_F(DesktopKitTest, PassesTheTextsAsTextAlone) {
    LocalNotification odd = notification("Tap <here> & win $5 ${HOME}", hours(4), {});
    // The leading dash tests the "--" separators, the dollar sign the expansion of variables by
    // systemd, which reads a doubled one as a plain character.
    odd.title = "-x $USER";
    kit->schedule(odd);
    kit->leaving();
    ASSERT_EQ(log.ran.size(), 2u);
    // No option, no variable of the user's systemd and no markup of the desktop's.
    EXPECT_EQ(log.ran[1], timer("raft-callback-1", "14400s", false, "-x $$USER",
                                "Tap &lt;here&gt; &amp; win $$5 $${HOME}"));
}

TEST_F(DesktopKitTest, FireDatesAlreadyPastCallAtOnceAndExtraCallBacksStayInTheGame) {
    // Fire dates from 0 to 500 seconds ago, six of them for four unit names.
    for (int i = 0; i < 6; ++i) {
        kit->schedule(notification(waiting, seconds(-100 * i), {}));
    }
    kit->leaving();
    // One stop plus a timer for each unit name makes five commands; two call-backs get no timer.
    ASSERT_EQ(log.ran.size(), 1 + DesktopNotificationKit::unitNames.size());
    // No time is left until any of these dates, and the shortest delay handed out is one second.
    EXPECT_EQ(log.ran[1][5], "--on-active=1s");
    EXPECT_EQ(log.ran.back()[4], "--unit=raft-callback-4");
}

TEST_F(DesktopKitTest, SaysOnceWhenTheDesktopCannotTakeCallBacks) {
    struct Case {
        const char* what;
        std::vector<const char*> tools;
        bool bus;
    };
    const Case cases[] = {
        {"no systemd-run", {"systemctl", "notify-send"}, true},
        {"no systemctl", {"systemd-run", "notify-send"}, true},
        {"no notify-send", {"systemd-run", "systemctl"}, true},
        {"no session bus", {"systemd-run", "systemctl", "notify-send"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the tools of the previous case, and for the first case those from SetUp().
        std::filesystem::remove_all(dir / "bin");
        for (const char* tool : c.tools) {
            addTool(tool);
        }
        LogCapture logged;
        {
            // Lives in its own block, so a warning written while the kit is destroyed is counted
            // as well. It shares the log with the fixture's kit, which stays idle here.
            auto lacking = makeKit(DesktopSession{"/nonexistent:" + (dir / "bin").string(), c.bus});
            lacking->returning();
            lacking->schedule(notification(waiting, hours(4), {}));
            lacking->leaving();
            lacking->cancelAll();
            lacking->schedule(notification(daily, hours(24), {}));
            lacking->leaving();
            // cancelAll() dropped the first call-back, so only the daily one remains.
            EXPECT_EQ(lacking->scheduled().size(), 1u) << "the schedule is kept all the same";
        }
        EXPECT_TRUE(log.ran.empty());
        EXPECT_EQ(logged.warnings("notifications"), 1) << logged.text();
    }
}

TEST_F(DesktopKitTest, AFailedHandOverIsLoggedOnceAndTriedAgainAtTheNextLeaving) {
    LogCapture logged;
    // Every program fails from here on, the stop included.
    log.status = 1;
    refresh();
    kit->leaving();
    kit->leaving();
    // The stop may fail for timers that are not there; the starts must not.
    EXPECT_EQ(log.ran.size(), 6u);
    // Two failed starts at each of two leavings, yet one warning. The six commands above show that
    // a failed hand-over does not count as done: an unchanged schedule would otherwise start
    // nothing the second time.
    EXPECT_EQ(logged.warnings("systemd-run failed"), 1) << logged.text();
    // Counts warnings of any text, so the failed stop must not have added one.
    EXPECT_EQ(logged.warnings(), 1);
}

TEST(DesktopSessionTest, FindsOnlyExecutableFilesOnThePath) {
    // A missing directory and an empty entry come before the real one; the search has to go on
    // past both.
    const DesktopSession session{"/nonexistent::/bin", true};
    EXPECT_TRUE(session.hasProgram("sh"));
    EXPECT_FALSE(session.hasProgram("no-such-tool-here"));
    // A file that is not executable, and a directory.
    EXPECT_FALSE((DesktopSession{"/etc", true}.hasProgram("passwd")));
    // Directories carry execute bits too, so a look at the permissions alone would accept this
    // one.
    EXPECT_FALSE((DesktopSession{"/", true}.hasProgram("etc")));
}

// --- the QA dump -----------------------------------------------------------------------

struct NotificationDumpTest : ScratchDirTest {
    NotificationDumpTest() : ScratchDirTest("raft-notify-dump") {}
};

TEST_F(NotificationDumpTest, TheDumpShowsTheSchedule) {
    GameApp app(raft::device::SaveStore::openInMemory(), *raft::device::Culture::named("en-US"),
                41);
    app.device().clock().pin(moment);
    raft::test::runUntilMainScene(app);
    const auto file = dir / "d.json";
    // The wait leaves time for the first refresh, due 0.2 s after the start, to fill the schedule
    // before it is dumped.
    raft::test::runScriptText(app, "wait 1\ndump " + file.string() + "\n");

    std::ifstream in(file);
    const auto dump = nlohmann::json::parse(in);
    EXPECT_EQ(dump["activeScene"], "Main");
    const auto expected = nlohmann::json::parse(R"([
        {"title": "Brinmoor", "body": "There are resources waiting for you to collect.",
         "fireDate": "2030-01-02T07:04:05Z", "repeat": "none"},
        {"title": "Brinmoor", "body": "Collect resource and improve your raft!",
         "fireDate": "2030-01-03T03:04:05Z", "repeat": "day"}
    ])");
    // Compares the whole array, so the order of the entries counts, and a field added to the dump
    // has to be added here.
    EXPECT_EQ(dump["notifications"], expected);
}

}  // namespace
