#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "run_command.hpp"
#include "scratch_dir.hpp"

namespace fs = std::filesystem;

namespace {

// The pieces are joined into one shell command, so `env` must be in the NAME=value form a shell
// accepts before a program. Nothing is quoted here: a caller that needs an empty argument writes
// '' itself, and a path with a space would split in two.
ProcessResult raft(const std::string& args, const std::string& env = "") {
    return runCommand(env + " " RAFT_EXECUTABLE " " + args);
}

// The base class supplies `dir`, under which the tests put their saves, scripts and reports.
// GoogleTest builds a new fixture object for each test, so no member carries over from one test to
// the next.
struct CommandLine : ScratchDirTest {
    CommandLine() : ScratchDirTest("raft-cli") {}

    // The stream is a temporary, so it is flushed and closed at the end of its statement, before
    // the path is returned; a game started next reads the whole text. Writing the same name again
    // replaces the old content, which the tests that reuse s.txt and c.txt in a loop depend on.
    fs::path write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return dir / name;
    }
};

}  // namespace

// Each pair holds the arguments and the text the refusal must contain. The flag's name is enough
// for most, while the system directories must also be quoted back as they were typed, so
// '/usr/../var' is recognised as a system directory but reported unresolved.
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
        // The save would be written straight into the system's own directories.
        {"--data-dir /", "--data-dir: '/' is a system directory"},
        {"--data-dir /etc/", "--data-dir: '/etc/' is a system directory"},
        {"--data-dir /usr/../var", "--data-dir: '/usr/../var' is a system directory"},
        {"--data-dir /proc/self", "--data-dir: '/proc/self' is a system directory"},
        {"--window-size 400", "--window-size"},
        {"--window-size 400x", "--window-size"},
        {"--window-size 40x700", "--window-size"},
        {"--window-size 400x70000", "--window-size"},
        {"--window-size -400x700", "--window-size"},
        {"--window-size 400x700x2", "--window-size"},
        {"--hints --no-hints", "--no-hints"},
    };
    for (const auto& [args, named] : cases) {
        // --headless goes first so that the bare --data-dir case ends the command line and really
        // has no value after it.
        const ProcessResult run = raft("--headless " + args);
        EXPECT_EQ(run.exitCode, 2) << args << ": " << run.output;
        EXPECT_NE(run.output.find(named), std::string::npos) << args << ": " << run.output;
        // Exactly one newline means the refusal is a single line and nothing else was logged
        // around it, neither a usage text nor the start of a game.
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }
    EXPECT_EQ(raft("--help").exitCode, 0);
}

TEST_F(CommandLine, HeadlessRunCommitsTheSaveInTheDataDirectory) {
    const ProcessResult run = raft("--headless --seconds 1 --data-dir " + (dir / "save").string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(fs::exists(dir / "save" / "save.db"));
    // One second of play is 60 frames, so this also shows that --seconds decided the length of the
    // run.
    EXPECT_NE(run.output.find("ran 60 frames"), std::string::npos) << run.output;

    // Without --data-dir the save goes to $XDG_DATA_HOME/raft.
    const ProcessResult xdg =
        raft("--headless --seconds 0.1", "XDG_DATA_HOME=" + (dir / "xdg").string());
    EXPECT_EQ(xdg.exitCode, 0) << xdg.output;
    EXPECT_TRUE(fs::exists(dir / "xdg" / "raft" / "save.db"));
}

// A data directory whose name holds a newline and a terminal escape is logged escaped: no
// line of the log can be forged, nor the terminal driven, by the path.
TEST_F(CommandLine, ADataDirectoryNameCannotForgeALogLine) {
    // The doubled backslashes leave \n and \033 for the shell's printf, which turns them into a
    // real newline and an escape byte. Command substitution strips only trailing newlines, so the
    // one in the middle of the name survives, and the double quotes keep the value in one piece.
    const ProcessResult run =
        runCommand("XDG_DATA_HOME=\"" + dir.string() + "/$(printf 'x\\n[info] forged\\033[2J')\" " +
                   RAFT_EXECUTABLE " --headless --seconds 0.1");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << run.output;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 can match only at the start, so it serves as a "starts with" test.
        // Text spilled from the path without a bracket fails here; the forged "[info]" line would
        // pass this check, which is why the next one looks for it by name.
        EXPECT_EQ(line.rfind("[", 0), 0u) << "not a log line of the game's: " << line;
        EXPECT_EQ(line.rfind("[info] forged", 0), std::string::npos) << run.output;
    }
}

