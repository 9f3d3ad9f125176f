/*
 * Tests the script language of the game from text to effect. Parsing gives either a list of
 * commands or an error with its line, and running the list on a GameApp drives frames, clock,
 * saved keys and pointer, returning an error only when a command fails. The games here use
 * in-memory stores, so only the file tests touch the disk, in a directory of their own. Those
 * cover limits on reading script files and what is left behind when a write fails.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/game_app.hpp"
#include "app/script.hpp"
#include "app/state_dump.hpp"
#include "engine/button.hpp"
#include "engine/camera.hpp"
#include "engine/canvas.hpp"
#include "engine/collider.hpp"
#include "engine/widget.hpp"
#include "game/state/data_controller.hpp"
#include "scratch_dir.hpp"

using namespace raft::app;
using raft::game::DataController;

namespace {

// Unwraps a script that is expected to parse. A parse error is recorded as a test failure and an
// empty script comes back, because the fatal assertions cannot be used in a function that returns
// a value. Callers that index the commands should therefore check their number first or use at().
Script parseOk(std::string_view text, bool allowSet = true) {
    auto parsed = parseScript(text, allowSet);
    if (auto* error = std::get_if<ScriptError>(&parsed)) {
        ADD_FAILURE() << "line " << error->line << ": " << error->message;
        return {};
    }
    return std::get<Script>(parsed);
}

}  // namespace

TEST(Script, ReadsCommandsCommentsAndBlankLines) {
    const Script script = parseOk(
        "# a comment\n"
        "\n"
        "wait 1.5   # trailing comment\n"
        "frames 3\n"
        "focus lost\n"
        "focus gained\n"
        "clock +3600\n"
        "set wood 12.5\n"
        "set tutorialShown 1,2\n"
        "dump out/state.json\n"
        "log hello   there\n");
    // Eleven lines go in. The comment line and the blank one give no command, which leaves nine.
    ASSERT_EQ(script.commands.size(), 9u);
    EXPECT_EQ(script.commands[0].kind, ScriptCommand::Kind::Wait);
    // Waits are turned into frames when parsed, at 60 to the second: 1.5 * 60 = 90.
    EXPECT_EQ(script.commands[0].frames, 90u);
    // Lines that give no command are still counted, so the number matches what an editor shows.
    EXPECT_EQ(script.commands[0].line, 3);
    EXPECT_EQ(script.commands[1].frames, 3u);
    EXPECT_EQ(script.commands[4].seconds, 3600.0);
    // The type of the key decides how its text is read: wood becomes a double, while "1,2" below
    // is kept as text.
    EXPECT_EQ(script.commands[5].value, raft::device::Value(12.5));
    EXPECT_EQ(script.commands[6].value, raft::device::Value(std::string("1,2")));
    EXPECT_EQ(script.commands[7].text, "out/state.json");
    // Spaces within the message are kept as written.
    EXPECT_EQ(script.commands[8].text, "hello   there");
}

// The parser stops at the first bad line, so a text with two of them reports the earlier one. Each
// case checks only a part of the message, enough to see that the right complaint was made.
TEST(Script, BadLinesStopWithTheirLineNumber) {
    struct Case {
        const char* text;
        int line;
        const char* messagePart;
    };
    // The century limit applies to the sum of the clock steps: 3000000000 s alone is allowed, but
    // a second such step makes 6000000000 and is refused at its own line.
    const std::vector<Case> cases = {
        {"jump 3", 1, "unknown command 'jump'"},
        {"wait\nwait soon", 1, "wait needs"},
        {"wait 1\nwait -2", 2, "wait needs"},
        {"frames 1.5", 1, "frames needs"},
        {"frames", 1, "frames needs"},
        {"focus sideways", 1, "focus needs"},
        {"clock 60", 1, "clock needs +SECONDS"},
        {"clock +abc", 1, "clock needs"},
        {"wait 1e8", 1, "from 0 to 10000000"},
        // A century forward in all, whatever the steps; past it the clock would wrap round.
        {"clock +1e10", 1, "a century"},
        {"clock +3000000000\nclock +3000000000", 2, "a century"},
        {"set", 1, "no persistent key"},
        {"set nothing 1", 1, "no persistent key named 'nothing'"},
        {"set boatLevel two", 1, "a whole number"},
        {"set boatLevel 99999999999", 1, "a whole number"},
        {"set soundOn maybe", 1, "true or false"},
        {"set wood", 1, "a number"},
        {"\n\ndump", 3, "dump needs a file name"},
        {"screenshot", 1, "screenshot needs a file name"},
        {"click", 1, "click needs the name"},
        {"tap-object", 1, "tap-object needs the name"},
        {"hold-object FloatObject", 1, "hold-object needs a tag and a number of seconds"},
        {"hold-object 3", 1, "hold-object needs"},
        {"pointer 10 20", 1, "pointer needs X Y down|up"},
        {"pointer 10 20 sideways", 1, "pointer needs"},
        {"pointer 600 20 down", 1, "pointer needs"},
        {"pointer 10 -1 up", 1, "pointer needs"},
        {"hints", 1, "hints needs 'on' or 'off'; got ''"},
        {"hints yes", 1, "hints needs 'on' or 'off'; got 'yes'"},
    };
    for (const auto& c : cases) {
        auto parsed = parseScript(c.text, true);
        // Must be fatal, since std::get below throws if the text was accepted after all.
        ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed)) << c.text;
        const auto& error = std::get<ScriptError>(parsed);
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_NE(error.message.find(c.messagePart), std::string::npos)
            << c.text << " -> " << error.message;
    }
}

// Scripts are written by the names in the README, so its table is the game's own: a command
// added, renamed or described anew shows there too.
TEST(Script, ReadmeListsEveryCommandAsTheGameDescribesThem) {
    // The path comes from the build. If the file cannot be opened the text stays empty, and the
    // search for the markers fails below.
    std::ifstream in(std::string(RAFT_SOURCE_DIR) + "/README.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string readme = text.str();
    // The newline is part of the marker, so the text cut out starts right at the first line of the
    // table.
    const std::string begin = "<!-- script-commands:begin -->\n";
    const auto from = readme.find(begin);
    const auto to = readme.find("<!-- script-commands:end -->");
    // Both positions must be valid before the arithmetic below, as npos would give a meaningless
    // start and length.
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    // The length is the distance between the markers less the begin marker itself. The comparison
    // is exact, so a space too many in the README also fails.
    EXPECT_EQ(readme.substr(from + begin.size(), to - from - begin.size()), scriptCommandsTable())
        << "put this table between the README's markers:\n"
        << scriptCommandsTable();
}

TEST(Script, SetIsRefusedOutsideDevelopmentBuilds) {
    auto parsed = parseScript("log ok\nset wood 5\n", false);
    ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed));
    EXPECT_EQ(std::get<ScriptError>(parsed).line, 2);
    EXPECT_NE(std::get<ScriptError>(parsed).message.find("development builds"), std::string::npos);
}

TEST(Script, RunsOnTheGameAndDumpsWhatItReads) {
    GameApp app(raft::device::SaveStore::openInMemory(), *raft::device::Culture::named("en-US"), 3);
    const auto before = app.device().clock().now();
    const Script script = parseOk("wait 0.5\nclock +7200\nset boatLevel 4\nframes 2\n");
    // An empty result means success; it holds an error only when a command failed.
    ASSERT_FALSE(runScript(script, app));
    // Half a second is 30 frames and the frames command adds 2. Moving the clock and setting a key
    // take no frame.
    EXPECT_EQ(app.frameCount(), 32u);
    // At least two hours and not exactly, because the clock may also move on while the script
    // runs.
    EXPECT_GE(app.device().clock().now() - before, std::chrono::hours(2));
    EXPECT_EQ(DataController::boatLevel.get(), 4);

    const auto dump = nlohmann::json::parse(dumpState(app));
    EXPECT_EQ(dump["activeScene"], "Main");
    EXPECT_TRUE(dump["activePanels"].is_array());
    EXPECT_EQ(dump["boatLevel"], 4);
    // Widening the float 1.27f to a double would give about 1.26999998, which is not equal to
    // 1.27. The dump must write the short form.
    EXPECT_EQ(dump["gameVersion"], 1.27);  // the float as the game shows it
    EXPECT_EQ(dump["offlineEarningPerMin"], 20.0);
    EXPECT_EQ(dump["reviewRequested"], false);  // never written, read as the game reads it
    EXPECT_EQ(dump["loadingSceneName"], "");
    // Keys that were never written must be in the dump as well, so a reader need not tell a
    // missing key from a zero.
    for (const auto& key : DataController::allKeys()) {
        EXPECT_TRUE(dump.contains(std::string(key.name))) << key.name;
    }
}

namespace {

// Counts the taps its collider gets and drifts along x, as a floating material does.
class Drifter : public raft::engine::Behaviour {
  public:
    // The scene builder creates the object, so the test reads these static counters instead of
    // looking up the instance. They outlive a scene and must be reset before use.
    static inline int taps = 0;
    static inline int framesHeld = 0;
    void onTap() override { ++taps; }
    void onFrame(float dt) override {
        const auto& input = engine().input();
        // Not checked for null: the scene has to contain a camera tagged MainCamera.
        auto* camera = engine().mainCamera();
        const glm::vec3 here = camera->worldToScreenPoint(transform().position());
        // Compared before the move below, so it asks whether the pointer is within 2 pixels of
        // where the object stands now. A pointer left at its first position would soon fall
        // behind.
        if (input.pointerHeld && glm::distance(glm::vec2(here), input.pointerPosition) < 2.0f) {
            ++framesHeld;
        }
        // Moves by the frame time, which is one unit a second along x.
        transform().translate({dt, 0.0f, 0.0f});
    }
};

// A scene with a button at the top of the screen and a tagged drifting collider.
void buildPointerScene(raft::engine::Scene& scene) {
    using namespace raft::engine;
    auto& cam = scene.createObject("cam");
    cam.setTag("MainCamera");
    // Stands back from the origin, where the floater starts out, so that the floater is in view.
    cam.transform().setLocalPosition({0, 0, -10});
    cam.addBehaviour<Camera>();
    auto& canvas = scene.createObject("Canvas");
    canvas.addBehaviour<Canvas>();
    auto& go = canvas.createChild("Go");
    auto& widget = go.addBehaviour<Widget>();
    widget.anchorTo(Anchor::Top);
    // The raw pointer positions in the test depend on this size and on the anchor at the top.
    widget.size = {200, 100};
    go.addBehaviour<Button>();
    auto& floater = scene.createObject("Floater");
    floater.setTag("FloatObject");
    // The floater needs a collider for taps to reach its behaviour.
    Collider::sphere(floater, 0.5f);
    floater.addBehaviour<Drifter>();
}

}  // namespace

TEST(Script, PointerCommandsReachButtonsAndObjects) {
    GameApp app(raft::device::SaveStore::openInMemory(), *raft::device::Culture::named("en-US"), 3);
    app.engine().registerScene("Pointer", buildPointerScene);
    app.engine().loadScene("Pointer");
    int clicks = 0;
    // Kept across all the scripts below, which works because none of them loads another scene.
    auto* go = app.engine().findByName("Go");
    go->getBehaviour<raft::engine::Button>()->onClick = [&] { ++clicks; };
    Drifter::taps = 0;
    Drifter::framesHeld = 0;

    // The first tap finds the object by its name and the second by its tag. Both reach the same
    // floater, hence two taps.
    ASSERT_FALSE(runScript(parseOk("click Go\ntap-object Floater\ntap-object FloatObject\n"), app));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Drifter::taps, 2);

    // The button's rectangle is the top 100 pixels' middle 200: pointers from the top left.
    ASSERT_FALSE(runScript(parseOk("pointer 270 50 down\nframes 1\n"), app));
    // Down alone presses the button without clicking it. The frame after it is what lets the
    // button see the pointer.
    EXPECT_TRUE(go->getBehaviour<raft::engine::Button>()->isPressed());
    // The pointer stayed down between the two scripts, since its state belongs to the game and not
    // to a script. Letting go over the button completes the click.
    ASSERT_FALSE(runScript(parseOk("pointer 270 50 up\nframes 1\n"), app));
    EXPECT_EQ(clicks, 2);

    // Holding follows the drifting object every frame.
    ASSERT_FALSE(runScript(parseOk("hold-object FloatObject 0.5\n"), app));
    // Half a second is 30 frames, and one of them may miss.
    EXPECT_GE(Drifter::framesHeld, 29);
    // The command lets go by itself when the time is up.
    EXPECT_FALSE(app.engine().input().pointerHeld);

    // A name with nothing behind it stops the script at its line.
    for (const char* text : {"frames 1\nclick Nothing", "frames 1\ntap-object Nothing",
                             "frames 1\nhold-object Nothing 1"}) {
        auto error = runScript(parseOk(text), app);
        ASSERT_TRUE(error) << text;
        EXPECT_EQ(error->line, 2) << text;
        EXPECT_NE(error->message.find("'Nothing'"), std::string::npos) << error->message;
    }
}

TEST(Script, AByteOrderMarkAtTheStartIsNoPartOfTheFirstCommand) {
    // The three bytes are the UTF-8 byte order mark, which some editors put at the start of a
    // file.
    const Script script = parseOk("\xEF\xBB\xBFwait 1\nframes 2\n");
    ASSERT_EQ(script.commands.size(), 2u);
    EXPECT_EQ(script.commands[0].kind, ScriptCommand::Kind::Wait);
    EXPECT_EQ(script.commands[0].line, 1);
    // A file with nothing but the mark is an empty script, not an error.
    EXPECT_TRUE(parseOk("\xEF\xBB\xBF").commands.empty());
    EXPECT_EQ(parseOk("\xEF\xBB\xBF# a comment\nframes 1").commands.size(), 1u);

    // Anywhere else it is text like any other.
    auto later = parseScript("wait 1\n\xEF\xBB\xBFwait 1\n", true);
    ASSERT_TRUE(std::holds_alternative<ScriptError>(later));
    EXPECT_EQ(std::get<ScriptError>(later).line, 2);
}

TEST(Script, LinesAreAtMost4096Bytes) {
    // "log " takes 4 bytes, so this text fills the line to exactly 4096. The newline does not
    // count.
    const std::string fits(maxScriptLineBytes - 4, 'x');
    EXPECT_EQ(parseOk("log " + fits + "\n").commands.at(0).text, fits);
    // A last line without a newline is held to the same limit.
    EXPECT_EQ(parseOk("log " + fits).commands.size(), 1u);
    struct Case {
        std::string text;
        int line;
    };
    // One byte too many is enough, whatever it is: a letter, part of a comment, a space or a
    // carriage return. The line of 10 MiB must give the same short message as the others.
    const std::vector<Case> cases = {
        {"log " + fits + "x\n", 1},
        {"wait 1\nlog " + std::string(10 * 1024 * 1024, 'x'), 2},
        {"wait 1\n\n# " + std::string(5000, '#') + "\n", 3},  // comments count too
        {"log " + fits + "\r\n", 1},                          // and a carriage return
        {"wait 1\n" + std::string(5000, ' ') + "\n", 2},
    };
    for (const auto& c : cases) {
        // The limit holds whether or not set is allowed, and with the same message.
        for (const bool allowSet : {false, true}) {
            auto parsed = parseScript(c.text, allowSet);
            ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed)) << c.line;
            const auto& error = std::get<ScriptError>(parsed);
            EXPECT_EQ(error.line, c.line);
            EXPECT_EQ(error.message, "the line is longer than 4096 bytes");
        }
    }
}

namespace {

// Gives the file tests a directory whose name starts with this prefix.
struct ScriptFiles : ScratchDirTest {
    ScriptFiles() : ScratchDirTest("raft-script") {}
};

// Files up to this size and no larger, even where no size is known in advance.
TEST_F(ScriptFiles, AreReadToOneMebibyteAndNoFurther) {
    struct Case {
        std::filesystem::path file;
        std::size_t size;  // what to write there first; 0 for a device
        bool reads;
    };
    const std::vector<Case> cases = {
        {dir / "empty.txt", 0, true},
        {dir / "full.txt", maxScriptBytes, true},
        {dir / "over.txt", maxScriptBytes + 1, false},
        {dir / "far-over.txt", 20 * maxScriptBytes, false},
        {"/dev/zero", 0, false},
    };
    for (const auto& c : cases) {
        // The device is only read, so just the files in the test's own directory are written. The
        // temporary stream closes at the end of its statement, before the file is read.
        if (c.file.parent_path() == dir) {
            std::ofstream(c.file, std::ios::binary) << std::string(c.size, '#');
        }
        std::string error;
        // /dev/zero never ends and reports no useful size, so the reader can refuse it only by
        // stopping once it has read past the limit.
        const auto text = readScriptFile(c.file, error);
        EXPECT_EQ(text.has_value(), c.reads) << c.file;
        if (text) {
            EXPECT_EQ(text->size(), c.size);
        } else {
            EXPECT_EQ(error, "'" + c.file.string() + "' is larger than 1 MiB");
        }
    }
    std::string error;
    EXPECT_FALSE(readScriptFile(dir / "missing.txt", error));
    EXPECT_EQ(error,
              "cannot read '" + (dir / "missing.txt").string() + "': No such file or directory");
}

// A pipe nobody writes to is refused after the wait, not waited on for ever; the game waits
// 5 s, and a bad script file of any kind stops it before the game runs (cli_test).
TEST_F(ScriptFiles, APipeNobodyWritesToIsGivenUpOnAfterTheWait) {
    const std::filesystem::path silent = dir / "silent";
    // Opening such a pipe for reading normally blocks until a writer turns up, which is the hang
    // this test guards against.
    ASSERT_EQ(::mkfifo(silent.c_str(), 0600), 0);
    std::string error;
    // A wait of 200 ms keeps the test short, and the message must name the wait that was given.
    EXPECT_FALSE(readScriptFile(silent, error, 200));
    EXPECT_EQ(error, "cannot read '" + silent.string() + "': nothing came through it for 200 ms");
}

// Writes past RLIMIT_FSIZE fail with EFBIG, as on a full disk, for this process only.
class FileSizeLimit {
  public:
    // The signal is ignored before the limit is lowered, because SIGXFSZ ends the process by
    // default and a write would then never return EFBIG. Only the soft limit changes; lowering the
    // hard one could not be undone without privileges.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undone in reverse order: the limit is raised again before the signal gets its old handler
    // back.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    // A copy would restore the old settings a second time, perhaps while another limit is in
    // force.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

// A write that fails part of the way leaves no file behind that it made, says why, and
// is told from a bad script; what was there already is never removed.
TEST_F(ScriptFiles, AFailedWriteLeavesNoPartialFileAndIsNoScriptError) {
    GameApp app(raft::device::SaveStore::openInMemory(), *raft::device::Culture::named("en-US"), 3);
    ASSERT_FALSE(runScript(parseOk("frames 5\n"), app));
    const std::filesystem::path earlier = dir / "earlier.json";
    std::ofstream(earlier) << "{}";
    for (const char* command : {"dump", "screenshot"}) {
        // Three ways to fail: a new file that outgrows the limit, a folder that does not exist,
        // and a device that refuses all data.
        for (const std::filesystem::path& file :
             {dir / "new.out", dir / "missing" / "new.out", std::filesystem::path("/dev/full")}) {
            std::optional<ScriptError> error;
            {
                // The limit covers the whole process, so it is kept to this block and is gone
                // before the checks report anything.
                FileSizeLimit limit(64);
                error = runScript(parseOk(fmt::format("{} {}\nframes 1\n", command, file.string())),
                                  app);
            }
            ASSERT_TRUE(error) << command << ' ' << file;
            // Tells a full disk from a mistake in the script, so the caller can treat the two
            // differently.
            EXPECT_TRUE(error->writeFailed);
            EXPECT_EQ(error->line, 1);
            EXPECT_NE(error->message.find("cannot write '" + file.string() + "': "),
                      std::string::npos)
                << error->message;
            // The device was there before and must still be a device, while the other two paths
            // must not exist.
            EXPECT_TRUE(file == "/dev/full" ? std::filesystem::is_character_file(file)
                                            : !std::filesystem::exists(file))
                << command << ' ' << file;
        }
        EXPECT_FALSE(std::filesystem::exists(dir / "missing")) << "no folder is made for it";

        {
            FileSizeLimit limit(64);
            // The write has to fail here too, or the check that the file stays would prove
            // nothing.
            EXPECT_TRUE(runScript(parseOk(fmt::format("{} {}\n", command, earlier.string())), app));
        }
        EXPECT_TRUE(std::filesystem::exists(earlier)) << "not made by the write: it stays";

        // And with room for it, it is written whole.
        const auto whole = dir / fmt::format("whole-{}.out", command);
        EXPECT_FALSE(runScript(parseOk(fmt::format("{} {}\n", command, whole.string())), app));
        // A whole file is larger than 64 bytes, which confirms that the limit above did cut the
        // writes short.
        EXPECT_GT(std::filesystem::file_size(whole), 64u);
    }
}

}  // namespace

// Past the year 2262, where nanoseconds since 1970 end, a century on: the time-away stamp
// says 2362, not a year in the 1700s.
TEST(Script, TheClockMovesACenturyPast2262WithoutWrapping) {
    GameApp app(raft::device::SaveStore::openInMemory(), *raft::device::Culture::named("en-US"), 3);
    const raft::device::DateTime start = std::chrono::sys_days{std::chrono::year{2262} / 3 / 1};
    // Pinned so that time moves only by the script's steps and the difference below can be
    // compared exactly.
    app.device().clock().pin(start);
    // The steps add up to 3155760000 s, which is 36525 days of 86400 s and just within the century
    // a script may move. From 1 March 2262 that leads to early March 2362.
    ASSERT_FALSE(runScript(parseOk("clock +1000000000\nclock +2155760000\nframes 1\n"), app));
    const auto now = app.device().clock().now();
    EXPECT_EQ(now - start, std::chrono::seconds(3'155'760'000));
    DataController::updateLastPlayedTimeStamp();
    const std::string stamp = DataController::lastPlayedTimeStamp;
    // The year is matched with the slash before it and the space after it, so these digits
    // elsewhere in the stamp would not pass.
    EXPECT_NE(stamp.find("/2362 "), std::string::npos) << stamp;
    // The stamp holds whole seconds, so the clock is rounded down before the two are compared.
    EXPECT_EQ(app.device().culture().parseDateTime(stamp),
              std::chrono::floor<std::chrono::seconds>(now));
}
