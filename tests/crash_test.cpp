#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include "device/device.hpp"
#include "game/state/data_controller.hpp"
#include "log_capture.hpp"
#include "scratch_dir.hpp"

extern char** environ;

namespace raft::device {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The last frame the writer said it committed: the last complete line of its output.
int lastReportedFrame(const fs::path& report) {
    std::string text = readFile(report);
    const auto end = text.rfind('\n');
    if (end == std::string::npos) {
        return 0;
    }
    const auto previous = end == 0 ? std::string::npos : text.rfind('\n', end - 1);
    const auto start = previous == std::string::npos ? 0 : previous + 1;
    return std::stoi(text.substr(start, end - start));
}

// Starts the crash writer on `dataDir`, its output to `report` and its log to `log`.
pid_t spawnWriter(const std::string& dataDir, const std::string& report, const std::string& log,
                  int checkpointEvery, bool timeAway = false) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, report.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    std::vector<std::string> args = {RAFT_CRASH_WRITER, "--data-dir", dataDir};
    if (checkpointEvery > 0) {
        args.insert(args.end(), {"--checkpoint-every", std::to_string(checkpointEvery)});
    }
    if (timeAway) {
        args.emplace_back("--time-away");
    }
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// Each test kills the crash writer in a scratch directory of its own, with what the test's
// own opens of the save log kept from warnings up.
class CrashTest : public ScratchDirTest {
  protected:
    CrashTest() : ScratchDirTest("raft-crash") {}
    std::string report() const { return (dir / "committed.txt").string(); }
    std::string writerLog() const { return (dir / "writer.log").string(); }

    LogCapture log{spdlog::level::warn};

    // Kills the writer `delayMs` after its launch, or after its first committed frame when
    // `inFrameLoop`, and checks that it was the kill that ended it.
    void killWriter(pid_t pid, bool inFrameLoop, int delayMs) const {
        if (inFrameLoop) {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (lastReportedFrame(report()) == 0 && std::chrono::steady_clock::now() < giveUp) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped on its own:\n"
            << readFile(writerLog());
    }
};

// The headless game is killed at random points of its frame loop, the way a phone kills a
// game in the background. Every time, the save must open as it is, hold exactly one frame's
// values, lose no frame the game had committed, and let the next run carry on from it.
TEST_F(CrashTest, KilledWriterLeavesAConsistentSaveThatResumes) {
    const std::string dataDir = (dir / "data").string();
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> delayMs(5, 80);
    constexpr int runs = 60;
    int previousFrame = 0;
    int runsThatGrew = 0;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        // A third of the runs also checkpoint every few frames, so some kills land in one.
        const pid_t pid = spawnWriter(dataDir, report(), writerLog(), run % 3 == 2 ? 3 : 0);
        ASSERT_GT(pid, 0) << "cannot start " << RAFT_CRASH_WRITER;

        // Even runs die at any instant from launch, start-up included; odd runs once the
        // game is in its frame loop, so a slow build (the sanitizers) still gets there.
        killWriter(pid, run % 2 == 1, delayMs(random));
        ASSERT_FALSE(HasFatalFailure());

        const int reported = lastReportedFrame(report());
        auto store = SaveStore::open(dataDir);
        device::Device device(std::move(store), *Culture::named("en-US"));
        device::CurrentDevice current(device);
        const StoreView& values = device.store().protectedValues();
        const int frame = values.getInt("crashTestFrame");
        EXPECT_GE(frame, reported) << "a committed frame was lost";
        EXPECT_GE(frame, previousFrame) << "the save went back in time";
        EXPECT_EQ(device.store().plain().getInt("crashTestFrame"), frame);
        // Every stored value has the type the game writes under its key.
        for (const auto& key : game::DataController::allKeys()) {
            const StoreView& view =
                key.store == game::Store::Plain ? device.store().plain() : values;
            if (const Value* value = view.find(key.name)) {
                EXPECT_EQ(typeOf(*value), key.type) << key.name;
            }
        }
        if (frame > 0) {
            // The new game was written before the first frame of writes.
            EXPECT_TRUE(game::DataController::hasSaveGame);
            EXPECT_EQ(game::DataController::raftItemsHealth.get().size(), 79u);
            EXPECT_EQ(game::DataController::wood.get(), frame * 1.5);
            EXPECT_EQ(game::DataController::plastic.get(), frame * 2.0);
            EXPECT_EQ(game::DataController::metal.get(), frame * 3.0);
            EXPECT_EQ(game::DataController::islandProgress.get(),
                      static_cast<float>(frame % 1000) / 1000.0f);
        }
        runsThatGrew += frame > previousFrame ? 1 : 0;
        previousFrame = frame;
    }
    // Nothing was moved aside or failed its check in any run.
    EXPECT_EQ(log.text(), "");
    for (const auto& entry : fs::directory_iterator(dataDir)) {
        EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos)
            << entry.path();
    }
    RecordProperty("lastFrame", previousFrame);
    RecordProperty("runsThatGrew", runsThatGrew);
    // A run killed before its first commit does not move the frame on; most runs must.
    EXPECT_GE(runsThatGrew, runs / 2) << "last frame " << previousFrame;
}