// Under a file no directory can be made, not even by root: the run plays from memory, then
// says the save is lost instead of claiming it was committed.
TEST_F(CommandLine, RunThatCouldNotSaveSaysSoAndFails) {
    write("file", "not a directory");
    const ProcessResult run =
        raft("--headless --seconds 0.5 --data-dir " + (dir / "file" / "save").string());
    // The flags themselves are valid, so this is a failed run with code 1 and not a refused
    // command line with code 2.
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("could not be saved"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("save committed"), std::string::npos) << run.output;
}

// Its log read only up to the first line: the closed pipe must not end the run unsaved.
TEST_F(CommandLine, LogIntoAClosedPipeStillSaves) {
    const fs::path dump = dir / "d.json";
    const fs::path script = write("s.txt", "wait 2\nhold-object FloatObject 3\n");
    // head leaves after one line, and the game's later writes meet a pipe without a reader.
    // Without pipefail the pipeline would report head's own 0 and hide how the game ended; with
    // it, a game killed by SIGPIPE would show as 128 + 13 = 141.
    const ProcessResult run =
        runCommand("bash -o pipefail -c '" RAFT_EXECUTABLE " --headless --seed 3 --data-dir " +
                   (dir / "save").string() + " --script " + script.string() + " | head -n 1'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The first run's output is cut off, so the proof comes from a second run on the same data
    // directory that plays nothing and dumps what it loaded.
    const fs::path check = write("c.txt", "dump " + dump.string() + "\n");
    // An assertion that stops the test is needed here: without a dump, the JSON parser below would
    // throw on an empty stream and bury the real cause.
    ASSERT_EQ(
        raft("--headless --data-dir " + (dir / "save").string() + " --script " + check.string())
            .exitCode,
        0);
    std::ifstream file(dump);
    const auto state = nlohmann::json::parse(file);
    // The three materials are summed so that the check does not depend on which of them was
    // caught.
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
    // In 22.12.2026 the first dot is at index 2. A day written without its leading zero, such as
    // 5.1.2026, would put it at 1, and a date with slashes would have none.
    EXPECT_EQ(stamp.find('.'), 2u) << stamp;
}

// --window-size sets the screenshot's size too, so a headless run shows what a small
// window would: the design frame letterboxed into it.
TEST_F(CommandLine, WindowSizeSetsTheScreenshotSize) {
    const fs::path shot = dir / "small.png";
    const ProcessResult run = raft("--headless --seconds 1 --window-size 400x700 --data-dir " +
                                   (dir / "save").string() + " --screenshot " + shot.string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::ifstream file(shot, std::ios::binary);
    // A PNG opens with 8 signature bytes, then the IHDR chunk's 4 length and 4 type bytes, so the
    // width starts at 16, the height at 20, and 24 bytes cover both. If the file is shorter, the
    // rest stays zero and the size checks fail.
    std::string header(24, '\0');
    file.read(header.data(), static_cast<std::streamsize>(header.size()));
    // PNG stores its integers with the highest byte first. 400 is 00 00 01 90, giving 1 * 256 +
    // 144. The casts to unsigned char are needed because 0x90 in a signed char is -112, and its
    // sign bits would spoil the sum.
    auto bigEndian = [&](std::size_t at) {
        return (static_cast<unsigned char>(header[at]) << 24) |
               (static_cast<unsigned char>(header[at + 1]) << 16) |
               (static_cast<unsigned char>(header[at + 2]) << 8) |
               static_cast<unsigned char>(header[at + 3]);
    };
    EXPECT_EQ(bigEndian(16), 400) << "the PNG's width";
    EXPECT_EQ(bigEndian(20), 700) << "the PNG's height";
}

// A player's run shows the first-run hints; a script or a replay measures the game without
// them unless it asks.
TEST_F(CommandLine, HintsAreOffInScriptsAndReplaysUnlessAskedFor) {
    const fs::path dump = dir / "d.json";
    const fs::path plain = write("plain.txt", "wait 0.5\ndump " + dump.string() + "\n");
    const fs::path asking = write("on.txt", "hints on\nwait 0.5\ndump " + dump.string() + "\n");
    struct Case {
        std::string args;
        bool hints;
    };
    // A seed or a script turns the hints off by default, --hints and --no-hints override that
    // default, and a script's own "hints on" overrides the flags.
    const std::vector<Case> cases = {
        {"--seconds 0.5", true},
        {"--seconds 0.5 --no-hints", false},
        {"--seconds 0.5 --seed 4", false},
        {"--seconds 0.5 --seed 4 --hints", true},
        {"--script " + plain.string(), false},
        {"--script " + plain.string() + " --hints", true},
        {"--script " + asking.string(), true},
        {"--script " + asking.string() + " --no-hints", true},  // the script has the last word
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // Both leftovers must go before each case: an old save could carry over what happened to
        // the hints earlier, and an old dump would make a run that wrote none look as if it had.
        fs::remove_all(dir / "save");
        fs::remove(dump);
        const ProcessResult run =
            raft("--headless --data-dir " + (dir / "save").string() + " " + c.args);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        // The script on.txt switches the hints itself, so what the log says of them need not match
        // the state the case expects. Those cases are judged by the dump alone.
        const bool asked = c.args.find("on.txt") != std::string::npos;
        if (!asked) {
            EXPECT_NE(run.output.find(c.hints ? "hints on" : "hints off"), std::string::npos)
                << run.output;
        }
        // Only the scripted cases write a dump; the --seconds cases have just the log line to go
        // by. Where there is a dump, the hint's panel must be among the active ones exactly when
        // hints are expected.
        if (fs::exists(dump)) {
            std::ifstream file(dump);
            const auto panels = nlohmann::json::parse(file)["activePanels"];
            EXPECT_EQ(std::find(panels.begin(), panels.end(), "SweepHint") != panels.end(), c.hints)
                << panels;
        }
    }
}

TEST_F(CommandLine, SameSeedAndScriptGiveTheSameRun) {
    // Each name gets its own save, script and dump, so the second run starts from nothing as the
    // first did. The scripts differ only in the path they dump to, and the values that follow the
    // wall clock are taken out before the states are compared.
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
        state.erase("lastPlayedTimeStampUtc");
        state.erase("notifications");  // fire dates follow the wall clock too
        return state;
    };
    const auto first = runOnce("a");
    const auto second = runOnce("b");
    EXPECT_EQ(first, second);
    // Two runs in which nothing happened would be equal as well, so equality proves something only
    // if the play had an effect.
    EXPECT_GT(
        first["wood"].get<double>() + first["plastic"].get<double>() + first["metal"].get<double>(),
        0.0)
        << "holding on the drifting materials should have caught some";
}

namespace {

// The lines of a run's output that hold `text`.
int linesWith(const std::string& output, const std::string& text) {
    int count = 0;
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t end = std::min(output.find('\n', start), output.size());
        if (output.substr(start, end - start).find(text) != std::string::npos) {
            ++count;
        }
        start = end + 1;
    }
    return count;
}

}  // namespace

