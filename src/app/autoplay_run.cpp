#include "app/autoplay_run.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "app/autoplay_series.hpp"
#include "app/game_app.hpp"
#include "app/run.hpp"
#include "app/run_kits.hpp"
#include "app/stop_signals.hpp"
#include "device/log_text.hpp"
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

// The script's own exit code for a python3 without matplotlib; it has said so itself.
constexpr int chartsLibraryMissing = 3;

// Draws the charts and the page beside a finished series. Charts are a reading of the
// series, not part of it: whatever goes wrong here is one warning and the series stands.
void drawCharts(const std::filesystem::path& reportDir) {
    const char* override = std::getenv("RAFT_REPORT_SCRIPT");
    const std::string script =
        override != nullptr && *override != '\0' ? override : RAFT_REPORT_SCRIPT;
    std::error_code error;
    if (!std::filesystem::is_regular_file(script, error)) {
        spdlog::warn("charts skipped: no report script at '{}'", device::printable(script));
        return;
    }
    std::string python = "python3";
    std::string dir = reportDir.string();
    std::array<char*, 4> argv = {python.data(), const_cast<char*>(script.c_str()), dir.data(),
                                 nullptr};
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "python3", nullptr, nullptr, argv.data(), environ);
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
        spdlog::info("charts in {}", device::printable((reportDir / "index.html").string()));
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        spdlog::warn("charts skipped: python3 is not installed");
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != chartsLibraryMissing) {
        spdlog::warn("charts skipped: the report script failed ({})",
                     WIFEXITED(status) ? fmt::format("exit {}", WEXITSTATUS(status))
                                       : fmt::format("signal {}", WTERMSIG(status)));
    }
}

}  // namespace

int runAutoplay(const AutoplayRun& run) {
    SeriesWriter series;
    if (auto error = series.open(run.reportDir, run.policy.name)) {
        std::cerr << "raft: --report: cannot write '" << device::printable(run.reportDir.string())
                  << "': " << *error << "\n";
        return 2;
    }
    ScratchDir scratch;
    std::filesystem::path dataDir;
    if (run.dataDir) {
        dataDir = *run.dataDir;
    } else {
        char pattern[] = "/tmp/raft-autoplay-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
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
    const std::string floatTag = run.tuning.text("tags.floatObject");
    GameApp app(std::move(store), *device::Culture::named("en-US"), run.seed,
                makeRunKits(kitOptions, dataDir, false), run.tuning);
    GameApp::FrameHooks hooks;
    hooks.quitRequested = [] { return stopSignalled(); };
    app.setFrameHooks(std::move(hooks));
    Autoplayer player(app, run.policy, floatTag);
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
    if (auto error = series.finish()) {
        std::cerr << "raft: --report: cannot write '"
                  << device::printable((run.reportDir / "series.sqlite").string())
                  << "': " << *error << "\n";
        return 1;
    }
    if (!saved) {
        spdlog::error("the autoplay's save could not be committed");
        return 1;
    }
    spdlog::info("autoplay {}: {} days, {} visits; series in {}", run.policy.name, run.days,
                 player.visitNumber, device::printable((run.reportDir / "series.sqlite").string()));
    drawCharts(run.reportDir);
    return 0;
}

int runAutoplay(const Options& options) {
    AutoplayRun run;
    run.policy = *policyNamed(*options.autoplay);
    run.days = options.days.value_or(1);
    run.seed = options.seed.value_or(1);
    run.dataDir = options.dataDir;
    run.reportDir = *options.report;
    if (options.tuning) {
        for (const std::string& problem : tuning::readSheet(*options.tuning, run.tuning)) {
            spdlog::warn("{}", device::printable(problem));
        }
    }
    return runAutoplay(run);
}

}  // namespace raft::app
