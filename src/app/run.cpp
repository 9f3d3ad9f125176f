#include "app/run.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>

#include <spdlog/spdlog.h>

#include "app/autoplay_run.hpp"
#include "app/game_app.hpp"
#include "app/run_kits.hpp"
#include "app/script.hpp"
#include "app/stop_signals.hpp"
#include "device/log_text.hpp"
#include "game/state/data_controller.hpp"
#include "render/window.hpp"
#include "scenes/sprite_art.hpp"
#include "tuning/sheet_file.hpp"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

#include "render/frame_pacing.hpp"
#endif

namespace raft::app {

namespace {

// file:line: message, one line whatever the script held.
void report(const std::filesystem::path& script, const ScriptError& error) {
    std::cerr << device::printable(script.string()) << ":" << error.line << ": "
              << device::printable(error.message) << "\n";
}

std::optional<Script> loadScript(const std::filesystem::path& path) {
    std::string error;
    const auto text = readScriptFile(path, error);
    if (stopSignalled()) {
        return std::nullopt;  // the caller says so
    }
    if (!text) {
        std::cerr << "raft: --script: " << error << "\n";
        return std::nullopt;
    }
    auto parsed = parseScript(*text, game::DataController::isDebugBuild);
    if (auto* scriptError = std::get_if<ScriptError>(&parsed)) {
        report(path, *scriptError);
        return std::nullopt;
    }
    return std::get<Script>(std::move(parsed));
}

// What a run leaves once its game is closed.
struct RunEnd {
    std::uint64_t framesRun = 0;
    std::string sceneName;
    bool saved = false;
    bool written = true;
};

// The run's last lines, once its game is closed, and its exit code.
int concludeRun(const RunEnd& end, std::chrono::steady_clock::time_point started,
                const std::filesystem::path& dataDir) {
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    spdlog::info("ran {} frames ({:.1f} s of game time) in {:.3f} s, {:.0f} frames/s; scene \"{}\"",
                 end.framesRun, static_cast<double>(end.framesRun) * GameApp::fixedFrameTime, wall,
                 wall > 0.0 ? static_cast<double>(end.framesRun) / wall : 0.0, end.sceneName);
    if (!end.saved) {
        spdlog::error("the game could not be saved in {}; this run's progress is lost",
                      device::printable(dataDir.string()));
        return 1;
    }
    spdlog::info("save committed");
    return end.written ? 0 : 1;
}

// One run of the game with its save open: the script, the frames, then the screenshot and
// the save. Nothing in it points into runGame, whose stack the browser's loop outlives.
struct Session {
    Options options;
    std::optional<Script> script;
    std::filesystem::path dataDir;
    render::Window* window;  // or none, headless; it outlives the session
    std::chrono::steady_clock::time_point started;
    GameApp app;
    // Every file the run was asked to write was written; a run that could not write one
    // stops there, still commits its save, and exits with 1.
    bool written = true;
    bool runForever = false;
    std::uint64_t targetFrames = 0;
#if defined(__EMSCRIPTEN__)
    std::optional<double> lastCall;  // when the browser last called, in milliseconds
    double owed = 0.0;               // seconds of the game's frame time (render::FrameClock)
#endif