// A file the run cannot write is the machine's fault, not the script's: one line naming
// the file, the save still committed, and exit code 1 (a bad script keeps 2). Nothing is
// left behind, no folder is made for it, and /dev/full stays what it is.
TEST_F(CommandLine, FilesThatCannotBeWrittenFailTheRunWithOneAndKeepTheSave) {
    // Three levels are absent, so a writer that made parent folders would have to begin with "no".
    // Checking for that one folder afterwards is enough to catch it.
    const fs::path missing = dir / "no" / "such" / "folder";
    struct Case {
        std::string script;  // empty: no script, a tenth of a second of play
        std::string flags;
        std::string named;
    };
    // The cases pair two kinds of failure with two ways to ask for a file. /dev/full opens
    // normally and fails only when data is written, while a path in an absent folder fails on
    // opening; the file is requested by a script command in some cases and by --screenshot in the
    // others.
    const std::vector<Case> cases = {
        {"wait 0.5\ndump /dev/full\nlog not reached\n", "", "/dev/full"},
        {"wait 0.5\nscreenshot /dev/full\nlog not reached\n", "", "/dev/full"},
        {"wait 0.5\ndump " + (missing / "d.json").string() + "\nlog not reached\n", "",
         (missing / "d.json").string()},
        {"wait 0.5\nscreenshot " + (missing / "s.png").string() + "\nlog not reached\n", "",
         (missing / "s.png").string()},
        {"", "--seconds 0.5 --screenshot /dev/full", "/dev/full"},
        {"", "--seconds 0.5 --screenshot " + (missing / "s.png").string(),
         (missing / "s.png").string()},
        {"wait 0.5\n", "--screenshot /dev/full", "/dev/full"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A fresh save for each case, save0, save1 and so on, so that hasSaveGame further down
        // cannot be true thanks to an earlier case.
        const fs::path save = dir / ("save" + std::to_string(n++));
        std::string args = "--headless --seed 2 --data-dir " + save.string() + " " + c.flags;
        if (!c.script.empty()) {
            args += " --script " + write("s.txt", c.script).string();
        }
        const ProcessResult run = raft(args);
        const std::string what = c.script + c.flags;
        EXPECT_EQ(run.exitCode, 1) << what << run.output;
        // Counting lines, not just searching, catches a failure reported twice, for instance once
        // where it happened and again at exit.
        EXPECT_EQ(linesWith(run.output, c.named), 1) << what << run.output;
        EXPECT_EQ(linesWith(run.output, "cannot write"), 1) << what << run.output;
        // The scripts that ask for the file themselves have a log command after it, so its text in
        // the output would mean the script went on past the failure.
        EXPECT_EQ(run.output.find("not reached"), std::string::npos) << what << run.output;
        EXPECT_FALSE(fs::exists(dir / "no")) << what << ": no folder is made for the file";
        // Code that renames a finished file over its target, or deletes a half-written one, could
        // replace or remove the device when the tests run as root.
        EXPECT_TRUE(fs::is_character_file("/dev/full"));

        // What the run played is in the save.
        const fs::path check = write("c.txt", "dump " + (dir / "d.json").string() + "\n");
        ASSERT_EQ(
            raft("--headless --data-dir " + save.string() + " --script " + check.string()).exitCode,
            0)
            << what;
        std::ifstream file(dir / "d.json");
        EXPECT_EQ(nlohmann::json::parse(file)["hasSaveGame"], true) << what;
    }
}

// Unlike a misspelt command, a missing button shows only once the script is running, after its
// wait. It still counts as the script's fault, with file, line and exit code 2, whereas a file
// that cannot be written gives 1.
TEST_F(CommandLine, AScriptThatFindsNoObjectStillExitsWithTwo) {
    const fs::path script = write("s.txt", "wait 0.2\nclick Nothing\n");
    const ProcessResult run =
        raft("--headless --data-dir " + dir.string() + " --script " + script.string());
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("s.txt:2: no active button 'Nothing'"), std::string::npos)
        << run.output;
}

