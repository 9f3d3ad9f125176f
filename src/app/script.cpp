#include "app/script.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "app/game_app.hpp"
#include "app/output_file.hpp"
#include "app/parse.hpp"
#include "app/press_button.hpp"
#include "device/file_io.hpp"
#include "device/iso_time.hpp"
#include "device/log_text.hpp"
#include "engine/button.hpp"
#include "engine/camera.hpp"
#include "engine/canvas.hpp"
#include "engine/collider.hpp"
#include "engine/panel.hpp"
#include "engine/screen.hpp"
#include "engine/widget.hpp"
#include "game/flow/follow_save.hpp"
#include "game/flow/game_controller.hpp"
#include "game/state/data_controller.hpp"
#include "kits/ad_kit.hpp"
#include "kits/notification_kit.hpp"
#include "tuning/sheet_file.hpp"

namespace raft::app {

namespace {

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Splits off the first word; the rest keeps its inner spaces.
std::pair<std::string_view, std::string_view> splitWord(std::string_view s) {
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

const game::StoredKey* findKey(std::string_view name) {
    for (const auto& key : game::DataController::allKeys()) {
        if (key.name == name) {
            return &key;
        }
    }
    return nullptr;
}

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

// clockMoved: how far the script's earlier lines moved the clock, in seconds.
std::variant<ScriptCommand, std::string> parseLine(std::string_view command, std::string_view args,
                                                   bool allowSet, double& clockMoved) {
    using Kind = ScriptCommand::Kind;
    ScriptCommand out{};
    if (command == "wait") {
        auto frames = secondsToFrames(args);
        if (!frames) {
            return fmt::format("wait needs a number of seconds from 0 to {:.0f}; got '{}'",
                               maxRunSeconds, args);
        }
        out.kind = Kind::Wait;
        out.frames = *frames;
    } else if (command == "frames") {
        auto frames = parseNumber<std::uint64_t>(args);
        if (!frames) {
            return fmt::format("frames needs a whole number of frames; got '{}'", args);
        }
        out.kind = Kind::Frames;
        out.frames = *frames;
    } else if (command == "focus") {
        if (args == "lost") {
            out.kind = Kind::FocusLost;
        } else if (args == "gained") {
            out.kind = Kind::FocusGained;
        } else {
            return fmt::format("focus needs 'lost' or 'gained'; got '{}'", args);
        }
    } else if (command == "ad") {
        if (args == "fail-next-load") {
            out.kind = Kind::AdFailNextLoad;
        } else if (args == "close-next-early") {
            out.kind = Kind::AdCloseNextEarly;
        } else {
            return fmt::format("ad needs 'fail-next-load' or 'close-next-early'; got '{}'", args);
        }
    } else if (command == "clock") {
        std::optional<double> seconds;
        if (!args.empty() && args.front() == '+') {
            seconds = parseNumber<double>(args.substr(1));
        }
        if (!seconds || *seconds < 0.0) {
            return fmt::format("clock needs +SECONDS, such as +3600; got '{}'", args);
        }
        clockMoved += *seconds;
        if (clockMoved > maxClockSeconds) {
            return fmt::format(
                "clock would move the clock more than {:.0f} seconds (a century) "
                "in all; got '{}'",
                maxClockSeconds, args);
        }
        out.kind = Kind::Clock;
        out.seconds = *seconds;
    } else if (command == "set") {
        if (!allowSet) {
            return "set is only available in development builds";
        }
        auto [keyName, valueText] = splitWord(args);
        const game::StoredKey* key = findKey(keyName);
        if (key == nullptr) {
            return fmt::format("set: no persistent key named '{}'", keyName);
        }
        auto value = parseValue(key->type, valueText);
        if (!value || (key->type != device::ValueType::Text && valueText.empty())) {
            return fmt::format("set {}: the value must be {}; got '{}'", keyName,
                               typeName(key->type), valueText);
        }
        out.kind = Kind::Set;
        out.text = std::string(keyName);
        out.value = std::move(*value);
    } else if (command == "dump") {
        if (args.empty()) {
            return "dump needs a file name";
        }
        out.kind = Kind::Dump;
        out.text = std::string(args);
    } else if (command == "log") {
        out.kind = Kind::Log;
        out.text = std::string(args);
    } else if (command == "screenshot") {
        if (args.empty()) {
            return "screenshot needs a file name";
        }
        out.kind = Kind::Screenshot;
        out.text = std::string(args);
    } else if (command == "click" || command == "tap-object") {
        if (args.empty()) {
            return fmt::format("{} needs the name of an object", command);
        }
        out.kind = command == "click" ? Kind::Click : Kind::TapObject;
        out.text = std::string(args);
    } else if (command == "hold-object") {
        const auto space = args.find_last_of(" \t");
        const auto frames = space == std::string_view::npos
                                ? std::nullopt
                                : secondsToFrames(args.substr(space + 1));
        if (!frames) {
            return fmt::format("hold-object needs a tag and a number of seconds; got '{}'", args);
        }
        out.kind = Kind::HoldObject;
        out.text = std::string(trim(args.substr(0, space)));
        out.frames = *frames;
    } else if (command == "pointer") {
        auto [xText, rest] = splitWord(args);
        auto [yText, state] = splitWord(rest);
        const auto x = parseNumber<float>(xText);
        const auto y = parseNumber<float>(yText);
        if (!x || !y || *x < 0.0f || *y < 0.0f || *x > designSize.x || *y > designSize.y ||
            (state != "down" && state != "up")) {
            return fmt::format("pointer needs X Y down|up with X in 0..{} and Y in 0..{}; got '{}'",
                               designSize.x, designSize.y, args);
        }
        out.kind = Kind::Pointer;
        out.point = {*x, *y};
        out.down = state == "down";
    } else if (command == "hints") {
        if (args != "on" && args != "off") {
            return fmt::format("hints needs 'on' or 'off'; got '{}'", args);
        }
        out.kind = Kind::Hints;
        out.on = args == "on";
    } else {
        return fmt::format("unknown command '{}'", command);
    }
    return out;
}

nlohmann::json readAsGame(const game::StoredKey& key, const device::StoreView& view) {
    switch (key.type) {
        case device::ValueType::Bool:
            return view.getBool(key.name);
        case device::ValueType::Int:
            return view.getInt(key.name);
        case device::ValueType::Float: {
            // Through the shortest text of the float, so 1.27f dumps as 1.27.
            const std::string shortest = fmt::format("{}", view.getFloat(key.name));
            return std::strtod(shortest.c_str(), nullptr);
        }
        case device::ValueType::Double:
            return view.getDouble(key.name);
        case device::ValueType::Text:
            return view.getText(key.name);
    }
    return nullptr;
}

// What the run's notification kit holds, in the order it was scheduled.
nlohmann::json notificationSchedule(GameApp& app) {
    nlohmann::json schedule = nlohmann::json::array();
    const auto* notifications = app.engine().services().get<kits::NotificationKit>();
    if (notifications == nullptr) {
        return schedule;
    }
    for (const kits::LocalNotification& n : notifications->scheduled()) {
        schedule.push_back({{"title", n.title},
                            {"body", n.body},
                            {"fireDate", device::formatIsoUtc(n.fireDate, 0)},
                            {"repeat", n.repeat == kits::RepeatInterval::Day ? "day" : "none"}});
    }
    return schedule;
}

}  // namespace

std::optional<std::string> readScriptFile(const std::filesystem::path& file, std::string& error) {
    using device::file_io::StartFile;
    const std::string name = device::printable(file.string());
    StartFile read =
        device::file_io::readStartFile(file, maxScriptBytes, device::file_io::Accept::AnyFile);
    if (read.end == StartFile::End::TooLarge) {
        error = fmt::format("'{}' is larger than {} MiB", name, maxScriptBytes / (1024 * 1024));
        return std::nullopt;
    }
    if (read.end != StartFile::End::Read) {
        error = fmt::format("cannot read '{}': {}", name, device::file_io::whyNotRead(read));
        return std::nullopt;
    }
    return std::move(read.text);
}

std::variant<Script, ScriptError> parseScript(std::string_view text, bool allowSet) {
    // Some editors start a UTF-8 file with a byte order mark; it is no part of a command.
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, byteOrderMark.size()) == byteOrderMark) {
        text.remove_prefix(byteOrderMark.size());
    }
    Script script;
    int lineNumber = 0;
    double clockMoved = 0.0;
    while (!text.empty()) {
        ++lineNumber;
        const auto newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        if (line.size() > maxScriptLineBytes) {
            return ScriptError{lineNumber,
                               fmt::format("the line is longer than {} bytes", maxScriptLineBytes)};
        }

        if (const auto hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        auto [command, args] = splitWord(line);
        if (command.empty()) {
            continue;
        }
        auto parsed = parseLine(command, args, allowSet, clockMoved);
        if (auto* message = std::get_if<std::string>(&parsed)) {
            return ScriptError{lineNumber, std::move(*message)};
        }
        auto& cmd = std::get<ScriptCommand>(parsed);
        cmd.line = lineNumber;
        script.commands.push_back(std::move(cmd));
    }
    return script;
}

std::string dumpState(GameApp& app) {
    nlohmann::json out = nlohmann::json::object();
    auto& store = app.device().store();
    for (const auto& key : game::DataController::allKeys()) {
        const auto& view =
            key.store == game::Store::Plain ? store.plain() : store.protectedValues();
        out[std::string(key.name)] = readAsGame(key, view);
    }
    nlohmann::json panels = nlohmann::json::array();
    engine::Scene* scene = app.engine().activeScene();
    if (scene != nullptr) {
        scene->forEachObject([&](engine::SceneObject& object) {
            if (object.activeInHierarchy() && object.getBehaviour<engine::Panel>() != nullptr) {
                panels.push_back(object.name());
            }
        });
    }
    out["activeScene"] = scene != nullptr ? scene->name() : std::string();
    out["activePanels"] = std::move(panels);
    out["notifications"] = notificationSchedule(app);
    // What the run played with, so a replay can be run with the same sheet.
    out["tuning"] = tuning::inForce(tuning::of(app.engine()));
    return out.dump(2);
}

namespace {

// Carries out commands one by one, keeping what spans them: the offscreen frame for
// screenshots.
class ScriptRunner {
  public:
    explicit ScriptRunner(GameApp& app) : app_(app) {}

