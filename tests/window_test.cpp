#include <gtest/gtest.h>

#include <fstream>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "device/clock.hpp"
#include "device/iso_time.hpp"
#include "engine/audio_source.hpp"
#include "engine/engine.hpp"
#include "engine/scene_object.hpp"
#include "render/audio.hpp"
#include "render/display_server.hpp"
#include "render/synth.hpp"
#include "render/window.hpp"
#include "run_command.hpp"
#include "scratch_dir.hpp"

namespace fs = std::filesystem;
using namespace raft;

namespace {

bool haveXvfb() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

// Under the sanitizers, the X, GL and D-Bus libraries a window loads keep allocations
// until exit that the leak checker reports (often from drivers already unloaded, so they
// cannot be suppressed by name); leak checks stay on for everything that runs headless.
const std::string xvfb =
    "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "
    "xvfb-run -a -s '-screen 0 720x1280x24' ";

// How far one sample is from the next, per channel, over the whole clip.
std::vector<int> steps(const render::synth::Pcm& pcm, std::size_t channel) {
    std::vector<int> found;
    for (std::size_t i = 1; i < pcm.frames(); ++i) {
        found.push_back(
            std::abs(pcm.samples[i * 2 + channel] - pcm.samples[(i - 1) * 2 + channel]));
    }
    std::sort(found.begin(), found.end());
    return found;
}

int peak(const render::synth::Pcm& pcm) {
    int loudest = 0;
    for (std::int16_t s : pcm.samples) {
        loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    }
    return loudest;
}

}  // namespace

TEST(Synth, MusicLoopsWithoutASeamAndWithoutClipping) {
    const render::synth::Pcm music = render::synth::music();
    EXPECT_GE(music.seconds(), 8.0);
    EXPECT_LE(music.seconds(), 16.0);
    EXPECT_LT(peak(music), 32767);
    EXPECT_GT(peak(music), 8000) << "far too quiet";
    // Going from the last frame back to the first must sound like any other step: a jump
    // there is a click every loop.
    const std::size_t last = music.frames() - 1;
    for (std::size_t channel = 0; channel < 2; ++channel) {
        const std::vector<int> inside = steps(music, channel);
        const int seam = std::abs(music.samples[channel] - music.samples[last * 2 + channel]);
        EXPECT_LE(seam, inside[inside.size() * 99 / 100]) << "channel " << channel;
    }
}

// Built a part at a time (the page has no thread for it), it is the same loop however many
// parts were laid down before it is taken, and no single step does all the work.
TEST(Synth, MusicBuiltInStepsIsTheSameLoop) {
    const render::synth::Pcm whole = render::synth::music();
    int parts = 0;
    for (render::synth::MusicBuilder builder; !builder.done(); builder.step()) {
        ++parts;
    }
    EXPECT_GT(parts, 2);
    for (const int stepsFirst : {0, 1, parts - 1, parts}) {
        render::synth::MusicBuilder builder;
        for (int i = 0; i < stepsFirst; ++i) {
            builder.step();
        }
        EXPECT_EQ(builder.take().samples, whole.samples) << stepsFirst << " steps before taking";
    }
}

TEST(Synth, CatchSoundIsShortAndStartsAndEndsInSilence) {
    const render::synth::Pcm pcm = render::synth::catchSound();
    EXPECT_GT(pcm.seconds(), 0.1);
    EXPECT_LT(pcm.seconds(), 0.3);
    EXPECT_GT(peak(pcm), 8000);
    for (std::size_t channel = 0; channel < 2; ++channel) {
        EXPECT_LT(std::abs(pcm.samples[channel]), 200);
        EXPECT_EQ(pcm.samples[(pcm.frames() - 1) * 2 + channel], 0);
    }
}

TEST(Synth, WavFileReadsBackInSdlAsTheSameSound) {
    const render::synth::Pcm pcm = render::synth::catchSound();
    const std::vector<std::uint8_t> wav = render::synth::wavFile(pcm);
    SDL_AudioSpec spec{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    ASSERT_NE(SDL_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1, &spec,
                             &data, &length),
              nullptr)
        << SDL_GetError();
    EXPECT_EQ(spec.freq, 44100);
    EXPECT_EQ(spec.channels, 2);
    EXPECT_EQ(spec.format, AUDIO_S16LSB);
    ASSERT_EQ(length, pcm.samples.size() * 2);
    std::vector<std::int16_t> back(pcm.samples.size());
    std::memcpy(back.data(), data, length);
    EXPECT_EQ(back, pcm.samples);
    SDL_FreeWAV(data);
}

