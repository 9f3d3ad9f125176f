/*
 * Turns the command line into a checked set of options or an exit code, and works out where the
 * save lives by default. CLI11 first fills local strings and flags and rejects unknown flags or
 * missing files. Each value given is then judged in turn and copied into the result only once it
 * passes, so the first bad one ends the parse with a single line on stderr and code 2. Flags that
 * were not given stay unset, which leaves their defaults to the code that runs the game. Folders
 * to be written into are also held against a list of system directories.
 */
#include "app/options.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iostream>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/autoplay.hpp"
#include "app/parse.hpp"
#include "device/culture.hpp"
#include "device/log_text.hpp"
#include "tuning/sheet_file.hpp"

namespace raft::app {

namespace {

// The game writes its save, key and logs straight into the data directory, and the
// autoplay its series and charts straight into the report folder, so each must be one of
// its own, never the root or a directory the system keeps (as root, "--data-dir /" would
// put save.db at the top of the file system, "--report /" series.sqlite).
bool isSystemDirectory(const std::filesystem::path& directory) {
    // Compared as whole paths, so "/home" is refused while "/home/me/raft" passes.
    static const std::array<std::string_view, 22> system = {
        "/",      "/bin",    "/boot",  "/dev", "/etc", "/home", "/lib",  "/lib32",
        "/lib64", "/libx32", "/media", "/mnt", "/opt", "/proc", "/root", "/run",
        "/sbin",  "/srv",    "/sys",   "/tmp", "/usr", "/var"};
    std::error_code error;
    // Links and ".." are resolved before comparing, so "/usr/../etc" is judged as "/etc". The weak
    // form also takes a folder that does not exist yet, as on a first run.
    const std::filesystem::path resolved =
        std::filesystem::weakly_canonical(std::filesystem::absolute(directory, error), error);
    if (error) {
        return false;  // the save store says what is wrong with it
    }
    const std::string text = resolved.string();
    // For these three everything beneath is refused too. The added slash keeps a sibling such as
    // "/devices" from matching "/dev"; the bare names are caught by the table below.
    for (std::string_view kernel : {"/proc", "/sys", "/dev"}) {
        if (text.starts_with(std::string(kernel) + "/")) {
            return true;
        }
    }
    // The second search drops one trailing slash, so "/etc/" matches "/etc". The size test keeps
    // "/" from being cut to nothing.
    return std::find(system.begin(), system.end(), text) != system.end() ||
           (text.size() > 1 && text.back() == '/' &&
            std::find(system.begin(), system.end(), text.substr(0, text.size() - 1)) !=
                system.end());
}

// The one line for a folder flag given a system directory, or false when it is not one.
bool refusedAsSystemDirectory(std::string_view flag, const std::string& directory,
                              std::string_view example) {
    // True means the message is already printed, so the caller only has to return 2.
    if (!isSystemDirectory(directory)) {
        return false;
    }
    std::cerr << "raft: " << flag << ": '" << device::printable(directory)
              << "' is a system directory; give the game a directory of its own, for example "
              << example << "\n";
    return true;
}

}  // namespace

std::optional<PixelSize> parseWindowSize(std::string_view text) {
    // Splits at the first x: "400x700" gives 400 and 700. In "400x700x2" the height text is
    // "700x2", which parseNumber turns down because it must use up the whole text.
    const auto x = text.find_first_of("xX");
    if (x == std::string_view::npos) {
        return std::nullopt;
    }
    const auto width = parseNumber<int>(text.substr(0, x));
    const auto height = parseNumber<int>(text.substr(x + 1));
    // A side that did not parse fails here as well, so both optionals hold a value by the time
    // they are dereferenced below.
    auto fits = [](const std::optional<int>& side) {
        return side && *side >= smallestWindowSide && *side <= largestWindowSide;
    };
    if (!fits(width) || !fits(height)) {
        return std::nullopt;
    }
    return PixelSize{*width, *height};
}

ParsedOptions parseOptions(int argc, const char* const* argv) {
    CLI::App cli{"A crew on a raft, drifting across the sea.", "raft"};
    Options options;
    // Numbers are taken as text, so that parseNumber and the range checks below decide what is
    // valid and word the message, not CLI11's own conversion.
    std::string seconds;
    std::string culture;
    std::string seed;
    std::string dataDir;
    std::string script;

    cli.add_flag("--headless", options.headless,
                 "Run without a window at a fixed 1/60 s frame, as fast as the machine allows");
    // The option pointers are kept because testing one tells whether its flag was given, which the
    // string alone cannot: an empty string may be a flag left out.
    auto* secondsOption =
        cli.add_option("--seconds", seconds, "Stop after this many seconds of game time");
    auto* dataDirOption = cli.add_option("--data-dir", dataDir, "Keep the save in this directory");
    auto* cultureOption =
        cli.add_option("--culture", culture, "Number and date culture, for example de-DE");
    auto* seedOption = cli.add_option("--seed", seed, "Seed of the random source, for replays");
    auto* scriptOption =
        cli.add_option("--script", script, "Run a QA script")->check(CLI::ExistingFile);
    cli.add_flag("--no-ads", options.noAds,
                 "No advertisement is ever ready in this run (the panels' offers do nothing)");
    bool hints = false;
    bool noHints = false;
    auto* hintsFlag = cli.add_flag("--hints", hints,
                                   "Show the first-run hints, also in a --script or --seed run");
    cli.add_flag("--no-hints", noHints, "Show no first-run hints in this run")->excludes(hintsFlag);
    std::string screenshot;
    auto* screenshotOption =
        cli.add_option("--screenshot", screenshot, "Write the last frame to this PNG file");
    std::string tuningSheet;
    auto* tuningOption =
        cli.add_option("--tuning", tuningSheet,
                       "Override tuning values from this TOML sheet (keys: --tuning-keys)")
            ->check(CLI::ExistingFile);
    bool tuningKeys = false;
    cli.add_flag("--tuning-keys", tuningKeys,
                 "Print every tuning key with its default, unit and range as a Markdown table");
    std::string autoplay;
    auto* autoplayOption = cli.add_option("--autoplay", autoplay,
                                          "Let a bot play headless by a policy: " + policyNames());
    std::string days;
    auto* daysOption = cli.add_option("--days", days, "Days of the bot's play (default 1)");
    std::string report;
    auto* reportOption =
        cli.add_option("--report", report, "Write the bot's balance report into this folder");
    std::vector<std::string> compare;
    auto* compareOption =
        cli.add_option("--compare", compare,
                       "With --autoplay: play once by each of two tuning sheets (or take the "
                       "series two report folders hold) and report them side by side")
            ->expected(2)
            ->check(CLI::ExistingPath);
    std::string windowSize;
    auto* windowSizeOption =
        cli.add_option("--window-size", windowSize,
                       "Window and screenshot size in pixels, WIDTHxHEIGHT, for example 400x700");

    try {
        // CallForHelp derives from ParseError, so its handler has to come first; the other way
        // round --help would leave with 2.
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << cli.help();
        return 0;
    } catch (const CLI::ParseError& error) {
        std::cerr << "raft: " << error.what() << " (see --help)\n";
        return 2;
    }
    // Answered before the values below are judged, so "--tuning-keys --days 0" still prints the
    // table and returns 0.
    if (tuningKeys) {
        std::cout << tuning::keysTable();
        return 0;
    }

    if (*secondsOption) {
        const auto value = parseNumber<double>(seconds);
        // Zero is allowed and is a real limit: runGame then plans no frames, whereas leaving the
        // flag out can mean running until stopped.
        if (!value || *value < 0.0 || *value > maxRunSeconds) {
            // The limit is cast to an integer so that it prints as 10000000 and not as 1e+07.
            std::cerr << "raft: --seconds: '" << seconds
                      << "' is not a number of seconds from 0 to "
                      << static_cast<long long>(maxRunSeconds) << "\n";
            return 2;
        }
        options.seconds = *value;
    }
    if (*dataDirOption) {
        if (dataDir.empty()) {
            std::cerr << "raft: --data-dir: the directory name is empty\n";
            return 2;
        }
        if (refusedAsSystemDirectory("--data-dir", dataDir, "~/.local/share/raft")) {
            return 2;
        }
        options.dataDir = dataDir;
    }
    if (*cultureOption) {
        // Must be checked here, because runGame dereferences the result of the same lookup without
        // testing it.
        if (!device::Culture::named(culture)) {
            std::cerr << "raft: --culture: unknown culture '" << culture
                      << "' (try en-US or de-DE)\n";
            return 2;
        }
        options.culture = culture;
    }
    if (*seedOption) {
        const auto value = parseNumber<std::uint64_t>(seed);
        if (!value) {
            std::cerr << "raft: --seed: '" << seed
                      << "' is not a whole number from 0 to 18446744073709551615\n";
            return 2;
        }
        options.seed = *value;
    }
    if (*scriptOption) {
        options.script = script;
    }
    if (*tuningOption) {
        options.tuning = tuningSheet;
    }
    // The two flags exclude each other, so when either is given the value of hints is the answer:
    // --no-hints alone leaves it false.
    if (hints || noHints) {
        options.hints = hints;
    }
    if (*screenshotOption) {
        if (screenshot.empty()) {
            std::cerr << "raft: --screenshot: the file name is empty\n";
            return 2;
        }
        options.screenshot = screenshot;
    }
    if (*windowSizeOption) {
        const auto size = parseWindowSize(windowSize);
        if (!size) {
            std::cerr << "raft: --window-size: '" << windowSize
                      << "' is not WIDTHxHEIGHT with each side from " << smallestWindowSide
                      << " to " << largestWindowSide << " pixels\n";
            return 2;
        }
        options.windowSize = *size;
    }
    if (*autoplayOption) {
        if (policyNamed(autoplay) == nullptr) {
            std::cerr << "raft: --autoplay: unknown policy '" << device::printable(autoplay)
                      << "' (one of " << policyNames() << ")\n";
            return 2;
        }
        // The bot has no default report folder, so this must pass before the folder itself is
        // examined.
        if (!*reportOption || report.empty()) {
            std::cerr << "raft: --autoplay: say where the report goes with --report DIR\n";
            return 2;
        }
        if (refusedAsSystemDirectory("--report", report, "out/")) {
            return 2;
        }
        if (*scriptOption) {
            std::cerr << "raft: --autoplay: the bot plays by itself; leave out --script\n";
            return 2;
        }
        if (*compareOption && *tuningOption) {
            std::cerr << "raft: --compare: each run plays by its own sheet; leave out "
                         "--tuning\n";
            return 2;
        }
        if (*compareOption && *dataDirOption) {
            std::cerr << "raft: --compare: each run keeps a scratch save of its own; leave "
                         "out --data-dir\n";
            return 2;
        }
        options.autoplay = autoplay;
        options.report = report;
        // A bot's run is headless whether or not --headless was given.
        options.headless = true;
        if (*compareOption) {
            // CLI11 was told to expect exactly two values, so both elements exist here.
            options.compare = {compare[0], compare[1]};
        }
    } else if (*daysOption || *reportOption || *compareOption) {
        // Names only the first flag found in this order: "--report out --days 3" complains of
        // --days.
        std::cerr << "raft: "
                  << (*daysOption     ? "--days"
                      : *reportOption ? "--report"
                                      : "--compare")
                  << ": only with --autoplay POLICY\n";
        return 2;
    }
    // Reached only with --autoplay, since the branch above has returned otherwise.
    if (*daysOption) {
        const auto value = parseNumber<int>(days);
        if (!value || *value < 1 || *value > maxAutoplayDays) {
            std::cerr << "raft: --days: '" << device::printable(days)
                      << "' is not a whole number of days from 1 to " << maxAutoplayDays << "\n";
            return 2;
        }
        options.days = *value;
    }
    return options;
}

// Only builds a path and creates nothing. runGame evaluates it even when --data-dir is given, so
// it should stay free of side effects.
std::filesystem::path defaultDataDirectory() {
#if defined(__EMSCRIPTEN__)
    // The page keeps this folder in the browser's IndexedDB (web/storage.js mounts it).
    return "/save";
#endif
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Only an absolute path counts: a relative value such as "data" would move the save with the
    // working directory, so it falls through to HOME.
    if (xdg != nullptr && *xdg == '/') {
        return std::filesystem::path(xdg) / "raft";
    }
    const char* home = std::getenv("HOME");
    // An empty HOME counts as none; joined as it is, it would give the relative path
    // ".local/share/raft".
    if (home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / "raft";
    }
    // No home at all (a bare service account): keep the save beside where we run.
    return std::filesystem::current_path() / ".raft";
}

}  // namespace raft::app
