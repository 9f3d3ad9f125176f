#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/sprite_art.hpp"

namespace raft::engine {
class Engine;
}

namespace raft::render {

// The desktop window: portrait 540 x 960 design resolution scaled to the window with
// letterboxing, resizable, F11 for fullscreen. It turns the window's events into the
// engine's pointer and focus, and draws, plays and paces each frame.
class Window {
  public:
    // nullptr when there is no display; `error` then says why in one line. Without a
    // `size` the window is the largest 9:16 one the display has room for. `art`: the images
    // the sprite atlas paints after its plain shapes (the game's icons).
    static std::unique_ptr<Window> open(std::string& error,
                                        const std::vector<engine::SpriteArt>& art,
                                        std::optional<glm::ivec2> size = std::nullopt);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Before a frame: the window's events (pointer, focus, keys, close) into the engine.
    void beforeFrame(engine::Engine& engine);
    // After a frame: draw and present it, update the sounds, and wait for the next frame
    // without busy-waiting: at the engine's target frame rate while the window is in front,
    // a few times a second behind other windows, and with nothing drawn while it is
    // minimised or hidden.
    void afterFrame(const engine::Engine& engine);
    // The player closed the window.
    bool quitRequested() const;
    // What ends the game, saved, if the display server destroys the game's window or closes
    // its connection, which leaves no frame to finish (see render::endOnLoss); it must not
    // return. None (an empty function) leaves a destroyed window to the next frame and a
    // closed connection to Xlib again.
    void endOnServerLoss(std::function<void()> end);
    // The page was hidden or shown. A hidden page gets no more frames, so its events would
    // wait until it is shown again: the game leaves the front (and commits) now.
    void pageShown(engine::Engine& engine, bool shown);

    struct Impl;

  private:
    Window();
    void draw(const engine::Engine& engine);
    std::unique_ptr<Impl> impl_;
};

}  // namespace raft::render
