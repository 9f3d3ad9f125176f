#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "device/file_io.hpp"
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
        AdFailNextLoad,
        AdCloseNextEarly,
        Clock,
        Set,
        Dump,
        Log,
        Screenshot,
        Click,
        TapObject,
        HoldObject,
        Pointer,
        Hints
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
    bool on = false;        // hints
};

struct ScriptError {
    int line = 0;
    std::string message;
    // The line was fine, but the file it writes could not be written (a missing folder, a
    // full disk): the machine's fault, not the script's, and the run exits with 1, not 2.
    bool writeFailed = false;
};

struct Script {
    std::vector<ScriptCommand> commands;
};

// The largest script file, and the longest line in one (without its '\n'), in bytes.
inline constexpr std::size_t maxScriptBytes = 1024 * 1024;
inline constexpr std::size_t maxScriptLineBytes = 4096;

// A script file's text, read as every file given at start is (device/file_io.hpp): at most
// maxScriptBytes + 1 bytes, so that /dev/zero or a pipe that never ends cannot keep it
// reading, and a pipe that is silent for `waitMilliseconds` (5 s in the game) is given up on.
// nullopt, with the one-line message to print in `error`, when the file cannot be read or is
// larger than maxScriptBytes.
std::optional<std::string> readScriptFile(
    const std::filesystem::path& file, std::string& error,
    int waitMilliseconds = device::file_io::startWaitMilliseconds);

// Reads a script: one command a line, '#' starts a comment, blank lines are skipped, and a
// UTF-8 byte order mark at the start is ignored. The first unknown command, bad argument
// or line longer than maxScriptLineBytes is the error. `allowSet` is on in development
// builds only.
std::variant<Script, ScriptError> parseScript(std::string_view text, bool allowSet);

// Runs the commands on the game. Stops at the first command that cannot be carried out
// (an object that is not there, a file that cannot be written) with its line, or, with no
// error, at the next frame once the game is asked to quit (the window is closed, or the
// frame hooks' quitRequested says so on SIGINT or SIGTERM).
std::optional<ScriptError> runScript(const Script& script, GameApp& app);

// The commands as a Markdown table, each with how its lines are written and what it does:
// the README's table of script commands.
std::string scriptCommandsTable();

}  // namespace raft::app
