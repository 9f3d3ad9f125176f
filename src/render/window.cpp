#include "render/window.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include <spdlog/spdlog.h>
#include <glm/glm.hpp>

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#endif

#include "engine/engine.hpp"
#include "engine/screen.hpp"
#include "game/game_name.hpp"
#include "render/audio.hpp"
#include "render/display_server.hpp"
#include "render/frame_pacing.hpp"
#include "render/frame_renderer.hpp"

namespace raft::render {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* destroyedFromOutside =
    "window: destroyed from outside the game; the game ends and saves";

// Taken while the program's statics are set up, before main: the start-up time we report
// runs from here to the first frame on screen.
const Clock::time_point processStart = Clock::now();

constexpr int designWidth = engine::designResolution.x;
constexpr int designHeight = engine::designResolution.y;

// How long a window manager may take to carry out a fullscreen switch before we take it as
// refused. Ones we know answer within a few frames; SDL itself waits 100 ms.
constexpr auto switchGrace = std::chrono::milliseconds(1000);

// SDL counts from the top left, the engine from the bottom left.
glm::vec2 toEngine(float x, float y) {
    return {x, static_cast<float>(designHeight) - y};
}

#if defined(__EMSCRIPTEN__)
// The canvas's size as the page's style shows it, in CSS pixels; none while it is hidden
// (behind a refusal) or not laid out yet.
std::optional<glm::ivec2> canvasCssSize() {
    double cssWidth = 0.0;
    double cssHeight = 0.0;
    if (emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight) !=
            EMSCRIPTEN_RESULT_SUCCESS ||
        cssWidth < 1.0 || cssHeight < 1.0) {
        return std::nullopt;
    }
    return glm::ivec2(static_cast<int>(cssWidth), static_cast<int>(cssHeight));
}
#endif

// The largest 9:16 window that fits in 90% of the display's usable height, up to the design
// size.
glm::ivec2 windowSize() {
#if defined(__EMSCRIPTEN__)
    // In a page the canvas is as large as its style makes it, the game letterboxed into it.
    if (const auto shown = canvasCssSize()) {
        return *shown;
    }
#endif
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0) {
        return {designWidth, designHeight};
    }
    const int fit = static_cast<int>(0.9 * usable.h);
    if (fit >= designHeight) {
        return {designWidth, designHeight};
    }
    return {fit * designWidth / designHeight, fit};
}

// Without a display SDL falls back on its offscreen or dummy driver, and the game would run
// in a window nobody can see. So only drivers that show something are tried, unless
// SDL_VIDEODRIVER asks for one. Wayland is left out when there is no compositor to talk
// to, or its library complains on the terminal while SDL probes it.
bool tryOnlyVisibleDrivers() {
    if (std::getenv("SDL_VIDEODRIVER") != nullptr) {
        return true;
    }
    const bool waylandSession =
        std::getenv("WAYLAND_DISPLAY") != nullptr || std::getenv("WAYLAND_SOCKET") != nullptr;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string name = SDL_GetVideoDriver(i);
        if (name == "offscreen" || name == "dummy" || name == "evdev" ||
            (name == "wayland" && !waylandSession)) {
            continue;
        }
        drivers += (drivers.empty() ? "" : ",") + name;
    }
    if (drivers.empty()) {
        return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    return true;
}

}  // namespace

struct Window::Impl {
    bool videoStarted = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<FrameRenderer> frameRenderer;
    std::unique_ptr<Audio> audio;

    bool quit = false;
    bool firstFrameShown = false;

    // Focus as the engine last heard it: the window has the keyboard and is not minimised.
    bool inputFocus = true;
    bool minimised = false;
    // Drawing only: a hidden window keeps its focus as the engine heard it.
    bool hidden = false;
    std::optional<Clock::time_point> lastDrawn;

    // The finger that is the pointer; the others are ignored until it lifts.
    std::optional<SDL_FingerID> finger;

    std::optional<Clock::time_point> deadline;
    // Vsync: whether the renderer has it, the display's refresh rate (0 when unknown), and
    // how long presenting has been waiting for it lately.
    bool vsync = false;
    int refreshRate = 0;
    double presentWait = 0.0;  // seconds, a running average