// Killed while it collects time away and leaves the front, over and over: the stamp that
// measures the next time away is never older than the last pay in the save, so no kill
// leaves the same minutes to be paid again.
TEST_F(CrashTest, AKillNeverLeavesATimeAwayToBePaidTwice) {
    const std::string dataDir = (dir / "data").string();
    std::mt19937 random(20261225);
    std::uniform_int_distribution<int> delayMs(5, 60);
    int pays = 0;
    for (int run = 0; run < 24; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const pid_t pid = spawnWriter(dataDir, report(), writerLog(), 0, true);
        ASSERT_GT(pid, 0) << "cannot start " << RAFT_CRASH_WRITER;
        killWriter(pid, true, delayMs(random));
        ASSERT_FALSE(HasFatalFailure());

        device::Device device(SaveStore::open(dataDir), *Culture::named("en-US"));
        device::CurrentDevice current(device);
        const double paid = device.store().protectedValues().getDouble("crashTestPaidAt");
        const auto stamp = game::DataController::lastPlayedMoment();
        if (paid > 0.0) {
            ++pays;
            ASSERT_TRUE(stamp.has_value());
            // The stamp keeps whole microseconds, and the pay's moment is a double of
            // seconds since 1970 (a fraction of a microsecond off): a microsecond of slack.
            EXPECT_GE(std::chrono::duration<double>(stamp->time_since_epoch()).count(), paid - 1e-6)
                << "the stamp is older than the last pay: that time would be paid again";
        }
    }
    EXPECT_GT(pays, 0) << "no run got as far as a pay";
}

// A save that cannot be used is moved aside while the game starts; a kill in the middle of
// that must not lose a byte of it: whatever instant the kill lands, the damaged file is
// either still in place or in its dated name, the next start finishes the job, and the save
// opens.
TEST_F(CrashTest, KillWhileASaveIsMovedAsideLosesNoFile) {
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> delayUs(0, 40000);
    for (int run = 0; run < 30; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const fs::path dataDir = dir / fmt::format("data-{}", run);
        fs::create_directories(dataDir);
        const std::string damaged = fmt::format("damaged save {} ", run) + std::string(4000, 'x');
        {
            std::ofstream(dataDir / "save.db", std::ios::binary) << damaged;
            std::ofstream(dataDir / "save.db-wal", std::ios::binary) << "and its log";
        }
        const pid_t pid = spawnWriter(dataDir.string(), report(), writerLog(), 0);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);

        const auto copiesOf = [&](const std::string& bytes, const char* suffix) {
            int copies = 0;
            for (const auto& entry : fs::directory_iterator(dataDir)) {
                const std::string name = entry.path().filename().string();
                const bool wanted = std::string_view(suffix).empty()
                                        ? !name.ends_with("-wal") && !name.ends_with("-shm")
                                        : name.ends_with(suffix);
                copies += wanted && readFile(entry.path()) == bytes ? 1 : 0;
            }
            return copies;
        };
        EXPECT_EQ(copiesOf(damaged, ""), 1);
        EXPECT_EQ(copiesOf("and its log", "-wal"), 1);
        {
            auto store = SaveStore::open(dataDir);
            store->protectedValues().setInt("boatLevel", 1);
            EXPECT_TRUE(store->commit());
        }
        EXPECT_EQ(copiesOf(damaged, ""), 1);
        EXPECT_EQ(copiesOf("and its log", "-wal"), 1);
        EXPECT_EQ(SaveStore::open(dataDir)->protectedValues().getInt("boatLevel"), 1);
    }
}

// The instant of a kill between the renames of a move aside, made on purpose: the dated
// database is in place, the log and the note of the move are not yet moved. The next start
// finishes the move into the same dated set, so the copy aside opens as it was found.
TEST_F(CrashTest, AMoveAsideCutShortIsFinishedIntoTheSameDatedSet) {
    const fs::path dataDir = dir / "data";
    fs::create_directories(dataDir);
    const std::string aside = "save.db.corrupt-20261225-101500";
    std::ofstream(dataDir / aside, std::ios::binary) << "damaged save";
    std::ofstream(dataDir / "save.db-wal", std::ios::binary) << "and its log";
    std::ofstream(dataDir / "save.db.moving", std::ios::binary) << aside;
    {
        auto store = SaveStore::open(dataDir);
        store->protectedValues().setInt("boatLevel", 1);
        EXPECT_TRUE(store->commit());
    }
    EXPECT_EQ(readFile(dataDir / aside), "damaged save");
    EXPECT_EQ(readFile(dataDir / (aside + "-wal")), "and its log");
    EXPECT_FALSE(fs::exists(dataDir / "save.db.moving"));
    int asideSets = 0;
    for (const auto& entry : fs::directory_iterator(dataDir)) {
        const std::string name = entry.path().filename().string();
        asideSets += name.find(".corrupt-") != std::string::npos && !name.ends_with("-wal") &&
                             !name.ends_with("-shm")
                         ? 1
                         : 0;
    }
    EXPECT_EQ(asideSets, 1) << "one dated set, not the log under a date of its own";
    EXPECT_EQ(log.count("warning", "cut short"), 1) << log.text();
    EXPECT_EQ(SaveStore::open(dataDir)->protectedValues().getInt("boatLevel"), 1);
}

}  // namespace
}  // namespace raft::device