namespace {

// The game's sound on SDL's dummy device, which plays in real time into nothing: enough
// to see which channels play.
struct AudioTest : ::testing::Test {
    engine::Engine engine{1};
    engine::AudioSource* music = nullptr;
    engine::AudioSource* effect = nullptr;
    std::unique_ptr<render::Audio> audio;

    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine.registerScene("Sound", [this](engine::Scene& scene) {
            music = &scene.createObject("BGM").addBehaviour<engine::AudioSource>();
            music->clip = "bgm";
            music->loop = true;
            music->volume = 0.5f;
            music->playOnAwake = true;
            effect = &scene.createObject("SFX1").addBehaviour<engine::AudioSource>();
            effect->clip = "sfx";
        });
        engine.loadScene("Sound");
        engine.tick(1.0f / 60.0f);
        audio = std::make_unique<render::Audio>();
        unsetenv("SDL_AUDIODRIVER");
        if (!audio->available()) {
            GTEST_SKIP() << "SDL has no dummy audio driver here";
        }
    }

    // One frame, then the playing channels with their volumes.
    std::vector<int> frame() {
        engine.tick(1.0f / 60.0f);
        audio->update(engine);
        std::vector<int> volumes;
        for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel) {
            if (Mix_Playing(channel) != 0) {
                volumes.push_back(Mix_Volume(channel, -1));
            }
        }
        return volumes;
    }

    // Frames until `done` holds; false after two seconds. The clips are synthesised in the
    // background and a one-shot ends in real time, so some waiting is part of it.
    bool framesUntil(const std::function<bool(const std::vector<int>&)>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < giveUp) {
            if (done(frame())) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
};

}  // namespace

TEST_F(AudioTest, PlayingSourcesAreHeardAndOthersAreSilent) {
    ASSERT_TRUE(framesUntil([](const auto& playing) { return !playing.empty(); }))
        << "the music never started";
    EXPECT_EQ(frame(), std::vector<int>{MIX_MAX_VOLUME / 2}) << "the music alone, at half volume";

    // The sound switch deactivates the objects; that must silence them, and the music comes
    // back when they are active again.
    music->sceneObject().setActive(false);
    EXPECT_TRUE(frame().empty());
    music->sceneObject().setActive(true);
    EXPECT_EQ(frame().size(), 1u);

    // A one-shot plays once while it is "playing" and does not start over by itself...
    effect->play();
    EXPECT_EQ(frame().size(), 2u);
    EXPECT_TRUE(framesUntil([](const auto& playing) { return playing.size() == 1; }))
        << "the catch sound never ended";
    EXPECT_EQ(frame().size(), 1u);
    // ...but each play() starts it again, as every catch does.
    effect->play();
    EXPECT_EQ(frame().size(), 2u);
    EXPECT_TRUE(framesUntil([](const auto& playing) { return playing.size() == 1; }));
    // Stopped for a frame, it plays again from the start.
    effect->stop();
    EXPECT_EQ(frame().size(), 1u);
    effect->play();
    EXPECT_EQ(frame().size(), 2u);

    // A destroyed source is silent at once; its pointer is never followed again.
    music->sceneObject().destroy();
    effect->sceneObject().destroy();
    EXPECT_TRUE(frame().empty());
}

