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

// What ends the game when the server closes its connection (its client killed, as
// `xdotool windowkill` does, or the server gone). It runs inside the Xlib call that met the
// loss, often one the GL driver made while presenting, and must not return: Xlib would end
// the process with exit(1) or hand the driver a failed request's undefined results. Without
// one, Xlib's own handler says so and exits with 1.
void endOnConnectionLoss(std::function<void()> end);

}  // namespace raft::render