    ~Impl() {
        audio.reset();
        frameRenderer.reset();
        if (lostOnServer()) {
            // Every request about a window the server no longer has is an error, and once
            // SDL closes the video it hands errors back to Xlib's handler, which ends the
            // process. The game has saved; the exit closes the connection.
            return;
        }
        if (renderer != nullptr) {
            SDL_DestroyRenderer(renderer);
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        if (videoStarted) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }

    void focusChanged(engine::Engine& engine) {
        const bool focused = inputFocus && !minimised;
        if (!focused) {
            // The button's release would go to another window and the press would hang on.
            // It is dropped rather than released, so leaving the window never clicks.
            engine.input().drop();
            finger.reset();
        }
        engine.setFocus(focused);
    }

    // Fullscreen is asked of the window manager where there is one. Where there is none
    // (a bare X server, a kiosk) nobody would answer SDL's request, so the window covers the
    // screen itself: without a window manager it is simply moved and sized. Either way the
    // display server has the last word: a switch it has not carried out within the grace
    // is undone, and the window is left as it was, never drawn at a size it does not have.
    enum class Fullscreen { Off, ByWindowManager, Covering };
    Fullscreen fullscreen = Fullscreen::Off;
    SDL_Rect windowed{};                        // where the window was before fullscreen
    std::optional<Clock::time_point> settleBy;  // a switch still to be confirmed
    bool managerRefused = false;                // once refused, not asked again

    void toggleFullscreen() {
        if (fullscreen == Fullscreen::Off) {
            enterFullscreen();
        } else {
            leaveFullscreen();
        }
    }

    void enterFullscreen() {
        SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
        SDL_GetWindowSize(window, &windowed.w, &windowed.h);
        if (managerRefused || !windowManagerRunning(window).value_or(true)) {
            cover();
            return;
        }
        if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            spdlog::warn("window: cannot switch to fullscreen: {}", SDL_GetError());
            backToWindowed();
            return;
        }
        fullscreen = Fullscreen::ByWindowManager;
        expectSwitch();
    }