// The window's own events, driven from inside this test binary re-run under Xvfb (see
// GameWindow.TranslatesEventsUnderXvfb); a plain test run skips it.
TEST(WindowEvents, PointerFocusAndCloseReachTheEngine) {
    if (std::getenv("RAFT_WINDOW_EVENTS_UNDER_XVFB") == nullptr) {
        GTEST_SKIP() << "runs inside Xvfb through GameWindow.TranslatesEventsUnderXvfb";
    }
    engine::Engine engine{1};
    engine.registerScene("Empty", [](engine::Scene&) {});
    engine.loadScene("Empty");
    std::string error;
    auto window = render::Window::open(error, {});
    ASSERT_NE(window, nullptr) << error;
    SDL_Window* sdlWindow = SDL_GetWindowFromID(1);
    ASSERT_NE(sdlWindow, nullptr);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(sdlWindow, &width, &height);
    ASSERT_EQ(width, 540);
    ASSERT_EQ(height, 960);
    // Whatever the X server has to say after mapping the window (focus, the pointer entering)
    // comes first: frames until five in a row bring no event.
    for (int frames = 0, quiet = 0; quiet < 5 && frames < 300; ++frames) {
        SDL_PumpEvents();
        quiet = SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) ? 0 : quiet + 1;
        window->beforeFrame(engine);
        window->afterFrame(engine);
    }
    engine.setFocus(true);

    const Uint32 id = SDL_GetWindowID(sdlWindow);
    auto mouse = [&](Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion = {type, 0, id, which, 0, x, y, 0, 0};
        } else {
            event.button = {type, 0, id, which, button, 0, 1, 0, x, y};
        }
        SDL_PushEvent(&event);
    };
    auto finger = [&](Uint32 type, SDL_FingerID fingerId, float x, float y) {
        SDL_Event event{};
        event.type = type;
        event.tfinger = {type, 0, 1, fingerId, x, y, 0.0f, 0.0f, 1.0f, id};
        SDL_PushEvent(&event);
    };
    auto windowEvent = [&](Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window = {SDL_WINDOWEVENT, 0, id, what, 0, 0, 0, 0, 0};
        SDL_PushEvent(&event);
    };
    engine::Input& input = engine.input();
    auto frame = [&] {
        input.endFrame();
        window->beforeFrame(engine);
    };

    // The pointer as the engine's frame sees it.
    enum Pointer { up, pressed, held, released };
    auto pointer = [&] {
        if (input.pointerHeld) {
            return input.pointerPressedThisFrame ? pressed : held;
        }
        return input.pointerReleasedThisFrame ? released : up;
    };
    struct Step {
        const char* what;
        std::function<void()> events;
        Pointer state;
        glm::vec2 position;  // the engine's: from the bottom left
        bool focus = true;
    };
    const std::vector<Step> steps = {
        {"left button down", [&] { mouse(SDL_MOUSEBUTTONDOWN, 100, 200); }, pressed, {100, 760}},
        {"drag", [&] { mouse(SDL_MOUSEMOTION, 120, 900); }, held, {120, 60}},
        {"left button up", [&] { mouse(SDL_MOUSEBUTTONUP, 130, 910); }, released, {130, 50}},
        {"right button",
         [&] { mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT); },
         up,
         {130, 50}},
        {"a finger's synthetic mouse",
         [&] { mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID); },
         up,
         {130, 50}},
        {"finger down", [&] { finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f); }, pressed, {270, 720}},
        {"second finger", [&] { finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f); }, held, {270, 720}},
        {"second finger lifts", [&] { finger(SDL_FINGERUP, 8, 0.1f, 0.1f); }, held, {270, 720}},
        {"finger moves", [&] { finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f); }, held, {270, 480}},
        {"finger lifts", [&] { finger(SDL_FINGERUP, 7, 0.75f, 0.5f); }, released, {405, 480}},
        {"focus lost", [&] { windowEvent(SDL_WINDOWEVENT_FOCUS_LOST); }, up, {405, 480}, false},
        {"focus gained", [&] { windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); }, up, {405, 480}},
        {"held, then minimised: dropped, never released",
         [&] {
             mouse(SDL_MOUSEBUTTONDOWN, 40, 60);
             windowEvent(SDL_WINDOWEVENT_MINIMIZED);
         },
         up,
         {40, 900},
         false},
        {"restored", [&] { windowEvent(SDL_WINDOWEVENT_RESTORED); }, up, {40, 900}},
        {"pressed again", [&] { mouse(SDL_MOUSEBUTTONDOWN, 50, 60); }, pressed, {50, 900}},
    };
    for (const Step& step : steps) {
        step.events();
        frame();
        EXPECT_EQ(pointer(), step.state) << step.what;
        EXPECT_FLOAT_EQ(input.pointerPosition.x, step.position.x) << step.what;
        EXPECT_FLOAT_EQ(input.pointerPosition.y, step.position.y) << step.what;
        EXPECT_EQ(engine.hasFocus(), step.focus) << step.what;
    }

    // F11 switches to fullscreen and back; a held key's repeats do not flicker it. This X
    // server has no window manager to carry out a fullscreen request, so the window must
    // cover the screen itself, and what the server says, what SDL believes and what the
    // renderer draws at must agree, both ways.
    auto key = [&](SDL_Keycode code, Uint8 repeat) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = id;
        event.key.state = SDL_PRESSED;
        event.key.repeat = repeat;
        event.key.keysym.sym = code;
        SDL_PushEvent(&event);
    };
    auto expectWindow = [&](int x, int y, int w, int h, const char* what) {
        const auto server = render::serverGeometry(sdlWindow);
        ASSERT_TRUE(server) << what;
        EXPECT_EQ(server->x, x) << what;
        EXPECT_EQ(server->y, y) << what;
        EXPECT_EQ(server->w, w) << what;
        EXPECT_EQ(server->h, h) << what;
        int sdlW = 0;
        int sdlH = 0;
        SDL_GetWindowSize(sdlWindow, &sdlW, &sdlH);
        EXPECT_EQ(sdlW, w) << what << ": SDL's idea of the size";
        EXPECT_EQ(sdlH, h) << what << ": SDL's idea of the size";
        int drawnW = 0;
        int drawnH = 0;
        SDL_GetRendererOutputSize(SDL_GetRenderer(sdlWindow), &drawnW, &drawnH);
        EXPECT_EQ(drawnW, w) << what << ": the size drawn at";
        EXPECT_EQ(drawnH, h) << what << ": the size drawn at";
    };
    ASSERT_EQ(render::windowManagerRunning(sdlWindow), false) << "xvfb-run starts no manager";
    const auto before = render::serverGeometry(sdlWindow);
    ASSERT_TRUE(before);
    key(SDLK_F11, 0);
    key(SDLK_F11, 1);
    frame();
    expectWindow(0, 0, 720, 1280, "fullscreen");
    EXPECT_TRUE((SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_BORDERLESS) != 0)
        << "no frame around it";
    key(SDLK_F11, 0);
    frame();
    expectWindow(before->x, before->y, 540, 960, "back to the window");
    EXPECT_EQ(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_BORDERLESS, 0u);
    // And again, the second time as the first.
    key(SDLK_F11, 0);
    frame();
    expectWindow(0, 0, 720, 1280, "fullscreen again");
    key(SDLK_F11, 0);
    frame();
    expectWindow(before->x, before->y, 540, 960, "the window again");

    EXPECT_FALSE(window->quitRequested());
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    frame();
    EXPECT_TRUE(window->quitRequested());
}

