#include "app/options.hpp"

#include <cstdlib>
#include <iostream>

#include <CLI/CLI.hpp>

#include "app/parse.hpp"
#include "device/culture.hpp"

namespace raft::app {

ParsedOptions parseOptions(int argc, const char* const* argv) {
    CLI::App cli{"A crew on a raft, drifting across the sea.", "raft"};
    Options options;
    std::string seconds;
    std::string culture;
    std::string seed;
    std::string dataDir;
    std::string script;

    cli.add_flag("--headless", options.headless,
                 "Run without a window at a fixed 1/60 s frame, as fast as the machine allows");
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
    std::string screenshot;
    auto* screenshotOption =
        cli.add_option("--screenshot", screenshot, "Write the last frame to this PNG file");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << cli.help();
        return 0;
    } catch (const CLI::ParseError& error) {
        std::cerr << "raft: " << error.what() << " (see --help)\n";
        return 2;
    }

    if (*secondsOption) {
        const auto value = parseNumber<double>(seconds);
        if (!value || *value < 0.0 || *value > maxRunSeconds) {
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
        options.dataDir = dataDir;
    }
    if (*cultureOption) {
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
    if (*screenshotOption) {
        if (screenshot.empty()) {
            std::cerr << "raft: --screenshot: the file name is empty\n";
            return 2;
        }
        options.screenshot = screenshot;
    }
    return options;
}

std::filesystem::path defaultDataDirectory() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && *xdg == '/') {
        return std::filesystem::path(xdg) / "raft";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / "raft";
    }
    // No home at all (a bare service account): keep the save beside where we run.
    return std::filesystem::current_path() / ".raft";
}

}  // namespace raft::app
