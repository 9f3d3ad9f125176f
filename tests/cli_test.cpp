#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "run_command.hpp"
#include "scratch_dir.hpp"

namespace fs = std::filesystem;

namespace {

ProcessResult raft(const std::string& args, const std::string& env = "") {
    return runCommand(env + " " RAFT_EXECUTABLE " " + args);
}

struct CommandLine : ScratchDirTest {
    CommandLine() : ScratchDirTest("raft-cli") {}

    fs::path write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return dir / name;
    }
};

}  // namespace

TEST_F(CommandLine, BadFlagsAndValuesNameThemselvesAndExitWithTwo) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--bogus", "--bogus"},
        {"--seconds soon", "--seconds"},
        {"--seconds -3", "--seconds"},
        {"--seed many", "--seed"},
        {"--culture xx-QQ", "--culture"},
        {"--script /nonexistent/file.txt", "--script"},
        {"--data-dir", "--data-dir"},
        {"--seed -5", "--seed"},
        {"--seed 99999999999999999999999", "--seed"},
        {"--seconds 1e300", "--seconds"},
    };
    for (const auto& [args, named] : cases) {
        const ProcessResult run = raft("--headless " + args);
        EXPECT_EQ(run.exitCode, 2) << args << ": " << run.output;
        EXPECT_NE(run.output.find(named), std::string::npos) << args << ": " << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }
    EXPECT_EQ(raft("--help").exitCode, 0);
}

TEST_F(CommandLine, HeadlessRunCommitsTheSaveInTheDataDirectory) {
    const ProcessResult run = raft("--headless --seconds 1 --data-dir " + (dir / "save").string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(fs::exists(dir / "save" / "save.db"));
    EXPECT_NE(run.output.find("ran 60 frames"), std::string::npos) << run.output;

    // Without --data-dir the save goes to $XDG_DATA_HOME/raft.
    const ProcessResult xdg =
        raft("--headless --seconds 0.1", "XDG_DATA_HOME=" + (dir / "xdg").string());
    EXPECT_EQ(xdg.exitCode, 0) << xdg.output;
    EXPECT_TRUE(fs::exists(dir / "xdg" / "raft" / "save.db"));
}

// Under a file no directory can be made, not even by root: the run plays from memory, then
// says the save is lost instead of claiming it was committed.
TEST_F(CommandLine, RunThatCouldNotSaveSaysSoAndFails) {
    write("file", "not a directory");
    const ProcessResult run =
        raft("--headless --seconds 0.5 --data-dir " + (dir / "file" / "save").string());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("could not be saved"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("save committed"), std::string::npos) << run.output;
}

// Its log read only up to the first line: the closed pipe must not end the run unsaved.
TEST_F(CommandLine, LogIntoAClosedPipeStillSaves) {
    const fs::path dump = dir / "d.json";
    const fs::path script = write("s.txt", "wait 2\nhold-object FloatObject 3\n");
    const ProcessResult run =
        runCommand("bash -o pipefail -c '" RAFT_EXECUTABLE " --headless --seed 3 --data-dir " +
                   (dir / "save").string() + " --script " + script.string() + " | head -n 1'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const fs::path check = write("c.txt", "dump " + dump.string() + "\n");
    ASSERT_EQ(
        raft("--headless --data-dir " + (dir / "save").string() + " --script " + check.string())
            .exitCode,
        0);
    std::ifstream file(dump);
    const auto state = nlohmann::json::parse(file);
    EXPECT_GT(
        state["wood"].get<double>() + state["plastic"].get<double>() + state["metal"].get<double>(),
        0.0);
}

TEST_F(CommandLine, ScriptErrorsGiveTheFileAndLine) {
    const fs::path script = write("bad.txt", "wait 1\n# fine\nfly away\n");
    const ProcessResult run =
        raft("--headless --data-dir " + dir.string() + " --script " + script.string());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("bad.txt:3: unknown command 'fly'"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(dir / "save.db")) << "a bad script must stop before the game runs";
}

TEST_F(CommandLine, ScriptDumpsTheSaveAndCultureShapesTheDates) {
    const fs::path script = write(
        "s.txt", "wait 1\nfocus lost\nfocus gained\ndump " + (dir / "d.json").string() + "\n");
    const ProcessResult run = raft("--headless --culture de-DE --seed 5 --data-dir " +
                                   dir.string() + " --script " + script.string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::ifstream file(dir / "d.json");
    const auto dump = nlohmann::json::parse(file);
    EXPECT_EQ(dump["activeScene"], "Main");
    EXPECT_EQ(dump["hasSaveGame"], true);
    // German dates put the day first with dots: 22.12.2026 21:07:52.
    const std::string stamp = dump["lastPlayedTimeStamp"];
    EXPECT_EQ(stamp.find('.'), 2u) << stamp;
}

TEST_F(CommandLine, SameSeedAndScriptGiveTheSameRun) {
    auto runOnce = [&](const std::string& name) {
        const fs::path dump = dir / (name + ".json");
        const fs::path script =
            write(name + ".txt", "wait 2\nhold-object FloatObject 6\ndump " + dump.string() + "\n");
        const ProcessResult run = raft("--headless --seed 11 --data-dir " + (dir / name).string() +
                                       " --script " + script.string());
        EXPECT_EQ(run.exitCode, 0) << run.output;
        std::ifstream file(dump);
        auto state = nlohmann::json::parse(file);
        state.erase("lastPlayedTimeStamp");  // the wall clock differs between the runs
        return state;
    };
    const auto first = runOnce("a");
    const auto second = runOnce("b");
    EXPECT_EQ(first, second);
    EXPECT_GT(
        first["wood"].get<double>() + first["plastic"].get<double>() + first["metal"].get<double>(),
        0.0)
        << "holding on the drifting materials should have caught some";
}