// A stop signal in the middle of a script's very long wait (SIGTERM, SIGINT, a closed
// terminal's SIGHUP, and the others whose default would end the process without its exit
// path): the run stops at the next frame and ends as a plain run does, with the save
// committed and exit code 0.
TEST_F(CommandLine, StopSignalsEndAScriptWithTheSaveCommitted) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM}) {
        // The signal's number keeps the saves apart, so each one holds only what its own run
        // caught.
        const fs::path save = dir / ("save" + std::to_string(signal));
        const fs::path script =
            write("s.txt", "wait 2\nhold-object FloatObject 3\nlog caught some\nwait 10000000\n");
        BackgroundProcess game(RAFT_EXECUTABLE " --headless --seed 3 --data-dir " + save.string() +
                               " --script " + script.string());
        ASSERT_TRUE(game.started());
        // The log command comes after hold-object, so seeing its text means the catch is done and
        // only the long wait remains. A signal sent without waiting for it could arrive before
        // there was anything to save.
        ASSERT_TRUE(game.waitForOutput("caught some", std::chrono::minutes(2))) << game.output();
        // A process ended by the signal's default action would not exit with 0 or log its closing
        // lines, so the checks below show that the game handled the signal and left by its usual
        // path.
        game.signal(signal);
        // Generous: the point is that it ends at all, not how fast.
        EXPECT_EQ(game.wait(std::chrono::minutes(1)), 0) << signal << ": " << game.output();
        EXPECT_NE(game.output().find("save committed"), std::string::npos) << game.output();
        EXPECT_NE(game.output().find("ran "), std::string::npos) << game.output();

        const fs::path dump = dir / "d.json";
        const fs::path check = write("c.txt", "dump " + dump.string() + "\n");
        ASSERT_EQ(
            raft("--headless --data-dir " + save.string() + " --script " + check.string()).exitCode,
            0);
        std::ifstream file(dump);
        const auto state = nlohmann::json::parse(file);
        EXPECT_GT(state["wood"].get<double>() + state["plastic"].get<double>() +
                      state["metal"].get<double>(),
                  0.0)
            << "what the script caught before the signal is in the save";
    }
}

