#include "app/autoplay_run.hpp"

#if !defined(__EMSCRIPTEN__)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <toml++/toml.h>

#include "app/autoplay_series.hpp"
#include "app/game_app.hpp"
#include "app/run.hpp"
#include "app/run_kits.hpp"
#include "app/stop_signals.hpp"
#include "device/file_io.hpp"
#include "device/log_text.hpp"
#include "game/tags.hpp"
#include "tuning/sheet_file.hpp"

namespace raft::app {

namespace {

// A scratch data directory that goes with the run, so an autoplay never writes into a
// player's save.
struct ScratchDir {
    std::filesystem::path path;
    ~ScratchDir() {
        if (!path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
};

#if !defined(__EMSCRIPTEN__)
// The script's own exit code for a python3 without matplotlib; it has said so itself.
constexpr int chartsLibraryMissing = 3;
constexpr const char* systemPython = "/usr/bin/python3";
#endif

// Runs the chart script with `args` and waits for it. Charts are a reading of the series,
// not part of it: whatever goes wrong here is one warning and the series stands.
void drawCharts(const std::vector<std::string>& args, const std::filesystem::path& page) {
#if defined(__EMSCRIPTEN__)
    // A browser starts no processes.
    (void)args;
    (void)page;
    spdlog::warn("charts skipped: the browser cannot run python3");
#else
    const char* override = std::getenv("RAFT_REPORT_SCRIPT");
    std::string script = override != nullptr && *override != '\0' ? override : RAFT_REPORT_SCRIPT;
    std::error_code error;
    if (!std::filesystem::is_regular_file(script, error)) {
        spdlog::warn("charts skipped: no report script at '{}'", device::printable(script));
        return;
    }
    // Debian's own interpreter first: that is the one its matplotlib (which the package
    // recommends) is installed for, and a per-user python3 earlier on PATH often lacks it.
    std::string python = "python3";
    if (access(systemPython, X_OK) == 0) {
        python = systemPython;
    }
    std::vector<std::string> words = args;
    std::vector<char*> argv = {python.data(), script.data()};
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned =
        posix_spawnp(&child, python.c_str(), nullptr, nullptr, argv.data(), environ);
    if (spawned != 0) {
        spdlog::warn("charts skipped: cannot run python3: {}", std::strerror(spawned));
        return;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            spdlog::warn("charts skipped: lost the report script: {}", std::strerror(errno));
            return;
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        spdlog::info("charts in {}", device::printable(page.string()));
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        spdlog::warn("charts skipped: python3 is not installed");
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != chartsLibraryMissing) {
        spdlog::warn("charts skipped: the report script failed ({})",
                     WIFEXITED(status) ? fmt::format("exit {}", WEXITSTATUS(status))
                                       : fmt::format("signal {}", WTERMSIG(status)));
    }
#endif
}

int refuseReportDir(const std::filesystem::path& dir, const std::string& error) {
    std::cerr << "raft: --report: cannot write '" << device::printable(dir.string())
              << "': " << error << "\n";
    return 2;
}

// Plays `run` by `tuning` into `series`, open, and closes it unpublished. 0, else the exit
// code, with what went wrong said.
int play(const AutoplayRun& run, const tuning::Tuning& tuning, SeriesWriter& series) {
    ScratchDir scratch;
    std::filesystem::path dataDir;
    if (run.dataDir) {
        dataDir = *run.dataDir;
    } else {
        // In memory where the system offers it: the save is thrown away at the end, and a
        // run at thousands of frames a second commits thousands of times a second.
        std::string pattern;
        for (const char* under : {"/dev/shm", "/tmp"}) {
            pattern = std::string(under) + "/raft-autoplay-XXXXXX";
            if (mkdtemp(pattern.data()) != nullptr) {
                break;
            }
            pattern.clear();
        }
        if (pattern.empty()) {
            std::cerr << "raft: --autoplay: cannot make a scratch data directory\n";
            return 1;
        }
        dataDir = scratch.path = pattern;
    }
    std::unique_ptr<device::SaveStore> store = openSave(dataDir);
    if (!store) {
        return 1;
    }
    Options kitOptions;
    kitOptions.headless = true;
    GameApp app(std::move(store), *device::Culture::named("en-US"), run.seed,
                makeRunKits(kitOptions, dataDir, false), tuning);
    GameApp::FrameHooks hooks;
    hooks.quitRequested = [] { return stopSignalled(); };
    app.setFrameHooks(std::move(hooks));
    Autoplayer player(app, run.policy, game::tags::floatObject);
    player.onSample = [&](const Sample& s) { series.write(s); };
    if (!player.start()) {
        std::cerr << "raft: --autoplay: the game did not reach its main scene\n";
        return 1;
    }
    const double daySeconds = 24.0 * 3600.0;
    const double spacing = daySeconds / run.policy.visitsPerDay;
    const double away = std::max(0.0, spacing - run.policy.visitMinutes * 60.0);
    for (int day = 0; day < run.days && !app.quitRequested(); ++day) {
        player.day = day;
        for (int v = 0; v < run.policy.visitsPerDay && !app.quitRequested(); ++v) {
            player.visit();
            player.leave(away);
        }
    }
    const bool saved = app.device().store().commit();
    if (app.quitRequested()) {
        // A stopped run's series is not the policy's: it is left unfinished, and removed.
        series.abandon();
        std::cerr << "raft: --autoplay: stopped before the last day; no series written\n";
        return 1;
    }
    if (auto error = series.close()) {
        std::cerr << "raft: --report: cannot write '"
                  << device::printable((run.reportDir / "series.sqlite").string())
                  << "': " << *error << "\n";
        return 1;
    }
    if (!saved) {
        spdlog::error("the autoplay's save could not be committed");
        return 1;
    }
    spdlog::info("autoplay {}: {} days, {} visits", run.policy.name, run.days, player.visitNumber);
    return 0;
}

// What a compared sheet is: its tuning, or the one line that refuses it (none when a stop
// cut the reading short: the caller says that).
std::optional<tuning::Tuning> readComparedSheet(const std::filesystem::path& file) {
    const std::string name = device::printable(file.string());
    const auto read = device::file_io::readStartFile(file, tuning::largestSheet,
                                                     device::file_io::Accept::AnyFile);
    if (stopSignalled()) {
        return std::nullopt;
    }
    if (read.end != device::file_io::StartFile::End::Read) {
        std::cerr << "raft: --compare: cannot read the sheet '" << name
                  << "': " << device::file_io::whyNotRead(read) << "\n";
        return std::nullopt;
    }
    // Measured before toml++ builds its tables: for a deep enough sheet they use up the stack.
    if (const std::size_t line = tuning::lineNestedTooDeep(read.text); line != 0) {
        std::cerr << "raft: --compare: '" << name << "' is not a tuning sheet (line " << line
                  << ": it nests deeper than " << tuning::deepestNesting << " levels)\n";
        return std::nullopt;
    }
    try {
        (void)toml::parse(read.text, file.string());
    } catch (const toml::parse_error& error) {
        std::cerr << "raft: --compare: '" << name << "' is not a TOML sheet (line "
                  << error.source().begin.line << ": "
                  << device::printable(std::string(error.description())) << ")\n";
        return std::nullopt;
    }
    // Keys it gets wrong are said and keep their values, as with --tuning.
    tuning::Tuning tuning;
    for (const std::string& problem : tuning::readSheetText(read.text, file.string(), tuning)) {
        spdlog::warn("{}", device::printable(problem));
    }
    return tuning;
}

// A folder's name whether or not it was given with a trailing slash.
std::string nameOf(const std::filesystem::path& path) {
    std::filesystem::path normal = path.lexically_normal();
    if (normal.filename().empty()) {
        normal = normal.parent_path();
    }
    return normal.filename().string();
}

}  // namespace

int runAutoplay(const AutoplayRun& run) {
    SeriesWriter series;
    if (auto error = series.open(run.reportDir, run.policy.name)) {
        return refuseReportDir(run.reportDir, *error);
    }
    if (const int code = play(run, run.tuning, series); code != 0) {
        return code;
    }
    if (auto error = series.publish()) {
        std::cerr << "raft: --report: cannot write '"
                  << device::printable((run.reportDir / "series.sqlite").string())
                  << "': " << *error << "\n";
        return 1;
    }
    spdlog::info("series in {}", device::printable((run.reportDir / "series.sqlite").string()));
    drawCharts({run.reportDir.string()}, run.reportDir / "index.html");
    return 0;
}

int runComparison(const AutoplayComparison& comparison) {
    const std::filesystem::path& report = comparison.run.reportDir;
    // Each side's series in a folder of its own, as a single run writes it: either can be
    // read alone, compared again with a later run, or charted by the plain report.
    const std::array<std::filesystem::path, 2> dirs = {report / "a", report / "b"};
    std::array<SeriesWriter, 2> series;
    // A folder's series is copied beside the played one, so the report stands on its own.
    std::array<std::optional<std::filesystem::path>, 2> copies;
    // Until both are published, a way out leaves neither side's unfinished file behind.
    struct Unfinished {
        std::array<SeriesWriter, 2>& series;
        const std::array<std::filesystem::path, 2>& dirs;
        bool published = false;
        ~Unfinished() {
            if (published) {
                return;
            }
            for (std::size_t i = 0; i < 2; ++i) {
                series[i].abandon();
                std::error_code ignored;
                std::filesystem::remove(dirs[i] / "series.sqlite.part", ignored);
            }
        }
    } unfinished{series, dirs};
    // A folder that holds no series the report can read is refused before anything is
    // made or played: otherwise the comparison would play one side, then find no answers.
    for (const ComparedSide& side : comparison.sides) {
        if (!side.tuning) {
            if (auto problem = seriesProblem(side.folder)) {
                std::cerr << "raft: --compare: " << *problem << "\n";
                return 2;
            }
        }
    }
    for (std::size_t i = 0; i < 2; ++i) {
        const ComparedSide& side = comparison.sides[i];
        if (side.tuning) {
            if (auto error = series[i].open(dirs[i], comparison.run.policy.name)) {
                return refuseReportDir(dirs[i], *error);
            }
            continue;
        }
        const auto source = side.folder / "series.sqlite";
        std::error_code error;
        std::filesystem::create_directories(dirs[i], error);
        if (error) {
            return refuseReportDir(dirs[i], error.message());
        }
        if (!std::filesystem::equivalent(source.parent_path(), dirs[i], error)) {
            copies[i] = source;
        }
    }
    for (std::size_t i = 0; i < 2; ++i) {
        const ComparedSide& side = comparison.sides[i];
        std::error_code error;
        if (copies[i]) {
            std::filesystem::copy_file(*copies[i], dirs[i] / "series.sqlite.part",
                                       std::filesystem::copy_options::overwrite_existing, error);
            if (error) {
                std::cerr << "raft: --report: cannot write '"
                          << device::printable((dirs[i] / "series.sqlite").string())
                          << "': " << error.message() << "\n";
                return 1;
            }
        } else if (side.tuning) {
            AutoplayRun run = comparison.run;
            run.dataDir.reset();
            run.reportDir = dirs[i];
            spdlog::info("autoplay by {}", device::printable(side.label));
            if (const int code = play(run, *side.tuning, series[i]); code != 0) {
                return code;  // what the other side has so far is no comparison either
            }
        }
    }
    // Both are complete: only now do they replace what the folders held.
    for (std::size_t i = 0; i < 2; ++i) {
        std::optional<std::string> failed;
        if (copies[i]) {
            std::error_code error;
            std::filesystem::rename(dirs[i] / "series.sqlite.part", dirs[i] / "series.sqlite",
                                    error);
            if (error) {
                failed = error.message();
            }
        } else if (comparison.sides[i].tuning) {
            failed = series[i].publish();
        }
        if (failed) {
            std::cerr << "raft: --report: cannot write '"
                      << device::printable((dirs[i] / "series.sqlite").string()) << "': " << *failed
                      << "\n";
            return 1;
        }
    }
    unfinished.published = true;
    spdlog::info("series in {} and {}", device::printable(dirs[0].string()),
                 device::printable(dirs[1].string()));
    drawCharts({"--compare", dirs[0].string(), dirs[1].string(), report.string(), "--labels",
                comparison.sides[0].label, comparison.sides[1].label},
               report / "index.html");
    return 0;
}

int runAutoplay(const Options& options) {
    // A stop while a sheet is read ends the run before anything is played, with 1 as a
    // stop during the play does: no series is written either way.
    constexpr std::string_view startStopped = "nothing was played; no series written";
    AutoplayRun run;
    run.policy = *policyNamed(*options.autoplay);
    run.days = options.days.value_or(1);
    run.seed = options.seed.value_or(1);
    run.dataDir = options.dataDir;
    run.reportDir = *options.report;
    if (options.compare) {
        AutoplayComparison comparison;
        comparison.run = run;
        for (std::size_t i = 0; i < 2; ++i) {
            const std::filesystem::path& given = (*options.compare)[i];
            ComparedSide& side = comparison.sides[i];
            std::error_code error;
            if (std::filesystem::is_directory(given, error)) {
                side.folder = given;
                side.label = nameOf(given);
            } else {
                side.tuning = readComparedSheet(given);
                if (stoppedWhileReading("--compare", given, startStopped)) {
                    return 1;
                }
                if (!side.tuning) {
                    return 2;
                }
                side.label = given.filename().string();
            }
        }
        // Two sheets of one name from two places are told apart by where they are.
        if (comparison.sides[0].label == comparison.sides[1].label) {
            for (std::size_t i = 0; i < 2; ++i) {
                comparison.sides[i].label = (*options.compare)[i].string();
            }
        }
        return runComparison(comparison);
    }
    if (options.tuning) {
        const auto problems = tuning::readSheet(*options.tuning, run.tuning);
        if (stoppedWhileReading("--tuning", *options.tuning, startStopped)) {
            return 1;
        }
        for (const std::string& problem : problems) {
            spdlog::warn("{}", device::printable(problem));
        }
    }
    return runAutoplay(run);
}

}  // namespace raft::app
