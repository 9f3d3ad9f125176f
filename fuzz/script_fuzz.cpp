// QA scripts as `raft --script FILE` reads them: raft::app::parseScript(text, allowSet),
// with the command `set` refused (release builds) and allowed (development builds).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "app/parse.hpp"
#include "app/script.hpp"
#include "fuzz_check.hpp"

namespace {

using raft::app::Script;
using raft::app::ScriptCommand;
using raft::app::ScriptError;

// How many lines parseScript counts: one per '\n', plus the last one when it is not empty.
int lineCount(std::string_view text) {
    int lines = 0;
    while (!text.empty()) {
        ++lines;
        const auto newline = text.find('\n');
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
    }
    return lines;
}

// What holds for every script that reads: commands in the order of their lines, each on a
// line of the text, and the numbers inside the limits the parser promises.
void checkScript(const Script& script, int lines, bool allowSet) {
    int previous = 0;
    for (const ScriptCommand& command : script.commands) {
        check(command.line > previous && command.line <= lines);
        previous = command.line;
        switch (command.kind) {
            case ScriptCommand::Kind::Set:
                check(allowSet);
                check(!command.text.empty());
                break;
            case ScriptCommand::Kind::Clock:
                check(command.seconds >= 0.0 && command.seconds <= raft::app::maxClockSeconds);
                break;
            case ScriptCommand::Kind::Pointer:
                check(command.point.x >= 0.0f && command.point.y >= 0.0f);
                break;
            case ScriptCommand::Kind::Dump:
            case ScriptCommand::Kind::Screenshot:
            case ScriptCommand::Kind::Click:
            case ScriptCommand::Kind::TapObject:
                check(!command.text.empty());
                break;
            default:
                break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int lines = lineCount(text);

    const auto release = raft::app::parseScript(text, false);
    const auto development = raft::app::parseScript(text, true);

    for (const auto* parsed : {&release, &development}) {
        if (const auto* error = std::get_if<ScriptError>(parsed)) {
            check(error->line >= 1 && error->line <= lines);
            check(!error->message.empty());
        } else {
            checkScript(std::get<Script>(*parsed), lines, parsed == &development);
        }
    }

    // Allowing `set` only lets more lines through: a script that reads without it reads the
    // same with it, and one that fails with it fails without it, no later.
    if (const auto* script = std::get_if<Script>(&release)) {
        const auto* same = std::get_if<Script>(&development);
        check(same != nullptr && same->commands.size() == script->commands.size());
    }
    if (const auto* error = std::get_if<ScriptError>(&development)) {
        const auto* earlier = std::get_if<ScriptError>(&release);
        check(earlier != nullptr && earlier->line <= error->line);
    }
    return 0;
}