    std::optional<ScriptError> run(const ScriptCommand& cmd);

  private:
    std::optional<glm::vec2> screenPointOf(const engine::SceneObject& object) const;
    std::optional<ScriptError> click(const ScriptCommand& cmd);
    std::optional<ScriptError> tap(const ScriptCommand& cmd);
    std::optional<ScriptError> hold(const ScriptCommand& cmd);
    void set(const ScriptCommand& cmd);

    GameApp& app_;
};

// How long a `set` waits for the game to start before it writes anyway: ten seconds of
// frames, far more than the loading scene takes.
constexpr int startUpFrames = 600;

ScriptError missing(const ScriptCommand& cmd, std::string_view what) {
    return {cmd.line, fmt::format("no active {} '{}'", what, cmd.text)};
}

ScriptError cannotWrite(const ScriptCommand& cmd, std::string_view command,
                        std::string_view reason) {
    return {cmd.line,
            fmt::format("{}: cannot write '{}': {}", command, device::printable(cmd.text), reason),
            true};
}

engine::SceneObject* findByTag(engine::Engine& engine, std::string_view tag) {
    return engine.findWithTag(tag);
}

std::optional<glm::vec2> ScriptRunner::screenPointOf(const engine::SceneObject& object) const {
    engine::Camera* camera = app_.engine().mainCamera();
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

std::optional<ScriptError> ScriptRunner::click(const ScriptCommand& cmd) {
    engine::Button* button = nullptr;
    for (engine::Behaviour* b : app_.engine().activeBehaviours()) {
        auto* candidate = dynamic_cast<engine::Button*>(b);
        if (candidate != nullptr && candidate->sceneObject().name() == cmd.text) {
            button = candidate;
            break;
        }
    }
    if (button == nullptr) {
        return missing(cmd, "button");
    }
    pressButton(app_.engine(), *button, [this] { app_.frame(); });
    return std::nullopt;
}

std::optional<ScriptError> ScriptRunner::tap(const ScriptCommand& cmd) {
    engine::Engine& engine = app_.engine();
    engine::SceneObject* object = engine.findByName(cmd.text);
    if (object == nullptr) {
        object = findByTag(engine, cmd.text);
    }
    if (object == nullptr) {
        return missing(cmd, "object named or tagged");
    }
    const auto point = screenPointOf(*object);
    if (!point) {
        return ScriptError{cmd.line, "tap-object: the scene has no main camera"};
    }
    engine.input().press(*point);
    app_.frame();
    engine.input().release(*point);
    app_.frame();
    return std::nullopt;
}

std::optional<ScriptError> ScriptRunner::hold(const ScriptCommand& cmd) {
    engine::Engine& engine = app_.engine();
    engine::SceneObject* target = findByTag(engine, cmd.text);
    if (target == nullptr) {
        return missing(cmd, "object tagged");
    }
    auto point = screenPointOf(*target);
    if (!point) {
        return ScriptError{cmd.line, "hold-object: the scene has no main camera"};
    }
    engine.input().press(*point);
    // Kept by id: a caught object is freed at the end of the frame it was caught in.
    std::uint64_t targetId = target->id();
    for (std::uint64_t i = 0; i < cmd.frames && !app_.quitRequested(); ++i) {
        target = engine.findById(targetId);
        // Follow the object; once it is gone (collected), move on to the next one.
        if (target == nullptr || target->isDestroyed() || !target->activeInHierarchy()) {
            target = findByTag(engine, cmd.text);
            targetId = target == nullptr ? 0 : target->id();
        }
        if (target != nullptr) {
            if (auto p = screenPointOf(*target)) {
                point = p;
            }
        }
        engine.input().pointerPosition = *point;
        app_.frame();
    }
    engine.input().release(*point);
    app_.frame();
    return std::nullopt;
}

// A value written while the game is still starting would be overwritten by the new-game
// set-up, so `set` first lets the game finish starting. Then the panels are refreshed, as
// after any purchase, so the raft and the prices follow the new value at once.
void ScriptRunner::set(const ScriptCommand& cmd) {
    auto startedUp = [this] {
        const auto* game = game::GameController::find(app_.engine());
        return game != nullptr && game->hasStartedUp();
    };
    for (int i = 0; i < startUpFrames && !startedUp() && !app_.quitRequested(); ++i) {
        app_.frame();
    }
    if (!startedUp()) {
        spdlog::warn("line {}: set {}: the game has not finished starting; written anyway",
                     cmd.line, cmd.text);
    }
    const game::StoredKey* key = findKey(cmd.text);
    auto& store = app_.device().store();
    auto& view = key->store == game::Store::Plain ? store.plain() : store.protectedValues();
    view.set(cmd.text, cmd.value);
    store.commit();
    game::followSave(app_.engine());
}

std::optional<ScriptError> ScriptRunner::run(const ScriptCommand& cmd) {
    using Kind = ScriptCommand::Kind;
    switch (cmd.kind) {
        case Kind::Wait:
        case Kind::Frames:
            app_.frames(cmd.frames);
            break;
        case Kind::FocusLost:
            app_.engine().setFocus(false);
            break;
        case Kind::FocusGained:
            app_.engine().setFocus(true);
            break;
        case Kind::AdFailNextLoad:
            if (auto* ads = app_.engine().services().get<kits::AdKit>()) {
                ads->failNextLoad();
            }
            break;
        case Kind::AdCloseNextEarly:
            if (auto* ads = app_.engine().services().get<kits::AdKit>()) {
                ads->closeNextEarly();
            }
            break;
        case Kind::Clock:
            app_.device().clock().advance(device::Clock::spanOf(cmd.seconds));
            break;
        case Kind::Set:
            set(cmd);
            break;
        case Kind::Dump:
            if (auto error = writeOutputFile(cmd.text, dumpState(app_) + '\n')) {
                return cannotWrite(cmd, "dump", *error);
            }
            break;
        case Kind::Log:
            spdlog::info("{}", device::printable(cmd.text));
            break;
        case Kind::Screenshot:
            if (auto error = app_.saveScreenshot(cmd.text)) {
                return cannotWrite(cmd, "screenshot", *error);
            }
            break;
        case Kind::Click:
            return click(cmd);
        case Kind::TapObject:
            return tap(cmd);
        case Kind::HoldObject:
            return hold(cmd);
        case Kind::Hints:
            app_.hints().on = cmd.on;
            break;
        case Kind::Pointer: {
            const glm::vec2 point(cmd.point.x, designSize.y - cmd.point.y);
            if (cmd.down) {
                app_.engine().input().press(point);
            } else {
                app_.engine().input().release(point);
            }
            break;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<ScriptError> runScript(const Script& script, GameApp& app) {
    ScriptRunner runner(app);
    // What a command reads and writes between frames is this app's save.
    const device::CurrentDevice scope(app.device());
    for (const ScriptCommand& cmd : script.commands) {
        if (app.quitRequested()) {
            break;
        }
        if (auto error = runner.run(cmd)) {
            return error;
        }
    }
    return std::nullopt;
}

}  // namespace raft::app
