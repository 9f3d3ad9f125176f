#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace raft::app {

// A window's or a picture's size in pixels.
struct PixelSize {
    int width = 0;
    int height = 0;
};

// The sizes --window-size accepts, each side.
inline constexpr int smallestWindowSide = 64;
inline constexpr int largestWindowSide = 8192;

// What the command line asked for.
struct Options {
    bool headless = false;
    std::optional<double> seconds;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::string> culture;
    std::optional<std::uint64_t> seed;
    std::optional<std::filesystem::path> script;
    std::optional<std::filesystem::path> screenshot;
    // The window's size, and the screenshots'; the design frame is letterboxed into it.
    std::optional<PixelSize> windowSize;
    bool noAds = false;
    // --hints or --no-hints; unset, a player's run shows the first-run hints and a QA
    // script or a seeded replay does not.
    std::optional<bool> hints;
    // A TOML sheet over the compiled tuning values.
    std::optional<std::filesystem::path> tuning;
    // --autoplay POLICY: a bot plays --days days and writes its series into --report.
    std::optional<std::string> autoplay;
    std::optional<int> days;
    std::optional<std::filesystem::path> report;
    // --compare A B with --autoplay: the bot plays once by each tuning sheet (or takes the
    // series a folder already holds) and the report sets the two side by side.
    std::optional<std::array<std::filesystem::path, 2>> compare;
};

// Either the options, or the exit code to leave with at once (0 after --help or
// --tuning-keys, 2 after a bad flag, with its one-line message already printed).
using ParsedOptions = std::variant<Options, int>;

ParsedOptions parseOptions(int argc, const char* const* argv);

// "400x700" as a size; nullopt unless both sides are whole numbers in range.
std::optional<PixelSize> parseWindowSize(std::string_view text);

// Where the save lives when --data-dir does not say: $XDG_DATA_HOME/raft, else
// ~/.local/share/raft.
std::filesystem::path defaultDataDirectory();

}  // namespace raft::app
