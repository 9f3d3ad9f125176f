#pragma once

#include <functional>
#include <optional>

struct SDL_Window;

namespace raft::render {

// What the display server itself says about a window. SDL keeps its own idea of a window's
// size, and after a fullscreen switch that nobody carried out (an X server without a window
// manager to answer the request) it goes on believing the switch happened, and draws a
// picture the size of the screen into the window. Only X11 is asked; on anything else these
// answer nullopt and SDL's word stands.
struct ServerRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};
std::optional<ServerRect> serverGeometry(SDL_Window* window);

// Whether a window manager that takes fullscreen requests (one that announces itself on the
// root window, as EWMH asks) runs on the window's X server.
std::optional<bool> windowManagerRunning(SDL_Window* window);

// Notices the window destroyed from outside, by another client of the X server, which
// otherwise ends the process in Xlib's error handler; lostOnServer() then says so.
void watchForLoss(SDL_Window* window);
bool lostOnServer();

// How the server took the game's window away: destroyed by another client, or the whole
// connection closed (its client killed, as `xdotool windowkill` does, or the server gone).
enum class ServerLoss { Window, Connection };

// What ends the game when the server takes its window away. It runs inside the Xlib call that
// met the loss, often one the GL driver made while presenting, and must not return: for a
// closed connection Xlib would end the process with exit(1), and in either case the driver
// would go on with a failed request's undefined results (software GL then crashes in its
// rasteriser threads, a few times in a hundred under load). Without one, a destroyed window
// only marks lostOnServer() and a closed connection is Xlib's own exit with 1.
void endOnLoss(std::function<void(ServerLoss)> end);

}  // namespace raft::render
