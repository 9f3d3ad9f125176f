#pragma once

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

// Notices the window destroyed from outside, by another client of the X server, and the
// connection to the server closed under the game (its client killed, the server gone), each
// of which otherwise ends the process in one of Xlib's error handlers; lostOnServer() then
// says so, and connectionLost() whether it was the connection.
void watchForLoss(SDL_Window* window);
bool lostOnServer();
bool connectionLost();

}  // namespace raft::render
