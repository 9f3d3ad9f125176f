#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "device/save_store.hpp"

namespace raft::app {

class GameApp;

// One line of a QA script, checked when the script is read.
struct ScriptCommand {
    enum class Kind { Wait, Frames, FocusLost, FocusGained, Clock, Set, Dump, Log };
    Kind kind;
    int line = 0;
    std::uint64_t frames = 0;  // wait, frames
    double seconds = 0.0;      // clock
    std::string text;          // set: key; dump: file; log: text
    device::Value value;       // set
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

// Runs the commands on the game; an error is only possible for the file system (dump).
std::optional<ScriptError> runScript(const Script& script, GameApp& app);

// Every persistent value as the game reads it, the active scene and its active panels.
std::string dumpState(GameApp& app);

}  // namespace raft::app