namespace {

// A game run with its own data directory.
struct GameRun : ScratchDirTest {
    GameRun() : ScratchDirTest("raft-window") {}
};

// The same in a virtual X display of its own (-a picks a free one, so parallel runs do not
// meet).
struct GameWindow : GameRun {
    void SetUp() override {
        if (!haveXvfb()) {
            GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps.sh installs it)";
        }
        GameRun::SetUp();
    }

    // Plays a minute in a window under Xvfb and, once its main scene has started (up to
    // 30 s, for a loaded machine), runs this test binary's WindowLoss cases with `variable`
    // set, to do to the game's window what another client would; `filter` is the rest of
    // that command's pipe. Then "game exit N", then what the game said.
    ProcessResult playWhileAnotherClientActs(const std::string& variable,
                                             const std::string& filter) {
        fs::create_directories(dir / "save");
        std::ofstream(dir / "save" / "settings.json") << R"({"notifications": false})";
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        const std::string log = (dir / "game.log").string();
        const std::string started = "grep -qs \"main scene started\" " + log;
        return runCommand(xvfb + "bash -c '" RAFT_EXECUTABLE " --seconds 60 --data-dir " +
                          (dir / "save").string() + " >" + log +
                          " 2>&1 & game=$!; for i in $(seq 600); do " + started +
                          " && break; sleep 0.05; done; " + started +
                          " || echo \"the game did not start its main scene in 30 s\"; " +
                          variable + "=1 " + self + " --gtest_filter=WindowLoss.* " + filter +
                          "; wait $game; echo \"game exit $?\"; cat " + log + "'");
    }
};

}  // namespace