    Session(const Options& asked, std::optional<Script> loaded, std::filesystem::path dir,
            render::Window* opened, std::chrono::steady_clock::time_point start,
            std::unique_ptr<device::SaveStore> store, device::Culture culture, std::uint64_t seed,
            tuning::Tuning tuning)
        : options(asked),
          script(std::move(loaded)),
          dataDir(std::move(dir)),
          window(opened),
          started(start),
          app(std::move(store), std::move(culture), seed,
              makeRunKits(options, dataDir, window != nullptr), std::move(tuning)) {}
    ~Session() {
        if (window) {
            window->endOnServerLoss(nullptr);
        }
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Sets the run up and plays its script; the exit code when the script stops it.
    std::optional<int> begin(bool hints) {
        // A stop signal ends a script and the plain run alike, at the next frame.
        GameApp::FrameHooks hooks;
        hooks.quitRequested = [this] {
            return stopSignalled() || (window && window->quitRequested());
        };
        if (window) {
            hooks.before = [this](engine::Engine& e) { window->beforeFrame(e); };
            hooks.after = [this](engine::Engine& e) { window->afterFrame(e); };
            window->endOnServerLoss([this] { endNow(); });
        }
        app.setFrameHooks(std::move(hooks));
        if (options.windowSize) {
            app.setScreenshotSize({options.windowSize->width, options.windowSize->height});
        }
        app.hints().on = hints;
        if (script) {
            if (auto error = runScript(*script, app)) {
                report(*options.script, *error);
                if (!error->writeFailed) {
                    return 2;
                }
                written = false;
            }
        }
        // Without a script or a time limit the game runs until it is told to stop, or its
        // window is closed.
        runForever = !script && !options.seconds;
        targetFrames = options.seconds ? static_cast<std::uint64_t>(std::llround(
                                             *options.seconds / GameApp::fixedFrameTime))
                                       : 0;
        return std::nullopt;
    }

    // One frame, or false once the run is over.
    bool step() {
        if (!(written && !app.quitRequested() && (runForever || app.frameCount() < targetFrames))) {
            return false;
        }
        app.frame();
        return true;
    }

    // The display server closed the game's connection, somewhere inside a frame that
    // cannot be gone back to: the run ends here as a closed window's does, with the same
    // writes, lines and exit code.
    [[noreturn]] void endNow() {
        const RunEnd end = finish();
        app.commitAtExit();
        app.device().store().checkpoint();
        const int code = concludeRun(end, started, dataDir);
        spdlog::shutdown();
        std::fflush(nullptr);
        std::_Exit(code);
    }

    RunEnd finish() {
        if (written && options.screenshot) {
            if (auto error = app.saveScreenshot(*options.screenshot)) {
                std::cerr << "raft: --screenshot: cannot write '"
                          << device::printable(options.screenshot->string()) << "': " << *error
                          << "\n";
                written = false;
            }
        }
        RunEnd end;
        end.framesRun = app.frameCount();
        if (auto* scene = app.engine().activeScene()) {
            end.sceneName = scene->name();
        }
        end.saved = app.device().store().commit();
        end.written = written;
        return end;
    }
};

#if defined(__EMSCRIPTEN__)
// The session the page's frames play, for what the page says between frames.
Session* pageSession = nullptr;
#endif

}  // namespace

#if defined(__EMSCRIPTEN__)
GameApp* pageGame() {
    return pageSession == nullptr ? nullptr : &pageSession->app;
}
#endif

std::unique_ptr<device::SaveStore> openSave(const std::filesystem::path& dataDir) {
    try {
        return device::SaveStore::open(dataDir);
    } catch (const device::SaveRefused& refused) {
        spdlog::error("{}", refused.what());
        return nullptr;
    }
}

int runGame(const Options& options) {
    if (options.autoplay) {
        return runAutoplay(options);
    }
    // A stop that comes while a file given at start is read ends the run before anything
    // is opened; like any stopped run, it exits with 0.
    constexpr std::string_view startStopped = "the game did not start";
    std::optional<Script> script;
    if (options.script) {
        script = loadScript(*options.script);
        if (stoppedWhileReading("--script", *options.script, startStopped)) {
            return 0;
        }
        if (!script) {
            return 2;
        }
    }

    // A sheet's mistakes are said and skipped: a designer's typo never stops a run.
    tuning::Tuning tuning;
    if (options.tuning) {
        const auto problems = tuning::readSheet(*options.tuning, tuning);
        if (stoppedWhileReading("--tuning", *options.tuning, startStopped)) {
            return 0;
        }
        for (const std::string& problem : problems) {
            spdlog::warn("{}", device::printable(problem));
        }
    }

    std::unique_ptr<render::Window> window;
    if (!options.headless) {
        std::string error;
        std::optional<glm::ivec2> size;
        if (options.windowSize) {
            size = glm::ivec2(options.windowSize->width, options.windowSize->height);
        }
        window = render::Window::open(error, scenes::spriteArt(), size);
        if (!window) {
            std::cerr << "raft: " << error << "; run with --headless to play without a window\n";
            return 1;
        }
    }

    // A save that another game holds, or that belongs to another user, stops the run
    // before anything is played or written.
    const std::filesystem::path dataDir = options.dataDir.value_or(defaultDataDirectory());
    std::unique_ptr<device::SaveStore> store = openSave(dataDir);
    if (!store) {
        return 1;
    }

    auto culture = options.culture ? *device::Culture::named(*options.culture)
                                   : device::Culture::fromEnvironment();
    const std::uint64_t seed = options.seed.value_or(std::random_device{}());

    // The stop signals were installed before anything else (main.cpp): one that came
    // while the save was opened stops the run at its first frame, saved.
    // A script or a replay measures the game as it was before the hints; it asks for them
    // with --hints or the script's `hints on`.
    const bool hints = options.hints.value_or(!options.script && !options.seed);
    spdlog::info("{} run: save in {}, culture {}, seed {}, hints {}",
                 window ? "window" : "headless", device::printable(dataDir.string()),
                 culture.name(), seed, hints ? "on" : "off");
    const auto started = std::chrono::steady_clock::now();
    auto session =
        std::make_unique<Session>(options, std::move(script), dataDir, window.get(), started,
                                  std::move(store), std::move(culture), seed, std::move(tuning));
    if (auto failed = session->begin(hints)) {
        return *failed;
    }
#if defined(__EMSCRIPTEN__)
    // The browser runs the frames, one an animation frame; it never hands control back
    // here, so everything a frame needs lives in the session, and the page keeps the
    // window as long as it is open.
    (void)window.release();
    pageSession = session.get();
    emscripten_set_main_loop_arg(
        [](void* arg) {
            auto* running = static_cast<Session*>(arg);
            const double now = emscripten_get_now();
            render::FrameClock clock;
            clock.animationFrames = true;
            clock.targetFrameRate = running->app.engine().time().targetFrameRate;
            if (running->lastCall) {
                clock.sinceCalled = (now - *running->lastCall) / 1000.0;
            }
            clock.owed = running->owed;
            running->lastCall = now;
            const render::FramePace pace = render::framePace(clock);
            running->owed = pace.owed;
            if (!pace.play) {
                return;
            }
            if (running->step()) {
                // The page writes the save folder back to IndexedDB at most once a second.
                EM_ASM({
                    if (Module.raftSaved)
                        Module.raftSaved();
                });
                return;
            }
            emscripten_cancel_main_loop();
            pageSession = nullptr;
            const RunEnd end = running->finish();
            const auto whenStarted = running->started;
            const auto whereSaved = running->dataDir;
            delete running;
            const int code = concludeRun(end, whenStarted, whereSaved);
            spdlog::info("the game has ended ({})", code);
        },
        session.release(), 0, true);
    return 0;
#else
    while (session->step()) {
    }
    const RunEnd end = session->finish();
    session.reset();
    return concludeRun(end, started, dataDir);
#endif
}

}  // namespace raft::app

#if defined(__EMSCRIPTEN__)
// The page was hidden (1 shown): the game leaves the front and commits before the browser
// stops giving it frames, and the page then writes the save back.
extern "C" EMSCRIPTEN_KEEPALIVE void raft_page_shown(int shown) {
    raft::app::Session* session = raft::app::pageSession;
    if (session != nullptr && session->window != nullptr) {
        session->window->pageShown(session->app.engine(), shown != 0);
    }
}
#endif