// A script is at most 1 MiB with lines of at most 4096 bytes, read no further than that
// whatever the file is; past either it is a bad script, exit code 2, with one line.
TEST_F(CommandLine, ScriptsAreBoundedInSizeAndLineLength) {
    std::string manyLines;
    while (manyLines.size() <= 1024 * 1024) {
        manyLines += "# a comment line\n";
    }
    const fs::path big = write("big.txt", manyLines);
    const fs::path longLine = write("long.txt", "wait 0.1\nlog " + std::string(5000, 'x') + "\n");
    const fs::path hugeLog = write("huge.txt", "log " + std::string(10 * 1024 * 1024, 'x') + "\n");
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string game =
        RAFT_EXECUTABLE " --headless --data-dir " + (dir / "save").string() + " --script ";
    struct Case {
        std::string command;
        std::string message;
    };
    const std::vector<Case> cases = {
        {game + big.string(), "raft: --script: '" + big.string() + "' is larger than 1 MiB"},
        {game + hugeLog.string(),
         "raft: --script: '" + hugeLog.string() + "' is larger than 1 MiB"},
        {game + "/dev/zero", "raft: --script: '/dev/zero' is larger than 1 MiB"},
        // A pipe that never ends.
        {"bash -c 'timeout 60 yes \"# more\" > " + fifo.string() + " 2>/dev/null & exec " + game +
             fifo.string() + "'",
         "raft: --script: '" + fifo.string() + "' is larger than 1 MiB"},
        {game + longLine.string(), longLine.string() + ":2: the line is longer than 4096 bytes"},
    };
    for (const Case& c : cases) {
        const ProcessResult run = runCommand(c.command);
        EXPECT_EQ(run.exitCode, 2) << c.command << ": " << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
        EXPECT_FALSE(fs::exists(dir / "save")) << "a bad script must stop before the game runs";
    }
}

