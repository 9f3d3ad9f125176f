#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace raft::device {

// Text from outside the game (a file's key names, SQLite's messages, a script line, a
// saved list) made safe to log: control characters and bytes that are not valid UTF-8
// come out as escapes such as \n, \x1b or \xff, so the text can neither start a forged log
// line nor drive the terminal. Printable UTF-8 passes through unchanged.
std::string printable(std::string_view text);

// The same for at most the first `maxBytes` bytes of `text`, cut back to the start of a
// character, with "..." after it when something was left off: a saved value can be
// megabytes long, and one log line should not be.
std::string printable(std::string_view text, std::size_t maxBytes);

}  // namespace raft::device
