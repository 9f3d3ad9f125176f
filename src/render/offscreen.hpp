#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/screen.hpp"
#include "engine/sprite_art.hpp"

struct SDL_Surface;

namespace raft::engine {
class Engine;
}

namespace raft::render {

// A frame drawn without a window, by SDL's software renderer into a surface: headless
// screenshots and the screenshot tests.
class Offscreen {
  public:
    // `art`: the images its atlas paints after the plain shapes; a frame of the game needs
    // the game's (scenes::spriteArt()), a test of the plain shapes none.
    explicit Offscreen(glm::ivec2 size = engine::designResolution,
                       const std::vector<engine::SpriteArt>& art = {});
    ~Offscreen();
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;

    void draw(const engine::Engine& engine);
    // The last drawn frame as the bytes of a PNG file, made in memory; nullopt, with why in
    // `error`, when there is no frame to encode. Writing the bytes is the caller's.
    std::optional<std::string> encodePng(std::string& error) const;
    // The pixels of the last frame, for tests. ARGB8888.
    SDL_Surface* surface() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace raft::render