// Every file the game reads at start is opened without waiting for a writer: a pipe that
// nobody writes to is given up on after 5 s with one line, as a script's is. A sheet that
// cannot be read leaves the defaults for the run; a compared one stops the comparison.
// (The `timeout` is only so that a game that hangs fails the test instead of blocking it.)
TEST_F(CommandLine, FilesReadAtStartGiveUpOnAPipeThatNobodyWritesTo) {
    const fs::path silent = dir / "silent";
    ASSERT_EQ(::mkfifo(silent.c_str(), 0600), 0);
    const std::string sheet = write("calm.toml", "").string();
    struct Case {
        std::string args;
        int exitCode;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"--seconds 0 --data-dir " + (dir / "save").string() + " --tuning " + silent.string(), 0,
         "cannot read the tuning sheet '" + silent.string() +
             "': nothing came through it for 5 s; every tuning value keeps its default"},
        {"--autoplay idle --compare " + silent.string() + " " + sheet + " --report " +
             (dir / "report").string(),
         2,
         "raft: --compare: cannot read the sheet '" + silent.string() +
             "': nothing came through it for 5 s"},
    };
    for (const Case& c : cases) {
        const ProcessResult run =
            runCommand("timeout -s KILL 30 " RAFT_EXECUTABLE " --headless " + c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args << ": " << run.output;
        EXPECT_NE(run.output.find(c.line), std::string::npos) << run.output;
        std::istringstream lines(run.output);
        int naming = 0;
        for (std::string line; std::getline(lines, line);) {
            naming += line.find(silent.string()) != std::string::npos;
        }
        EXPECT_EQ(naming, 1) << run.output;
    }
    EXPECT_FALSE(fs::exists(dir / "report"));
}

// A stop signal while the start waits on such a pipe ends it at once with one line, and
// nothing made: exit code 0 as for any stopped run, 1 for an autoplay, whose stop leaves no
// series. The bound is generous; the point is that the game ends at all.
TEST_F(CommandLine, AStopSignalEndsAStartThatWaitsOnAPipe) {
    const fs::path silent = dir / "silent";
    ASSERT_EQ(::mkfifo(silent.c_str(), 0600), 0);
    const std::string sheet = write("calm.toml", "").string();
    const std::string save = " --data-dir " + (dir / "save").string();
    const std::string report = " --report " + (dir / "report").string();
    const std::string named = " '" + silent.string() + "'; ";
    struct Case {
        std::string args;
        int exitCode;
        std::string line;
    };
    const std::vector<Case> cases = {
        {save + " --tuning " + silent.string(), 0,
         "raft: --tuning: stopped while reading" + named + "the game did not start\n"},
        {save + " --script " + silent.string(), 0,
         "raft: --script: stopped while reading" + named + "the game did not start\n"},
        {" --autoplay idle --tuning " + silent.string() + report, 1,
         "raft: --tuning: stopped while reading" + named +
             "nothing was played; no series written\n"},
        {" --autoplay idle --compare " + sheet + " " + silent.string() + report, 1,
         "raft: --compare: stopped while reading" + named +
             "nothing was played; no series written\n"},
    };
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        for (const Case& c : cases) {
            BackgroundProcess game(RAFT_EXECUTABLE " --headless" + c.args);
            ASSERT_TRUE(game.started());
            ::usleep(500'000);
            game.signal(signal);
            EXPECT_EQ(game.wait(std::chrono::seconds(4)), c.exitCode)
                << signal << c.args << ": " << game.output();
            EXPECT_EQ(game.output(), c.line) << signal << c.args;
            EXPECT_FALSE(fs::exists(dir / "save")) << c.args;
            EXPECT_FALSE(fs::exists(dir / "report")) << c.args;
        }
    }
}