TEST_F(GameWindow, TranslatesEventsUnderXvfb) {
    const ProcessResult inner =
        runCommand("RAFT_WINDOW_EVENTS_UNDER_XVFB=1 " + xvfb +
                   fs::read_symlink("/proc/self/exe").string() + " --gtest_filter=WindowEvents.*");
    EXPECT_EQ(inner.exitCode, 0) << inner.output;
    EXPECT_NE(inner.output.find("[  PASSED  ] 1 test"), std::string::npos) << inner.output;
}

TEST_F(GameWindow, ShowsTheLoadingSceneThenTheMainOne) {
    // A test leaves no reminders on the desktop of the machine it runs on.
    fs::create_directories(dir / "save");
    std::ofstream(dir / "save" / "settings.json") << R"({"notifications": false})";
    const ProcessResult game =
        runCommand(xvfb + RAFT_EXECUTABLE " --seconds 3 --data-dir " + (dir / "save").string());
    ASSERT_EQ(game.exitCode, 0) << game.output;
    const auto loading = game.output.find("scene \"Loading\" is active");
    const auto main = game.output.find("scene \"Main\" is active");
    ASSERT_NE(loading, std::string::npos) << game.output;
    ASSERT_NE(main, std::string::npos) << game.output;
    EXPECT_LT(loading, main);
    EXPECT_NE(game.output.find("first frame shown after"), std::string::npos) << game.output;
    EXPECT_TRUE(fs::exists(dir / "save" / "save.db"));
}

TEST_F(GameRun, WithoutADisplayItSaysToRunHeadless) {
    const ProcessResult game =
        runCommand("env -u DISPLAY -u WAYLAND_DISPLAY " RAFT_EXECUTABLE " --seconds 1 --data-dir " +
                   (dir / "save").string());
    EXPECT_GT(game.exitCode, 0) << "a non-zero exit, not a crash: " << game.output;
    EXPECT_NE(game.output.find("--headless"), std::string::npos) << game.output;
    EXPECT_EQ(std::count(game.output.begin(), game.output.end(), '\n'), 1) << game.output;
}