    void cover() {
        SDL_Rect screen{};
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &screen) != 0) {
            spdlog::warn("window: cannot switch to fullscreen: {}", SDL_GetError());
            return;
        }
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowPosition(window, screen.x, screen.y);
        SDL_SetWindowSize(window, screen.w, screen.h);
        fullscreen = Fullscreen::Covering;
        expectSwitch();
    }

    void leaveFullscreen() {
        if (fullscreen == Fullscreen::ByWindowManager && SDL_SetWindowFullscreen(window, 0) != 0) {
            spdlog::warn("window: cannot leave fullscreen: {}", SDL_GetError());
        }
        backToWindowed();
        expectSwitch();
    }

    // The size and place from before, set again: SDL's own idea of the size may still be the
    // screen's after a switch that never happened.
    void backToWindowed() {
        if (fullscreen == Fullscreen::Covering) {
            SDL_SetWindowBordered(window, SDL_TRUE);
        }
        fullscreen = Fullscreen::Off;
        if (windowed.w > 0 && windowed.h > 0) {
            SDL_SetWindowSize(window, windowed.w, windowed.h);
            SDL_SetWindowPosition(window, windowed.x, windowed.y);
        }
    }

    void expectSwitch() {
        settleBy = Clock::now() + switchGrace;
        checkSwitch();
    }

    // Whether the display server and SDL agree on the window's size since the last switch.
    // Without a window manager the answer is there at once; with one, within a few frames.
    void checkSwitch() {
        if (!settleBy) {
            return;
        }
        const auto server = serverGeometry(window);
        if (!server) {
            settleBy.reset();  // nothing to ask: SDL's word stands
            return;
        }
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (server->w == w && server->h == h) {
            settleBy.reset();
            return;
        }
        if (Clock::now() < *settleBy) {
            return;
        }
        settleBy.reset();
        switch (fullscreen) {
            case Fullscreen::ByWindowManager:
                spdlog::info(
                    "window: the window manager did not switch to fullscreen; the "
                    "window covers the screen itself");
                managerRefused = true;
                SDL_SetWindowFullscreen(window, 0);
                backToWindowed();
                cover();
                break;
            case Fullscreen::Covering:
                spdlog::warn("window: cannot cover the screen; the window stays as it was");
                backToWindowed();
                expectSwitch();
                break;
            case Fullscreen::Off:
                // Whatever size the window really has is the one to draw at.
                SDL_SetWindowSize(window, server->w, server->h);
                break;
        }
    }

    void handle(const SDL_Event& event, engine::Engine& engine) {
        engine::Input& input = engine.input();
        switch (event.type) {
            case SDL_QUIT:
                quit = true;
                break;
            case SDL_WINDOWEVENT:
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        quit = true;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        inputFocus = true;
                        focusChanged(engine);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        inputFocus = false;
                        focusChanged(engine);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        minimised = true;
                        focusChanged(engine);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        minimised = false;
                        focusChanged(engine);
                        break;
                    case SDL_WINDOWEVENT_HIDDEN:
                        hidden = true;
                        break;
                    case SDL_WINDOWEVENT_SHOWN:
                        hidden = false;
                        break;
                    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                        refreshDisplayRate();
                        break;
                    default:
                        break;
                }
                break;
#if !defined(__EMSCRIPTEN__)
            // In a page F11 is the page's own (index.html), through the browser.
            case SDL_KEYDOWN:
                if (event.key.keysym.sym == SDLK_F11 && event.key.repeat == 0) {
                    toggleFullscreen();
                }
                break;
#endif
            // The renderer has already turned mouse coordinates into design pixels. A finger
            // also arrives as a synthetic mouse; that copy is dropped so it counts once.
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT &&
                    event.button.which != SDL_TOUCH_MOUSEID) {
                    input.press(toEngine(static_cast<float>(event.button.x),
                                         static_cast<float>(event.button.y)));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT &&
                    event.button.which != SDL_TOUCH_MOUSEID) {
                    input.release(toEngine(static_cast<float>(event.button.x),
                                           static_cast<float>(event.button.y)));
                }
                break;
            case SDL_MOUSEMOTION:
                if (event.motion.which != SDL_TOUCH_MOUSEID && !finger) {
                    input.pointerPosition = toEngine(static_cast<float>(event.motion.x),
                                                     static_cast<float>(event.motion.y));
                }
                break;
            // With a logical size set, SDL's renderer rescales finger coordinates to 0..1 of
            // the letterboxed frame itself (the bars clamp to its edges), so the design pixel
            // is a plain multiplication; converting through the bars again would do it twice.
            case SDL_FINGERDOWN:
                if (!finger) {
                    finger = event.tfinger.fingerId;
                    input.press(fingerPoint(event.tfinger));
                }
                break;
            case SDL_FINGERMOTION:
                if (finger == event.tfinger.fingerId) {
                    input.pointerPosition = fingerPoint(event.tfinger);
                }
                break;
            case SDL_FINGERUP:
                if (finger == event.tfinger.fingerId) {
                    finger.reset();
                    input.release(fingerPoint(event.tfinger));
                }
                break;
            default:
                break;
        }
    }

#if defined(__EMSCRIPTEN__)
    // The page's style sizes the canvas; the game draws into it at that size in device
    // pixels, so the picture stays sharp and a touch lands where it falls. SDL hears of a new
    // size only through the window's resize event, which a turning phone may send before its
    // new layout is in and which a change of style alone never sends, so each frame the
    // drawing size is held to the style's.
    void followCanvas() {
        const auto shown = canvasCssSize();
        if (!shown) {
            return;
        }
        const int width = shown->x;
        const int height = shown->y;
        const double ratio = emscripten_get_device_pixel_ratio();
        int drawnWidth = 0;
        int drawnHeight = 0;
        emscripten_get_canvas_element_size("#canvas", &drawnWidth, &drawnHeight);
        int windowWidth = 0;
        int windowHeight = 0;
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
        if (windowWidth == width && windowHeight == height &&
            drawnWidth == static_cast<int>(width * ratio) &&
            drawnHeight == static_cast<int>(height * ratio)) {
            return;
        }
        SDL_SetWindowSize(window, width, height);
        // A new pixel ratio alone leaves the window's size as it was, and SDL then moves no
        // bars: setting the logical size again fits the frame to the new drawing size.
        SDL_RenderSetLogicalSize(renderer, designWidth, designHeight);
        // Said once for each new size: where SDL does not take it (its window believed
        // fullscreen), it is asked again every frame.
        const glm::ivec4 sized(width, height, static_cast<int>(width * ratio),
                               static_cast<int>(height * ratio));
        if (sized != saidSize) {
            saidSize = sized;
            spdlog::info("window: the page sized the game {}x{} ({}x{} pixels)", sized.x, sized.y,
                         sized.z, sized.w);
        }
    }
    glm::ivec4 saidSize{0};