TEST_F(CommandLine, AScriptMayStartWithAByteOrderMark) {
    const fs::path dump = dir / "d.json";
    // The three bytes are the UTF-8 byte order mark; left in place, they would become part of the
    // first command's name. A hex escape takes in every hex digit that follows, and \xBF ends
    // properly only because 'w' is not one; a script starting with "dump" would need the literal
    // split there.
    const fs::path script = write("bom.txt", "\xEF\xBB\xBFwait 0.2\ndump " + dump.string() + "\n");
    const ProcessResult run =
        raft("--headless --data-dir " + (dir / "save").string() + " --script " + script.string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(fs::exists(dump));
}

TEST_F(CommandLine, BadAutoplayCommandLinesNameTheirFlagAndExitWithTwo) {
    write("file", "not a folder");
    const std::string report = " --report " + (dir / "report").string();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--autoplay lazy" + report, "--autoplay: unknown policy 'lazy'"},
        {"--autoplay casual", "--report"},
        {"--autoplay casual --report ''", "--report"},
        {"--autoplay casual --days 0" + report, "--days: '0'"},
        {"--autoplay casual --days 3651" + report, "--days: '3651'"},
        {"--autoplay casual --days 1.5" + report, "--days: '1.5'"},
        {"--days 2" + report, "--days: only with --autoplay"},
        {"--report " + (dir / "report").string(), "--report: only with --autoplay"},
        {"--autoplay idle --tuning /nonexistent/sheet.toml" + report, "--tuning"},
        {"--autoplay idle --report " + (dir / "file" / "report").string(),
         "--report: cannot write"},
        // The series and the charts would go straight into the system's own directories,
        // as a save would with --data-dir (whose cases above try "/" with the same check).
        // Even root cannot write into these, so a game with the fault writes nothing here.
        {"--autoplay idle --report /sys/", "--report: '/sys/' is a system directory"},
        {"--autoplay idle --report /usr/../proc/self",
         "--report: '/usr/../proc/self' is a system directory"},
        {"--autoplay idle --compare " + (dir / "file").string() + " " + (dir / "file").string() +
             " --report /sys",
         "--report: '/sys' is a system directory"},
    };
    for (const auto& [args, named] : cases) {
        const ProcessResult run = raft("--headless " + args);
        EXPECT_EQ(run.exitCode, 2) << args << ": " << run.output;
        EXPECT_NE(run.output.find(named), std::string::npos) << args << ": " << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }
    EXPECT_FALSE(fs::exists(dir / "report" / "series.sqlite"));
}

// The bot's save is a scratch one: the player's own data directory is never made or read.
TEST_F(CommandLine, AutoplayWritesItsSeriesAndLeavesThePlayersSaveAlone) {
    // No --data-dir is given, so a normal run would save under XDG_DATA_HOME. Pointing that at a
    // folder that does not exist yet makes any use of the player's location visible.
    const ProcessResult run =
        raft("--headless --autoplay idle --days 1 --seed 4 --report " + (dir / "report").string(),
             "XDG_DATA_HOME=" + (dir / "xdg").string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(fs::exists(dir / "report" / "series.sqlite"));
    EXPECT_FALSE(fs::exists(dir / "report" / "series.sqlite.part"));
    EXPECT_FALSE(fs::exists(dir / "xdg"));
}

// A comparison stands on both of its sheets: one that is missing or does not parse, or a
// second source of tuning, stops it before anything is played.
TEST_F(CommandLine, BadComparisonsNameTheirSheetAndExitWithTwo) {
    const std::string sheet = write("busy.toml", "gathering.spawnInterval = 0.5\n").string();
    const std::string broken = write("broken.toml", "gathering.spawnInterval = = 1\n").string();
    fs::create_directories(dir / "empty");
    // A series.sqlite that is not a database, and a database that holds no policy's series.
    fs::create_directories(dir / "garbage");
    write("garbage/series.sqlite", "not a database\n");
    fs::create_directories(dir / "other");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "other" / "series.sqlite").c_str(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('x')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    const std::string report = " --report " + (dir / "report").string();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--compare " + sheet + " " + sheet + " --tuning " + sheet + report,
         "--compare: each run plays by its own sheet; leave out --tuning"},
        {"--compare /nonexistent/a.toml " + sheet + report, "/nonexistent/a.toml"},
        {"--compare " + sheet + " " + broken + report, "'" + broken + "' is not a TOML sheet"},
        {"--compare " + sheet + report, "--compare"},
        {"--compare " + (dir / "empty").string() + " " + sheet + report,
         "'" + (dir / "empty").string() + "' holds no series.sqlite"},
        {"--compare " + sheet + " " + (dir / "garbage").string() + report,
         "'" + (dir / "garbage" / "series.sqlite").string() + "' is not a series"},
        {"--compare " + (dir / "other").string() + " " + sheet + report,
         "'" + (dir / "other" / "series.sqlite").string() + "' is not a series"},
        {"--compare " + sheet + " " + sheet + " --data-dir " + (dir / "save").string() + report,
         "--compare: each run keeps a scratch save of its own"},
    };
    for (const auto& [args, named] : cases) {
        const ProcessResult run = raft("--headless --autoplay idle " + args);
        EXPECT_EQ(run.exitCode, 2) << args << ": " << run.output;
        EXPECT_NE(run.output.find(named), std::string::npos) << args << ": " << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }
    const ProcessResult alone = raft("--headless --compare " + sheet + " " + sheet);
    EXPECT_EQ(alone.exitCode, 2) << alone.output;
    EXPECT_NE(alone.output.find("--compare: only with --autoplay"), std::string::npos)
        << alone.output;
    EXPECT_FALSE(fs::exists(dir / "report" / "a" / "series.sqlite"));
    EXPECT_FALSE(fs::exists(dir / "report" / "b" / "series.sqlite"));
}

