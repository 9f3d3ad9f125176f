#include "render/display_server.hpp"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <functional>
#include <utility>

namespace raft::render {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// The few Xlib calls this needs, from the library SDL has already loaded: the game links
// no X library of its own, and runs where there is none.
struct Xlib {
    int (*getWindowAttributes)(Display*, Window, XWindowAttributes*) = nullptr;
    Bool (*translateCoordinates)(Display*, Window, Window, int, int, int*, int*, Window*) = nullptr;
    Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
    int (*getWindowProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                             unsigned long*, unsigned long*, unsigned char**) = nullptr;
    int (*free)(void*) = nullptr;
    XErrorHandler (*setErrorHandler)(XErrorHandler) = nullptr;
    XIOErrorHandler (*setIOErrorHandler)(XIOErrorHandler) = nullptr;
};

template <class F>
bool load(void* library, const char* name, F& into) {
    into = reinterpret_cast<F>(SDL_LoadFunction(library, name));
    return into != nullptr;
}

const Xlib* xlib() {
    static const std::optional<Xlib> loaded = []() -> std::optional<Xlib> {
        void* library = SDL_LoadObject("libX11.so.6");
        if (library == nullptr) {
            return std::nullopt;
        }
        Xlib x;
        if (!load(library, "XGetWindowAttributes", x.getWindowAttributes) ||
            !load(library, "XTranslateCoordinates", x.translateCoordinates) ||
            !load(library, "XInternAtom", x.internAtom) ||
            !load(library, "XGetWindowProperty", x.getWindowProperty) ||
            !load(library, "XFree", x.free) ||
            !load(library, "XSetErrorHandler", x.setErrorHandler) ||
            !load(library, "XSetIOErrorHandler", x.setIOErrorHandler)) {
            return std::nullopt;
        }
        return x;  // kept loaded for the process, as SDL keeps it
    }();
    return loaded ? &*loaded : nullptr;
}

struct X11Window {
    Display* display;
    Window window;
};

// The game's window, for the error handler, and whether the server has said it is gone.
std::atomic<Window> watchedWindow{0};
std::atomic<bool> watchedWindowGone{false};
XErrorHandler earlierHandler = nullptr;
XIOErrorHandler earlierIOHandler = nullptr;
bool handlerInstalled = false;
std::function<void(ServerLoss)> endOnServerLoss;

// Runs what ends the game, once; it does not come back.
void endFor(ServerLoss loss) {
    if (endOnServerLoss) {
        const std::function<void(ServerLoss)> end = std::move(endOnServerLoss);
        end(loss);
    }
}

// Xlib's own handler ends the process on any error, so a window destroyed by another client
// (a kiosk's supervisor, xkill's kin) ended the game without its save. An error about the
// game's own window marks it gone and ends the game from here, saved (see endOnLoss); every
// other error goes to the handler that was there before.
int onServerError(Display* display, XErrorEvent* error) {
    const Window ours = watchedWindow.load();
    if (ours != 0 && error->resourceid == ours &&
        (error->error_code == BadWindow || error->error_code == BadDrawable)) {
        watchedWindowGone = true;
        endFor(ServerLoss::Window);
        return 0;
    }
    return earlierHandler != nullptr ? earlierHandler(display, error) : 0;
}

// The server closed the connection. The game cannot go back to the call that met it (see
// endOnLoss), so it ends from here.
int onConnectionLost(Display* display) {
    endFor(ServerLoss::Connection);
    return earlierIOHandler != nullptr ? earlierIOHandler(display) : 0;
}

std::optional<X11Window> x11Of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11 || xlib() == nullptr) {
        return std::nullopt;
    }
    return X11Window{info.info.x11.display, info.info.x11.window};
}

std::optional<XWindowAttributes> attributesOf(const std::optional<X11Window>& x11) {
    XWindowAttributes attributes{};
    if (!x11 || xlib()->getWindowAttributes(x11->display, x11->window, &attributes) == 0) {
        return std::nullopt;
    }
    return attributes;
}

}  // namespace

std::optional<ServerRect> serverGeometry(SDL_Window* window) {
    const auto x11 = x11Of(window);
    const auto found = attributesOf(x11);
    if (!found) {
        return std::nullopt;
    }
    const XWindowAttributes& attributes = *found;
    ServerRect rect{attributes.x, attributes.y, attributes.width, attributes.height};
    Window child = 0;
    xlib()->translateCoordinates(x11->display, x11->window, attributes.root, 0, 0, &rect.x, &rect.y,
                                 &child);
    return rect;
}

std::optional<bool> windowManagerRunning(SDL_Window* window) {
    const auto x11 = x11Of(window);
    const auto found = attributesOf(x11);
    if (!found) {
        return std::nullopt;
    }
    const XWindowAttributes& attributes = *found;
    const Atom check = xlib()->internAtom(x11->display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) {
        return false;  // no window manager has announced itself since the server started
    }
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    const int status = xlib()->getWindowProperty(x11->display, attributes.root, check, 0, 1, False,
                                                 XA_WINDOW, &type, &format, &items, &left, &data);
    if (data != nullptr) {
        xlib()->free(data);
    }
    // One that has gone may leave its mark behind; the switch is checked afterwards anyway.
    return status == Success && type == XA_WINDOW && items == 1;
}

void watchForLoss(SDL_Window* window) {
    const auto x11 = x11Of(window);
    if (!x11) {
        return;
    }
    watchedWindow = x11->window;
    if (!handlerInstalled) {
        earlierHandler = xlib()->setErrorHandler(onServerError);
        earlierIOHandler = xlib()->setIOErrorHandler(onConnectionLost);
        handlerInstalled = true;
    }
}

bool lostOnServer() {
    return watchedWindowGone.load();
}

void endOnLoss(std::function<void(ServerLoss)> end) {
    endOnServerLoss = std::move(end);
}

#else

void endOnLoss(std::function<void(ServerLoss)> /*end*/) {}

void watchForLoss(SDL_Window* /*window*/) {}

bool lostOnServer() {
    return false;
}

std::optional<ServerRect> serverGeometry(SDL_Window* /*window*/) {
    return std::nullopt;
}

std::optional<bool> windowManagerRunning(SDL_Window* /*window*/) {
    return std::nullopt;
}

#endif

}  // namespace raft::render