#endif

    static glm::vec2 fingerPoint(const SDL_TouchFingerEvent& touch) {
        return toEngine(touch.x * static_cast<float>(designWidth),
                        touch.y * static_cast<float>(designHeight));
    }

    // Sleeps to the next frame's deadline. Deadlines follow one another by exactly a frame,
    // so short sleeps and long ones even out; a frame more than one period late starts a
    // fresh schedule instead of rushing to catch up.
    void refreshDisplayRate() {
        SDL_DisplayMode mode{};
        refreshRate = SDL_GetWindowDisplayMode(window, &mode) == 0 ? mode.refresh_rate : 0;
    }

    // Out of the front or out of sight: block in the event queue until the next frame is
    // due, so an event (a click, a restore, a close) runs the next frame at once.
    static void waitForEvents(double seconds) {
        const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(seconds));
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (left.count() <= 0 ||
                SDL_WaitEventTimeout(nullptr, static_cast<int>(left.count())) != 0) {
                return;
            }
        }
    }

    void pace(int targetFrameRate) {
        if (targetFrameRate <= 0) {
            deadline.reset();
            return;
        }
        // A display refreshing at the frame rate, whose vsync really holds each present
        // back, paces the frames itself. A second clock of our own would beat against it
        // (59.94 Hz against 60) and miss a refresh every few seconds.
        if (vsync && std::abs(refreshRate - targetFrameRate) <= 1 &&
            presentWait > 0.25 / targetFrameRate) {
            deadline.reset();
            return;
        }
        const auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / targetFrameRate));
        const auto now = Clock::now();
        if (!deadline) {
            deadline = now;
        }
        *deadline += period;
        if (now > *deadline + period) {
            deadline = now;
        } else if (now < *deadline) {
            std::this_thread::sleep_until(*deadline);
        }
    }
};

Window::Window() : impl_(std::make_unique<Impl>()) {}

Window::~Window() = default;

