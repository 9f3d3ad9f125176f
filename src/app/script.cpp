/*
 * Turns the text of a QA script into checked commands and plays them on a running game. The
 * `commands` table drives it: parseScript looks up a line's first word there and lets that row's
 * parser build a ScriptCommand or an error message, and runScript later finds the row again by the
 * command's kind and calls its run function. Badly written lines are thus refused before the game
 * plays any of them, while a missing object or an unwritable file shows up only during the run.
 * Parsing carries one total from line to line, the seconds the clock has been moved. The same
 * table is printed for the README, so a new command needs a row there as well as its functions.
 */
#include "app/script.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "app/game_app.hpp"
#include "app/output_file.hpp"
#include "app/parse.hpp"
#include "app/press_button.hpp"
#include "app/state_dump.hpp"
#include "device/file_io.hpp"
#include "device/log_text.hpp"
#include "engine/button.hpp"
#include "engine/camera.hpp"
#include "engine/canvas.hpp"
#include "engine/collider.hpp"
#include "engine/screen.hpp"
#include "engine/widget.hpp"
#include "game/flow/follow_save.hpp"
#include "game/flow/game_controller.hpp"
#include "game/state/data_controller.hpp"
#include "kits/ad_kit.hpp"
#include "tuning/sheet_file.hpp"

namespace raft::app {

namespace {

// The result is a view into the caller's text, not a copy. '\r' counts as blank so that lines
// ending in "\r\n" read the same as those ending in '\n'.
std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    // Text with nothing but blanks has to leave here, because substr throws when its start is
    // npos.
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Splits off the first word; the rest keeps its inner spaces.
std::pair<std::string_view, std::string_view> splitWord(std::string_view s) {
    // Trimming first keeps leading blanks from giving an empty first word. " set  name  A B "
    // splits into "set" and "name  A B".
    s = trim(s);
    const auto space = s.find_first_of(" \t");
    if (space == std::string_view::npos) {
        return {s, {}};
    }
    return {s.substr(0, space), trim(s.substr(space))};
}

std::optional<std::uint64_t> secondsToFrames(std::string_view s) {
    auto seconds = parseNumber<double>(s);
    if (!seconds || *seconds < 0.0 || *seconds > maxRunSeconds) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(std::llround(*seconds / GameApp::fixedFrameTime));
}

// Script pointers are in design pixels from the top left, as a screenshot shows them.
constexpr glm::vec2 designSize = engine::designSize;

// The match is exact, including case. The pointer refers to the game's own key entry, so the
// caller does not own it; nullptr means no key has that name.
const game::StoredKey* findKey(std::string_view name) {
    for (const auto& key : game::DataController::allKeys()) {
        if (key.name == name) {
            return &key;
        }
    }
    return nullptr;
}

// The key's type decides how the text is read, not the look of the text: "1" becomes true for a
// Bool key, the number 1 for an Int key and the string "1" for a Text key. nullopt means the text
// does not fit the type; Text takes anything, even nothing.
std::optional<device::Value> parseValue(device::ValueType type, std::string_view text) {
    switch (type) {
        case device::ValueType::Bool:
            if (text == "true" || text == "1") {
                return device::Value(true);
            }
            if (text == "false" || text == "0") {
                return device::Value(false);
            }
            return std::nullopt;
        case device::ValueType::Int:
            if (auto v = parseNumber<std::int32_t>(text)) {
                return device::Value(*v);
            }
            return std::nullopt;
        case device::ValueType::Float:
            if (auto v = parseNumber<float>(text)) {
                return device::Value(*v);
            }
            return std::nullopt;
        case device::ValueType::Double:
            if (auto v = parseNumber<double>(text)) {
                return device::Value(*v);
            }
            return std::nullopt;
        case device::ValueType::Text:
            return device::Value(std::string(text));
    }
    return std::nullopt;
}

// These phrases complete the message in parseSet, "the value must be ...".
const char* typeName(device::ValueType type) {
    switch (type) {
        case device::ValueType::Bool:
            return "true or false";
        case device::ValueType::Int:
            return "a whole number";
        case device::ValueType::Float:
        case device::ValueType::Double:
            return "a number";
        case device::ValueType::Text:
            return "text";
    }
    return "a value";
}

}  // namespace

std::optional<std::string> readScriptFile(const std::filesystem::path& file, std::string& error,
                                          int waitMilliseconds) {
    using device::file_io::StartFile;
    // The path goes into a one-line message, so it is made printable before it is used in one.
    const std::string name = device::printable(file.string());
    StartFile read = device::file_io::readStartFile(
        file, maxScriptBytes, device::file_io::Accept::AnyFile, waitMilliseconds);
    // A file over the limit gets its own message with the limit in it; every other failed read is
    // explained by whyNotRead.
    if (read.end == StartFile::End::TooLarge) {
        error = fmt::format("'{}' is larger than {} MiB", name, maxScriptBytes / (1024 * 1024));
        return std::nullopt;
    }
    if (read.end != StartFile::End::Read) {
        error = fmt::format("cannot read '{}': {}", name, device::file_io::whyNotRead(read));
        return std::nullopt;
    }
    // The text is a member of a local, which a plain return would copy, so it is moved explicitly.
    return std::move(read.text);
}

namespace {

using Kind = ScriptCommand::Kind;
using Parsed = std::variant<ScriptCommand, std::string>;  // the command, or why the line is bad
using Outcome = std::optional<ScriptError>;               // why the script stops here, if it does

// A line as its command reads it: the words after the command's name, and what the
// script's earlier lines did that bounds this one.
struct Line {
    // A trimmed view into the script's text. A parser has to copy whatever it puts in a command,
    // because the commands outlive the parse.
    std::string_view args;
    bool allowSet;
    // A reference to the total in parseScript, so what parseClock adds is still there for later
    // lines, although each Line is a temporary passed as const.
    double& clockMoved;  // how far the earlier lines moved the clock, in seconds
};

// One of two words a command takes, and what the line then does.
struct Word {
    // Empty in an unused slot; Command::makes relies on this to skip it.
    std::string_view text;
    Kind kind;
    bool on = false;
};

// A command of the scripts: how its lines read, how it runs, and its row in the README's
// table of commands.
struct Command {
    std::string_view name;
    // For a command that takes one of two words this is only a starting value: parseWord replaces
    // it with the kind of the word it matched.
    Kind kind;
    std::array<std::string_view, 2> forms;  // how its lines are written; the second may be empty
    std::string_view does;
    // The row itself is passed in so that one parser can serve several rows, taking the command's
    // name and words from it.
    Parsed (*parse)(const Command&, const Line&);
    Outcome (*run)(GameApp&, const ScriptCommand&);
    std::array<Word, 2> words{};  // for a command that takes one of two words

