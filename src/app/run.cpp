#include "app/run.hpp"

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include <spdlog/spdlog.h>

#include "app/game_app.hpp"
#include "app/script.hpp"
#include "game/state/data_controller.hpp"
#include "render/window.hpp"

namespace raft::app {

namespace {

std::atomic<bool> stopRequested{false};

extern "C" void requestStop(int /*signal*/) {
    stopRequested = true;
}

std::optional<Script> loadScript(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    if (!file) {
        std::cerr << "raft: --script: cannot read '" << path.string() << "'\n";
        return std::nullopt;
    }
    auto parsed = parseScript(text.str(), game::DataController::isDebugBuild);
    if (auto* error = std::get_if<ScriptError>(&parsed)) {
        std::cerr << path.string() << ":" << error->line << ": " << error->message << "\n";
        return std::nullopt;
    }
    return std::get<Script>(std::move(parsed));
}

}  // namespace

int runGame(const Options& options) {
    std::optional<Script> script;
    if (options.script) {
        script = loadScript(*options.script);
        if (!script) {
            return 2;
        }
    }

    std::unique_ptr<render::Window> window;
    if (!options.headless) {
        std::string error;
        window = render::Window::open(error);
        if (!window) {
            std::cerr << "raft: " << error << "; run with --headless to play without a window\n";
            return 1;
        }
    }

    const std::filesystem::path dataDir = options.dataDir.value_or(defaultDataDirectory());
    auto culture = options.culture ? *device::Culture::named(*options.culture)
                                   : device::Culture::fromEnvironment();
    const std::uint64_t seed = options.seed.value_or(std::random_device{}());

    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    // The log going to a pipe that closed (`raft ... | head`) must not end the game
    // before its save is committed; the log lines are simply lost.
    std::signal(SIGPIPE, SIG_IGN);

    spdlog::info("{} run: save in {}, culture {}, seed {}", window ? "window" : "headless",
                 dataDir.string(), culture.name(), seed);
    const auto started = std::chrono::steady_clock::now();
    std::uint64_t framesRun = 0;
    std::string sceneName;
    bool saved = false;
    {
        GameApp app(device::SaveStore::open(dataDir), std::move(culture), seed);
        if (window) {
            app.setFrameHooks({[&](engine::Engine& e) { window->beforeFrame(e); },
                               [&](engine::Engine& e) { window->afterFrame(e); },
                               [&] { return window->quitRequested(); }});
        }
        if (script) {
            if (auto error = runScript(*script, app)) {
                std::cerr << options.script->string() << ":" << error->line << ": "
                          << error->message << "\n";
                return 2;
            }
        }
        // Without a script or a time limit the game runs until it is told to stop, or its
        // window is closed.
        const bool runForever = !script && !options.seconds;
        const auto targetFrames = options.seconds ? static_cast<std::uint64_t>(std::llround(
                                                        *options.seconds / GameApp::fixedFrameTime))
                                                  : 0;
        while (!stopRequested && !app.quitRequested() &&
               (runForever || app.frameCount() < targetFrames)) {
            app.frame();
        }
        if (options.screenshot && !app.saveScreenshot(*options.screenshot)) {
            std::cerr << "raft: --screenshot: cannot write '" << options.screenshot->string()
                      << "'\n";
            return 1;
        }
        framesRun = app.frameCount();
        if (auto* scene = app.engine().activeScene()) {
            sceneName = scene->name();
        }
        saved = app.device().store().commit();
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    spdlog::info("ran {} frames ({:.1f} s of game time) in {:.3f} s, {:.0f} frames/s; scene \"{}\"",
                 framesRun, static_cast<double>(framesRun) * GameApp::fixedFrameTime, wall,
                 wall > 0.0 ? static_cast<double>(framesRun) / wall : 0.0, sceneName);
    if (!saved) {
        spdlog::error("the game could not be saved in {}; this run's progress is lost",
                      dataDir.string());
        return 1;
    }
    spdlog::info("save committed");
    return 0;
}

}  // namespace raft::app