std::unique_ptr<Window> Window::open(std::string& error, const std::vector<engine::SpriteArt>& art,
                                     std::optional<glm::ivec2> askedSize) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_APP_NAME, game::gameName);
    // An idle game is often left open: let the screen saver come, and leave the
    // desktop's compositor on.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The mouse must not also arrive as a finger, or a click would count twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");

    if (!tryOnlyVisibleDrivers()) {
        error = "no display to open a window on (SDL was built without a display driver)";
        return nullptr;
    }
    std::unique_ptr<Window> opened(new Window());
    Impl& impl = *opened->impl_;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display to open a window on (SDL: ") + SDL_GetError() + ")";
        return nullptr;
    }
    impl.videoStarted = true;

    const glm::ivec2 size = askedSize.value_or(windowSize());
    // Made for OpenGL from the start: SDL would otherwise build the window a second time for
    // its OpenGL renderer, which costs start-up time. Not when SDL_RENDER_DRIVER asks for
    // the software renderer, as loading OpenGL is most of the start-up on a machine without
    // a GPU.
    constexpr Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    const char* renderDriver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool software = renderDriver != nullptr && SDL_strcasecmp(renderDriver, "software") == 0;
    impl.window = SDL_CreateWindow(game::gameName, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   size.x, size.y, software ? flags : flags | SDL_WINDOW_OPENGL);
    if (impl.window == nullptr) {
        impl.window = SDL_CreateWindow(game::gameName, SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
    }
    if (impl.window == nullptr) {
        error = std::string("no display to open a window on (SDL: ") + SDL_GetError() + ")";
        return nullptr;
    }
    impl.renderer =
        SDL_CreateRenderer(impl.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (impl.renderer == nullptr) {
        impl.renderer = SDL_CreateRenderer(impl.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (impl.renderer == nullptr) {
        error = std::string("no display that can draw the window (SDL: ") + SDL_GetError() + ")";
        return nullptr;
    }
    SDL_RenderSetLogicalSize(impl.renderer, designWidth, designHeight);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(impl.renderer, &info);
    impl.vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    impl.refreshDisplayRate();
    spdlog::info("window: {}x{}, {} renderer{}", size.x, size.y, info.name,
                 impl.vsync ? " with vsync" : "");

    impl.frameRenderer = std::make_unique<FrameRenderer>(impl.renderer, art);
    watchForLoss(impl.window);
    return opened;
}

void Window::beforeFrame(engine::Engine& engine) {
    if (!impl_->quit && lostOnServer()) {
        spdlog::warn(destroyedFromOutside);
        impl_->quit = true;
        return;
    }
#if defined(__EMSCRIPTEN__)
    impl_->followCanvas();
#endif
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        impl_->handle(event, engine);
    }
    impl_->checkSwitch();
}

void Window::afterFrame(const engine::Engine& engine) {
    const int targetFrameRate = engine.time().targetFrameRate;
    const auto now = Clock::now();
    const double sinceDrawn =
        impl_->lastDrawn ? std::chrono::duration<double>(now - *impl_->lastDrawn).count() : 1e9;
    FrameClock clock;
    clock.view = {!impl_->hidden, impl_->minimised, impl_->inputFocus};
    clock.targetFrameRate = targetFrameRate;
    clock.sinceDrawn = sinceDrawn;
    const FramePace framePacing = framePace(clock);
    // Once the server has dropped the window, nothing is drawn into it again: software GL
    // presenting into a window that is gone crashes in its rasteriser threads.
    if (framePacing.draw && !lostOnServer()) {
        impl_->lastDrawn = now;
        draw(engine);
    }
    if (impl_->audio) {
        impl_->audio->update(engine);
    }
#if !defined(__EMSCRIPTEN__)
    // In a browser each frame is an animation frame, paced by the browser itself, and a
    // page that sleeps stops drawing.
    if (framePacing.wakeOnEvents) {
        // The engine's schedule starts afresh when the window comes back to the front.
        impl_->deadline.reset();
        Impl::waitForEvents(framePacing.wait);
    } else {
        impl_->pace(targetFrameRate);
    }
#endif
}

void Window::draw(const engine::Engine& engine) {
    impl_->frameRenderer->draw(engine);
    if (lostOnServer()) {
        return;  // lost while drawing: the frame is not presented (see afterFrame)
    }
    const auto presenting = Clock::now();
    SDL_RenderPresent(impl_->renderer);
    const double waited = std::chrono::duration<double>(Clock::now() - presenting).count();
    impl_->presentWait += (waited - impl_->presentWait) * 0.1;
    if (!impl_->firstFrameShown) {
        impl_->firstFrameShown = true;
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - processStart);
        spdlog::info("first frame shown after {} ms (from process start)", elapsed.count());
        // The sound opens once the first frame is up, so the loading screen never waits on
        // the audio device.
        impl_->audio = std::make_unique<Audio>();
    }
}

void Window::pageShown(engine::Engine& engine, bool shown) {
    impl_->inputFocus = shown;
    impl_->focusChanged(engine);
}

bool Window::quitRequested() const {
    return impl_->quit;
}

void Window::endOnServerLoss(std::function<void()> end) {
    if (!end) {
        render::endOnLoss(nullptr);
        return;
    }
    render::endOnLoss([end = std::move(end)](ServerLoss loss) {
        if (loss == ServerLoss::Window) {
            spdlog::warn(destroyedFromOutside);
        } else {
            spdlog::warn(
                "window: the display server closed the game's connection; the game ends "
                "and saves");
        }
        end();
    });
}

}  // namespace raft::render
