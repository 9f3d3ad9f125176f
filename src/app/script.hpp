#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "device/save_store.hpp"

namespace raft::app {

class GameApp;

// One line of a QA script, checked when the script is read.
struct ScriptCommand {
    enum class Kind {
        Wait,
        Frames,
        FocusLost,
        FocusGained,
        Clock,
        Set,
        Dump,
        Log,
        Screenshot,
        Click,
        TapObject,
        HoldObject,
        Pointer
    };
    Kind kind;
    int line = 0;
    std::uint64_t frames = 0;  // wait, frames, hold-object
    double seconds = 0.0;      // clock
    // set: key; dump, screenshot: file; log: text; click, tap-object, hold-object: name
    std::string text;
    device::Value value;    // set
    glm::vec2 point{0.0f};  // pointer, in design pixels from the top left
    bool down = false;      // pointer
};

struct ScriptError {
    int line = 0;
    std::string message;
};

struct Script {
    std::vector<ScriptCommand> commands;
};

// Reads a script: one command a line, '#' starts a comment, blank lines are skipped.
// The first unknown command or bad argument is the error. `allowSet` is on in
// development builds only.
std::variant<Script, ScriptError> parseScript(std::string_view text, bool allowSet);

// Runs the commands on the game. Stops at the first command that cannot be carried out
// (an object that is not there, a file that cannot be written) with its line, or when the
// window is closed.
std::optional<ScriptError> runScript(const Script& script, GameApp& app);

// Every persistent value as the game reads it, the active scene and its active panels.
std::string dumpState(GameApp& app);

}  // namespace raft::app