// A sheet of one key 20,000 levels deep is one warning naming it and its line, and the run
// plays on with every value at its default; a comparison refuses it before it plays.
TEST_F(CommandLine, ASheetNestedTooDeepIsOneLineAndNoCrash) {
    std::string key = "a";
    for (int i = 0; i < 20000; ++i) {
        key += ".a";
    }
    const std::string deep = write("deep.toml", key + " = 1\n").string();
    const std::string sheet = write("busy.toml", "gathering.spawnInterval = 0.5\n").string();
    const std::string report = " --report " + (dir / "report").string();
    const std::string said = deep + ":1: nests deeper than 64 levels";
    const std::vector<std::string> played = {
        "--seconds 1 --data-dir " + (dir / "save").string() + " --tuning " + deep,
        "--autoplay idle --days 1 --tuning " + deep + report,
    };
    for (const std::string& args : played) {
        const ProcessResult run = raft("--headless " + args);
        EXPECT_EQ(run.exitCode, 0) << args << ": " << run.output;
        EXPECT_NE(run.output.find(said), std::string::npos) << args << ": " << run.output;
        EXPECT_EQ(run.output.find(said, run.output.find(said) + 1), std::string::npos)
            << run.output;
    }
    const ProcessResult compared =
        raft("--headless --autoplay idle --compare " + sheet + " " + deep + report);
    EXPECT_EQ(compared.exitCode, 2) << compared.output;
    EXPECT_NE(compared.output.find("'" + deep + "' is not a tuning sheet (line 1: it nests deeper"),
              std::string::npos)
        << compared.output;
    EXPECT_EQ(std::count(compared.output.begin(), compared.output.end(), '\n'), 1)
        << compared.output;
}

// Two sheets played, then those two runs compared again as folders with nothing played.
TEST_F(CommandLine, AComparisonWritesBothSeriesAndTakesEarlierRunsAsFolders) {
    const std::string calm = write("calm.toml", "").string();
    const std::string busy = write("busy.toml", "gathering.spawnInterval = 0.5\n").string();
    const fs::path report = dir / "report";
    const ProcessResult run = raft("--headless --autoplay idle --seed 4 --compare " + calm + " " +
                                   busy + " --report " + report.string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const char* side : {"a", "b"}) {
        EXPECT_TRUE(fs::exists(report / side / "series.sqlite")) << side;
        EXPECT_FALSE(fs::exists(report / side / "series.sqlite.part")) << side;
    }
    // Here the folders a and b of the first report stand where the sheets stood, and the report
    // goes to a new place so the originals stay as they were for the comparison below.
    const ProcessResult again =
        raft("--headless --autoplay idle --compare " + (report / "a").string() + " " +
             (report / "b").string() + " --report " + (dir / "again").string());
    EXPECT_EQ(again.exitCode, 0) << again.output;
    // With both sides already played, a line announcing an autoplay would mean a run was made
    // again.
    EXPECT_EQ(again.output.find("autoplay by"), std::string::npos) << again.output;
    for (const char* side : {"a", "b"}) {
        std::ifstream first(report / side / "series.sqlite", std::ios::binary);
        std::ifstream copy(dir / "again" / side / "series.sqlite", std::ios::binary);
        // The default-made iterator marks the end of the stream, so each string holds its whole
        // file byte for byte. The originals were checked to exist above, so two unopened files
        // cannot pass as equal.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}),
                  std::string(std::istreambuf_iterator<char>(copy), {}))
            << side;
    }
}