namespace {

// Another client of the X server does `act` to the game's window, found by its title: run
// with RAFT_DESTROY_GAME_WINDOW or RAFT_KILL_GAME_CLIENT inside the game's Xvfb
// (GameWindow.AWindowDestroyedFromOutside..., GameWindow.AKilledXClient...).
bool onWindowNamed(const char* title, const char* act) {
    void* x11 = SDL_LoadObject("libX11.so.6");
    if (x11 == nullptr) {
        return false;
    }
    using OpenDisplay = void* (*)(const char*);
    using RootOf = unsigned long (*)(void*);
    using QueryTree = int (*)(void*, unsigned long, unsigned long*, unsigned long*, unsigned long**,
                              unsigned int*);
    using FetchName = int (*)(void*, unsigned long, char**);
    using OnWindow = int (*)(void*, unsigned long);
    using Sync = int (*)(void*, int);
    auto open = reinterpret_cast<OpenDisplay>(SDL_LoadFunction(x11, "XOpenDisplay"));
    auto root = reinterpret_cast<RootOf>(SDL_LoadFunction(x11, "XDefaultRootWindow"));
    auto tree = reinterpret_cast<QueryTree>(SDL_LoadFunction(x11, "XQueryTree"));
    auto fetch = reinterpret_cast<FetchName>(SDL_LoadFunction(x11, "XFetchName"));
    // What `xdotool windowkill` does: the server closes the connection of the client
    // that made the window.
    auto action = reinterpret_cast<OnWindow>(SDL_LoadFunction(x11, act));
    auto sync = reinterpret_cast<Sync>(SDL_LoadFunction(x11, "XSync"));
    void* display = open != nullptr ? open(nullptr) : nullptr;
    if (display == nullptr || root == nullptr || tree == nullptr || fetch == nullptr ||
        action == nullptr || sync == nullptr) {
        return false;
    }
    for (int attempt = 0; attempt < 300; ++attempt) {
        unsigned long rootWindow = 0;
        unsigned long parent = 0;
        unsigned long* children = nullptr;
        unsigned int count = 0;
        tree(display, root(display), &rootWindow, &parent, &children, &count);
        for (unsigned int i = 0; i < count; ++i) {
            char* name = nullptr;
            if (fetch(display, children[i], &name) != 0 && name != nullptr &&
                std::strcmp(name, title) == 0) {
                // The moment, in the save's own notation, for the test to compare with.
                std::printf("acted at %s\n",
                            device::formatIsoUtc(device::Clock::systemNow(), 6).c_str());
                std::fflush(stdout);
                action(display, children[i]);
                sync(display, 0);
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

}  // namespace

TEST(WindowLoss, DestroyTheGameWindow) {
    if (std::getenv("RAFT_DESTROY_GAME_WINDOW") == nullptr) {
        GTEST_SKIP() << "runs inside the game's Xvfb through GameWindow.AWindowDestroyed...";
    }
    EXPECT_TRUE(onWindowNamed("Brinmoor", "XDestroyWindow"));
}

TEST(WindowLoss, KillTheGameClient) {
    if (std::getenv("RAFT_KILL_GAME_CLIENT") == nullptr) {
        GTEST_SKIP() << "runs inside the game's Xvfb through GameWindow.AKilledXClient...";
    }
    EXPECT_TRUE(onWindowNamed("Brinmoor", "XKillClient"));
}

// A window destroyed from outside the game ends it as a closed one does: through its exit
// path, with the save committed and exit code 0, not in Xlib's error handler with exit 1.
TEST_F(GameWindow, AWindowDestroyedFromOutsideEndsTheGameSaved) {
    const ProcessResult run = playWhileAnotherClientActs("RAFT_DESTROY_GAME_WINDOW", ">/dev/null");
    EXPECT_NE(run.output.find("destroyed from outside"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("save committed"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("game exit 0"), std::string::npos) << run.output;
}

// A killed X client (`xdotool windowkill`: the server closes the game's connection) ends
// the game as a closed window does, in one line, with the final commit: what the game
// wrote as it ended (the moment of the last play, stamped on the way out) is in the save.
TEST_F(GameWindow, AKilledXClientEndsTheGameSaved) {
    const ProcessResult run =
        playWhileAnotherClientActs("RAFT_KILL_GAME_CLIENT", "| grep \"^acted at\"");
    EXPECT_NE(run.output.find("game exit 0"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("save committed"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("X connection"), std::string::npos) << run.output;
    const auto said = run.output.find("window: the display server closed");
    ASSERT_NE(said, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("window: the display server closed", said + 1), std::string::npos)
        << run.output;
    const auto acted = run.output.find("acted at ");
    ASSERT_NE(acted, std::string::npos) << run.output;
    const std::string killedAt = run.output.substr(acted + 9, 27);

    const std::string lookedAt = device::formatIsoUtc(device::Clock::systemNow(), 6);
    std::ofstream(dir / "dump.txt") << "dump " << (dir / "state.json").string() << "\n";
    const ProcessResult look =
        runCommand(RAFT_EXECUTABLE " --headless --data-dir " + (dir / "save").string() +
                   " --script " + (dir / "dump.txt").string());
    ASSERT_EQ(look.exitCode, 0) << look.output;
    std::ifstream state(dir / "state.json");
    const std::string text{std::istreambuf_iterator<char>(state), {}};
    const std::string key = "\"lastPlayedTimeStampUtc\": \"";
    const auto at = text.find(key);
    ASSERT_NE(at, std::string::npos) << text;
    const std::string stamped = text.substr(at + key.size(), 27);
    EXPECT_GE(stamped, killedAt) << "the game's last stamp is from before the kill";
    EXPECT_LT(stamped, lookedAt) << "the stamp read back is the look's own";
}
