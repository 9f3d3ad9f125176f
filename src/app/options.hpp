#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace raft::app {

// What the command line asked for.
struct Options {
    bool headless = false;
    std::optional<double> seconds;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::string> culture;
    std::optional<std::uint64_t> seed;
    std::optional<std::filesystem::path> script;
    std::optional<std::filesystem::path> screenshot;
    bool noAds = false;
};

// Either the options, or the exit code to leave with at once (0 after --help, 2 after a
// bad flag, with its one-line message already printed).
using ParsedOptions = std::variant<Options, int>;

ParsedOptions parseOptions(int argc, const char* const* argv);

// Where the save lives when --data-dir does not say: $XDG_DATA_HOME/raft, else
// ~/.local/share/raft.
std::filesystem::path defaultDataDirectory();

}  // namespace raft::app