    ScriptCommand make() const {
        ScriptCommand out{};
        out.kind = kind;
        return out;
    }
    // True for the row's own kind and for the kinds of its words, so the `focus` row makes both
    // FocusLost and FocusGained. The test for empty text matters: an unused Word is
    // zero-initialized and its kind is therefore Wait, the first enumerator, so without the test
    // every row with a free slot would claim to make Wait.
    constexpr bool makes(Kind k) const {
        return k == kind || std::any_of(std::begin(words), std::end(words), [k](const Word& word) {
                   return !word.text.empty() && word.kind == k;
               });
    }
};

// What the commands read.

Parsed parseWait(const Command& c, const Line& line) {
    // The time is turned into frames at once, which lets `wait` and `frames` share runFrames.
    const auto frames = secondsToFrames(line.args);
    if (!frames) {
        return fmt::format("{} needs a number of seconds from 0 to {:.0f}; got '{}'", c.name,
                           maxRunSeconds, line.args);
    }
    ScriptCommand out = c.make();
    out.frames = *frames;
    return out;
}

Parsed parseFrames(const Command& c, const Line& line) {
    const auto frames = parseNumber<std::uint64_t>(line.args);
    if (!frames) {
        return fmt::format("{} needs a whole number of frames; got '{}'", c.name, line.args);
    }
    ScriptCommand out = c.make();
    out.frames = *frames;
    return out;
}

// The whole argument must equal one of the words, so "focus lost now" is refused. A row that uses
// this parser has to fill both words: an empty one would match a line without arguments.
Parsed parseWord(const Command& c, const Line& line) {
    for (const Word& word : c.words) {
        if (line.args == word.text) {
            ScriptCommand out = c.make();
            out.kind = word.kind;
            out.on = word.on;
            return out;
        }
    }
    return fmt::format("{} needs '{}' or '{}'; got '{}'", c.name, c.words[0].text, c.words[1].text,
                       line.args);
}

Parsed parseClock(const Command& c, const Line& line) {
    std::optional<double> seconds;
    // The plus sign is required and is cut off before the number is read. Without it `seconds`
    // stays empty and the line is refused below, as is a negative number after the plus.
    if (!line.args.empty() && line.args.front() == '+') {
        seconds = parseNumber<double>(line.args.substr(1));
    }
    if (!seconds || *seconds < 0.0) {
        return fmt::format("{} needs +SECONDS, such as +3600; got '{}'", c.name, line.args);
    }
    // The limit is on the sum over the script, not on one line. Two lines of 60 years each pass
    // singly, but the second brings the total to 120 years and is refused.
    line.clockMoved += *seconds;
    if (line.clockMoved > maxClockSeconds) {
        return fmt::format(
            "{} would move the clock more than {:.0f} seconds (a century) in all; got '{}'", c.name,
            maxClockSeconds, line.args);
    }
    ScriptCommand out = c.make();
    out.seconds = *seconds;
    return out;
}

Parsed parseSet(const Command& c, const Line& line) {
    // Tested before the key is looked up, so where `set` is not allowed the message is the same
    // for real and unknown keys.
    if (!line.allowSet) {
        return fmt::format("{} is only available in development builds", c.name);
    }
    // The value is all that follows the key, inner spaces included, so a Text key can be given
    // several words.
    auto [keyName, valueText] = splitWord(line.args);
    const game::StoredKey* key = findKey(keyName);
    if (key == nullptr) {
        return fmt::format("{}: no persistent key named '{}'", c.name, keyName);
    }
    auto value = parseValue(key->type, valueText);
    // A missing value is allowed only for Text keys, where "set KEY" alone stores an empty string.
    if (!value || (key->type != device::ValueType::Text && valueText.empty())) {
        return fmt::format("{} {}: the value must be {}; got '{}'", c.name, keyName,
                           typeName(key->type), valueText);
    }
    ScriptCommand out = c.make();
    out.text = std::string(keyName);
    out.value = std::move(*value);
    return out;
}

// Accepts an empty argument, so a bare `log` is valid. The parsers for file and object names
// refuse an empty one first and then come here.
Parsed parseText(const Command& c, const Line& line) {
    ScriptCommand out = c.make();
    out.text = std::string(line.args);
    return out;
}

Parsed parseFileName(const Command& c, const Line& line) {
    if (line.args.empty()) {
        return fmt::format("{} needs a file name", c.name);
    }
    return parseText(c, line);
}

Parsed parseObjectName(const Command& c, const Line& line) {
    if (line.args.empty()) {
        return fmt::format("{} needs the name of an object", c.name);
    }
    return parseText(c, line);
}

// The tag may hold spaces; the seconds are the last word.
Parsed parseHold(const Command& c, const Line& line) {
    const auto space = line.args.find_last_of(" \t");
    // With only one word there is no telling tag from time, so "hold-object 3" is refused.
    // "hold-object Big Crate 2.5" gives the tag "Big Crate" and, at 60 frames a second, 150
    // frames.
    const auto frames = space == std::string_view::npos
                            ? std::nullopt
                            : secondsToFrames(line.args.substr(space + 1));
    if (!frames) {
        return fmt::format("{} needs a tag and a number of seconds; got '{}'", c.name, line.args);
    }
    ScriptCommand out = c.make();
    out.text = std::string(trim(line.args.substr(0, space)));
    out.frames = *frames;
    return out;
}

Parsed parsePointer(const Command& c, const Line& line) {
    auto [xText, rest] = splitWord(line.args);
    // `state` is everything after Y, so a missing word or an extra one, as in "10 20 down now",
    // fails the comparison with "down" and "up".
    auto [yText, state] = splitWord(rest);
    const auto x = parseNumber<float>(xText);
    const auto y = parseNumber<float>(yText);
    // Both edges are included: 0 and the full width or height are valid positions.
    if (!x || !y || *x < 0.0f || *y < 0.0f || *x > designSize.x || *y > designSize.y ||
        (state != "down" && state != "up")) {
        return fmt::format("{} needs X Y down|up with X in 0..{} and Y in 0..{}; got '{}'", c.name,
                           designSize.x, designSize.y, line.args);
    }
    ScriptCommand out = c.make();
    out.point = {*x, *y};
    out.down = state == "down";
    return out;
}

// How the commands run.

Outcome runFrames(GameApp& app, const ScriptCommand& cmd) {
    app.frames(cmd.frames);
    return std::nullopt;
}

Outcome runFocus(GameApp& app, const ScriptCommand& cmd) {
    app.engine().setFocus(cmd.kind == Kind::FocusGained);
    return std::nullopt;
}

Outcome runAd(GameApp& app, const ScriptCommand& cmd) {
    // With no ad kit among the engine's services the command does nothing and the script goes on.
    if (auto* ads = app.engine().services().get<kits::AdKit>()) {
        if (cmd.kind == Kind::AdFailNextLoad) {
            ads->failNextLoad();
        } else {
            ads->closeNextEarly();
        }
    }
    return std::nullopt;
}

Outcome runClock(GameApp& app, const ScriptCommand& cmd) {
    // Moves the clock without running a frame; the game has to be given frames by a later command
    // to act on the time that passed.
    app.device().clock().advance(device::Clock::spanOf(cmd.seconds));
    return std::nullopt;
}

// How long a `set` waits for the game to start before it writes anyway: ten seconds of
// frames, far more than the loading scene takes.
constexpr int startUpFrames = 600;

// A value written while the game is still starting would be overwritten by the new-game
// set-up, so `set` first lets the game finish starting. Then the panels are refreshed, as
// after any purchase, so the raft and the prices follow the new value at once.
Outcome runSet(GameApp& app, const ScriptCommand& cmd) {
    // The controller is looked up on every call, because it may not exist yet in the first frames.
    auto startedUp = [&app] {
        const auto* game = game::GameController::find(app.engine());
        return game != nullptr && game->hasStartedUp();
    };
    // Runs no frame when the game has already started, and gives up early when it is asked to
    // quit.
    for (int i = 0; i < startUpFrames && !startedUp() && !app.quitRequested(); ++i) {
        app.frame();
    }
    if (!startedUp()) {
        spdlog::warn("line {}: set {}: the game has not finished starting; written anyway",
                     cmd.line, cmd.text);
    }
    // Not checked for nullptr, because parseSet has already refused names that findKey does not
    // know. A Set command built in another way must keep to that.
    const game::StoredKey* key = findKey(cmd.text);
    auto& store = app.device().store();
    // A key belongs to either the plain or the protected values, and its entry says which, so the
    // script's author need not know.
    auto& view = key->store == game::Store::Plain ? store.plain() : store.protectedValues();
    view.set(cmd.text, cmd.value);
    store.commit();
    // Comes after the write, so that what is refreshed shows the new value.
    game::followSave(app.engine());
    return std::nullopt;
}

// The final `true` sets writeFailed, which separates a failed write from a mistake in the script
// and changes the exit code.
ScriptError cannotWrite(const ScriptCommand& cmd, std::string_view command,
                        std::string_view reason) {
    return {cmd.line,
            fmt::format("{}: cannot write '{}': {}", command, device::printable(cmd.text), reason),
            true};
}

Outcome runDump(GameApp& app, const ScriptCommand& cmd) {
    if (auto error = writeOutputFile(cmd.text, dumpState(app) + '\n')) {
        return cannotWrite(cmd, "dump", *error);
    }
    return std::nullopt;
}

Outcome runLog(GameApp&, const ScriptCommand& cmd) {
    // The text is passed as an argument and not as the format string, so braces in a script line
    // are printed as they are.
    spdlog::info("{}", device::printable(cmd.text));
    return std::nullopt;
}

Outcome runScreenshot(GameApp& app, const ScriptCommand& cmd) {
    if (auto error = app.saveScreenshot(cmd.text)) {
        return cannotWrite(cmd, "screenshot", *error);
    }
    return std::nullopt;
}

// Leaves writeFailed at false: naming an object that is not there counts as the script's error.
ScriptError missing(const ScriptCommand& cmd, std::string_view what) {
    return {cmd.line, fmt::format("no active {} '{}'", what, cmd.text)};
}

// Gives nullopt only when there is no main camera. The conversion to vec2 drops the depth, which a
// pointer position has no use for.
std::optional<glm::vec2> screenPointOf(GameApp& app, const engine::SceneObject& object) {
    engine::Camera* camera = app.engine().mainCamera();
    if (camera == nullptr) {
        return std::nullopt;
    }
    // A tappable object is aimed at the middle of its collider, which need not be where
    // the object stands.
    const auto* collider = object.getBehaviour<engine::Collider>();
    const glm::vec3 at =
        collider != nullptr ? collider->worldCenter() : object.transform().position();
    return glm::vec2(camera->worldToScreenPoint(at));
}

Outcome runClick(GameApp& app, const ScriptCommand& cmd) {
    engine::Button* button = nullptr;
    // Goes by object name but looks only at buttons, so another behaviour on an object of the same
    // name does not end the search. With several matching buttons the first in the engine's order
    // is clicked.
    for (engine::Behaviour* b : app.engine().activeBehaviours()) {
        auto* candidate = dynamic_cast<engine::Button*>(b);
        if (candidate != nullptr && candidate->sceneObject().name() == cmd.text) {
            button = candidate;
            break;
        }
    }
    if (button == nullptr) {
        return missing(cmd, "button");
    }
    // pressButton gets a way to run frames of this app, so the press can be played out over frames
    // before the next command.
    pressButton(app.engine(), *button, [&app] { app.frame(); });
    return std::nullopt;
}

Outcome runTap(GameApp& app, const ScriptCommand& cmd) {
    engine::Engine& engine = app.engine();
    // Names come before tags: if one object is named "Crate" and another is tagged "Crate", the
    // named one is tapped.
    engine::SceneObject* object = engine.findByName(cmd.text);
    if (object == nullptr) {
        object = engine.findWithTag(cmd.text);
    }
    if (object == nullptr) {
        return missing(cmd, "object named or tagged");
    }
    const auto point = screenPointOf(app, *object);
    if (!point) {
        return ScriptError{cmd.line, "tap-object: the scene has no main camera"};
    }
    // A frame runs after the press and another after the release, so the game sees the pointer
    // down and then up. Without the first, both would fall into the same frame.
    engine.input().press(*point);
    app.frame();
    engine.input().release(*point);
    app.frame();
    return std::nullopt;
}

Outcome runHold(GameApp& app, const ScriptCommand& cmd) {
    engine::Engine& engine = app.engine();
    // An object with the tag must exist when the hold starts, or the script stops. Running out of
    // them later is no error.
    engine::SceneObject* target = engine.findWithTag(cmd.text);
    if (target == nullptr) {
        return missing(cmd, "object tagged");
    }
    auto point = screenPointOf(app, *target);
    if (!point) {
        return ScriptError{cmd.line, "hold-object: the scene has no main camera"};
    }
    engine.input().press(*point);
    // Kept by id: a caught object is freed at the end of the frame it was caught in.
    std::uint64_t targetId = target->id();
    for (std::uint64_t i = 0; i < cmd.frames && !app.quitRequested(); ++i) {
        // Looked up again in each frame, because the pointer from the previous pass may refer to
        // an object that app.frame() has freed.
        target = engine.findById(targetId);
        // Follow the object; once it is gone (collected), move on to the next one.
        if (target == nullptr || target->isDestroyed() || !target->activeInHierarchy()) {
            target = engine.findWithTag(cmd.text);
            // An id of 0 stands for having no target. The pointer then rests at the last known
            // point while the frames go on counting.
            targetId = target == nullptr ? 0 : target->id();
        }
        if (target != nullptr) {
            // If the camera is gone for a while, the last point is kept and the hold is not broken
            // off.
            if (auto p = screenPointOf(app, *target)) {
                point = p;
            }
        }
        // Only the position changes, with no new press, so moving along with the object or on to
        // the next one remains a single hold.
        engine.input().pointerPosition = *point;
        app.frame();
    }
    // Also reached when a quit request ends the loop early, so the pointer is not left pressed.
    engine.input().release(*point);
    app.frame();
    return std::nullopt;
}

Outcome runPointer(GameApp& app, const ScriptCommand& cmd) {
    // Scripts measure Y down from the top, while the engine's input measures it up from the
    // bottom. On the 960-pixel height a script's 100 becomes 860; X is the same in both.
    const glm::vec2 point(cmd.point.x, designSize.y - cmd.point.y);
    // No frame is run here, unlike in runTap. A script puts `wait` or `frames` between "down" and
    // "up" to set how long the pointer is held.
    if (cmd.down) {
        app.engine().input().press(point);
    } else {
        app.engine().input().release(point);
    }
    return std::nullopt;
}

Outcome runHints(GameApp& app, const ScriptCommand& cmd) {
    app.hints().on = cmd.on;
    return std::nullopt;
}

// Every command a script may use, in the README's order. Scripts are written in these
// names, so a name once here stays; the README's table is printed from `forms` and `does`.
constexpr std::array commands{
    Command{"wait",
            Kind::Wait,
            {"wait SECONDS"},
            "runs the game for that much game time",
            parseWait,
            runFrames},
    Command{"frames", Kind::Frames, {"frames N"}, "runs N frames", parseFrames, runFrames},
    Command{"focus",
            Kind::FocusLost,
            {"focus lost", "focus gained"},
            "the application leaves or comes back to the front",
            parseWord,
            runFocus,
            {Word{"lost", Kind::FocusLost}, Word{"gained", Kind::FocusGained}}},
    Command{"clock",
            Kind::Clock,
            {"clock +SECONDS"},
            "moves the device's wall clock forward (time away)",
            parseClock,
            runClock},
    Command{"ad",
            Kind::AdFailNextLoad,
            {"ad fail-next-load", "ad close-next-early"},
            "the next advertisement load fails (it is retried 3 s later); the next sponsor "
            "break is closed a second in, before its reward",
            parseWord,
            runAd,
            {Word{"fail-next-load", Kind::AdFailNextLoad},
             Word{"close-next-early", Kind::AdCloseNextEarly}}},
    Command{"set",
            Kind::Set,
            {"set KEY VALUE"},
            "writes a persistent value by its key name (development builds only); it first lets "
            "the game finish starting (at most 10 s of frames), so a `set` on the first line is "
            "not undone by a new game's set-up, and then refreshes the panels, so the raft and "
            "the prices follow at once",
            parseSet,
            runSet},
    Command{"dump",
            Kind::Dump,
            {"dump FILE"},
            "writes a JSON object: every persistent key with its value as the game reads it, "
            "plus `activeScene`, `activePanels` and `tuning`, the tuning values in force by key "
            "(the folder must exist)",
            parseFileName,
            runDump},
    Command{"log", Kind::Log, {"log TEXT"}, "prints the text", parseText, runLog},
    Command{"screenshot",
            Kind::Screenshot,
            {"screenshot FILE"},
            "writes a PNG of the current frame (the folder must exist)",
            parseFileName,
            runScreenshot},
    Command{"click",
            Kind::Click,
            {"click NAME"},
            "clicks the active UI button whose object has that name",
            parseObjectName,
            runClick},
    Command{"tap-object",
            Kind::TapObject,
            {"tap-object NAME_OR_TAG"},
            "presses and releases the pointer on the first active object with that name or tag",
            parseObjectName,
            runTap},
    Command{"hold-object",
            Kind::HoldObject,
            {"hold-object TAG SECONDS"},
            "holds the pointer on the first active object with that tag, following it (and the "
            "next one, once it is gone), for that long",
            parseHold,
            runHold},
    Command{"pointer",
            Kind::Pointer,
            {"pointer X Y down|up"},
            "presses or releases the pointer at X, Y design pixels (540 x 960, from the top "
            "left)",
            parsePointer,
            runPointer},
    Command{"hints",
            Kind::Hints,
            {"hints on|off"},
            "shows or hides the first-run hints from here on (whatever the flags said); a `dump` "
            "lists the one on screen in `activePanels` as `SweepHint`, `UpgradeHint` or "
            "`RepairHint`",
            parseWord,
            runHints,
            {Word{"on", Kind::Hints, true}, Word{"off", Kind::Hints, false}}},
};

// Each kind of line is run by the command that reads it (Hints is the last kind). The
// browser's C++ library has no std::ranges algorithms, hence the iterator pairs here.
constexpr bool everyKindRuns() {
    // Counts through the enumerators by value, so they must stay consecutive from 0. A kind added
    // after Hints is not checked until this bound names it.
    for (int k = 0; k <= static_cast<int>(Kind::Hints); ++k) {
        const Kind kind = static_cast<Kind>(k);
        if (std::none_of(std::begin(commands), std::end(commands),
                         [kind](const Command& c) { return c.makes(kind); })) {
            return false;
        }
    }
    return true;
}
// Stops the build when a kind has no row. runScript depends on this, as it uses the result of
// commandMaking without a check for nullptr.
static_assert(everyKindRuns(), "a kind of script line that no command runs");

// Matches the exact name, including case; parseScript reports nullptr as an unknown command.
const Command* commandNamed(std::string_view name) {
    for (const Command& command : commands) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

// A parsed command keeps its kind but not its name, so the row is found through `makes`:
// FocusGained leads to the `focus` row even though that row's own kind is FocusLost.
const Command* commandMaking(Kind kind) {
    for (const Command& command : commands) {
        if (command.makes(kind)) {
            return &command;
        }
    }
    return nullptr;
}

}  // namespace

std::variant<Script, ScriptError> parseScript(std::string_view text, bool allowSet) {
    // Some editors start a UTF-8 file with a byte order mark; it is no part of a command.
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    // substr shortens its result to what is there, so text of fewer than three bytes is compared
    // without reading past its end.
    if (text.substr(0, byteOrderMark.size()) == byteOrderMark) {
        text.remove_prefix(byteOrderMark.size());
    }
    Script script;
    int lineNumber = 0;
    double clockMoved = 0.0;
    while (!text.empty()) {
        // Counted before anything is skipped, so that blank and comment lines count too and the
        // numbers in messages match an editor's.
        ++lineNumber;
        const auto newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // The last line may lack its '\n'. The remaining text then becomes empty, which ends the
        // loop.
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        // Measured before the comment is cut off, so a long comment counts towards the limit as
        // well.
        if (line.size() > maxScriptLineBytes) {
            return ScriptError{lineNumber,
                               fmt::format("the line is longer than {} bytes", maxScriptLineBytes)};
        }

        // A '#' starts a comment anywhere in the line and cannot be escaped: "log a # b" prints
        // just "a", and names or values with a '#' in them cannot be written.
        if (const auto hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        auto [name, args] = splitWord(line);
        if (name.empty()) {
            continue;
        }
        const Command* command = commandNamed(name);
        if (command == nullptr) {
            return ScriptError{lineNumber, fmt::format("unknown command '{}'", name)};
        }
        auto parsed = command->parse(*command, Line{args, allowSet, clockMoved});
        if (auto* message = std::get_if<std::string>(&parsed)) {
            return ScriptError{lineNumber, std::move(*message)};
        }
        auto& cmd = std::get<ScriptCommand>(parsed);
        // The parsers are not told the line number, so it is filled in here for the errors and
        // warnings of the run.
        cmd.line = lineNumber;
        script.commands.push_back(std::move(cmd));
    }
    return script;
}

std::optional<ScriptError> runScript(const Script& script, GameApp& app) {
    // What a command reads and writes between frames is this app's save.
    const device::CurrentDevice scope(app.device());
    for (const ScriptCommand& cmd : script.commands) {
        // Asked before each command, so nothing more is run after a quit request. The script then
        // ends without an error, even with commands left.
        if (app.quitRequested()) {
            break;
        }
        if (auto error = commandMaking(cmd.kind)->run(app, cmd)) {
            return error;
        }
    }
    return std::nullopt;
}

std::string scriptCommandsTable() {
    // Some forms, such as "pointer X Y down|up", contain the character that separates columns in a
    // Markdown table, so the texts go through markdownCell before they are put in a row.
    const auto cell = tuning::markdownCell;
    std::string out = "| command | what it does |\n|---|---|\n";
    for (const Command& command : commands) {
        std::string forms;
        for (const std::string_view form : command.forms) {
            if (!form.empty()) {
                // Each form gets its own backquotes, with a comma only between two: `focus lost`,
                // `focus gained`.
                forms += (forms.empty() ? "`" : ", `") + cell(form) + "`";
            }
        }
        out += "| " + forms + " | " + cell(command.does) + " |\n";
    }
    return out;
}

}  // namespace raft::app
