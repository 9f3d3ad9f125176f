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
#include <sstream>
#include <string>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "device/device.hpp"
#include "game/state/data_controller.hpp"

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

// The headless game is killed at random points of its frame loop, the way a phone kills a
// game in the background. Every time, the save must open as it is, hold exactly one frame's
// values, lose no frame the game had committed, and let the next run carry on from it.
TEST(CrashTest, KilledWriterLeavesAConsistentSaveThatResumes) {
    std::string pattern = (fs::temp_directory_path() / "raft-crash-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    const std::string dataDir = (root / "data").string();
    const std::string report = (root / "committed.txt").string();
    const std::string writerLog = (root / "writer.log").string();

    std::ostringstream logged;
    const auto previousLogger = spdlog::default_logger();
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_st>(logged);
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("crash_test", sink));
    spdlog::default_logger()->set_level(spdlog::level::warn);

    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> delayMs(5, 80);
    constexpr int runs = 60;
    int previousFrame = 0;
    int runsThatGrew = 0;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, report.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, writerLog.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        std::string program = RAFT_CRASH_WRITER;
        std::string flag = "--data-dir";
        std::string dirArgument = dataDir;
        char* argv[] = {program.data(), flag.data(), dirArgument.data(), nullptr};
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(spawned, 0) << "cannot start " << program;

        // Even runs die at any instant from launch, start-up included; odd runs once the
        // game is in its frame loop, so a slow build (the sanitizers) still gets there.
        if (run % 2 == 1) {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (lastReportedFrame(report) == 0 && std::chrono::steady_clock::now() < giveUp) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped on its own:\n"
            << readFile(writerLog);

        const int reported = lastReportedFrame(report);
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
    spdlog::set_default_logger(previousLogger);

    // Nothing was moved aside or failed its check in any run.
    EXPECT_EQ(logged.str(), "");
    for (const auto& entry : fs::directory_iterator(dataDir)) {
        EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos)
            << entry.path();
    }
    RecordProperty("lastFrame", previousFrame);
    RecordProperty("runsThatGrew", runsThatGrew);
    // A run killed before its first commit does not move the frame on; most runs must.
    EXPECT_GE(runsThatGrew, runs / 2) << "last frame " << previousFrame;
    fs::remove_all(root);
}

}  // namespace
}  // namespace raft::device
