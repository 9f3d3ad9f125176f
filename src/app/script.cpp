#include "app/script.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "app/game_app.hpp"
#include "engine/panel.hpp"
#include "game/state/data_controller.hpp"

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

template <class T>
std::optional<T> parseNumber(std::string_view s) {
    T value{};
    const auto* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, value);
    if (ec != std::errc() || ptr != end || s.empty()) {
        return std::nullopt;
    }
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) {
            return std::nullopt;
        }
    }
    return value;
}

std::optional<std::uint64_t> secondsToFrames(std::string_view s) {
    auto seconds = parseNumber<double>(s);
    if (!seconds || *seconds < 0.0 || *seconds > 1e7) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(std::llround(*seconds / GameApp::fixedFrameTime));
}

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

std::variant<ScriptCommand, std::string> parseLine(std::string_view command, std::string_view args,
                                                   bool allowSet) {
    using Kind = ScriptCommand::Kind;
    ScriptCommand out{};
    if (command == "wait") {
        auto frames = secondsToFrames(args);
        if (!frames) {
            return fmt::format("wait needs a number of seconds, 0 or more; got '{}'", args);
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
    } else if (command == "clock") {
        std::optional<double> seconds;
        if (!args.empty() && args.front() == '+') {
            seconds = parseNumber<double>(args.substr(1));
        }
        if (!seconds || *seconds < 0.0) {
            return fmt::format("clock needs +SECONDS, such as +3600; got '{}'", args);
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

}  // namespace

std::variant<Script, ScriptError> parseScript(std::string_view text, bool allowSet) {
    Script script;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const auto newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);

        if (const auto hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        auto [command, args] = splitWord(line);
        if (command.empty()) {
            continue;
        }
        auto parsed = parseLine(command, args, allowSet);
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
    return out.dump(2);
}

std::optional<ScriptError> runScript(const Script& script, GameApp& app) {
    using Kind = ScriptCommand::Kind;
    for (const ScriptCommand& cmd : script.commands) {
        switch (cmd.kind) {
            case Kind::Wait:
            case Kind::Frames:
                app.frames(cmd.frames);
                break;
            case Kind::FocusLost:
                app.engine().setFocus(false);
                break;
            case Kind::FocusGained:
                app.engine().setFocus(true);
                break;
            case Kind::Clock:
                app.device().clock().advance(
                    std::chrono::duration_cast<std::chrono::system_clock::duration>(
                        std::chrono::duration<double>(cmd.seconds)));
                break;
            case Kind::Set: {
                const game::StoredKey* key = findKey(cmd.text);
                auto& store = app.device().store();
                auto& view =
                    key->store == game::Store::Plain ? store.plain() : store.protectedValues();
                view.set(cmd.text, cmd.value);
                store.commit();
                break;
            }
            case Kind::Dump: {
                std::ofstream file(cmd.text, std::ios::binary | std::ios::trunc);
                file << dumpState(app) << '\n';
                if (!file) {
                    return ScriptError{cmd.line, fmt::format("dump: cannot write '{}'", cmd.text)};
                }
                break;
            }
            case Kind::Log:
                spdlog::info("{}", cmd.text);
                break;
        }
    }
    return std::nullopt;
}

}  // namespace raft::app
