#pragma once

#include <memory>
#include <vector>

#include "engine/sprite_art.hpp"

struct SDL_Renderer;

namespace raft::engine {
class Engine;
}

namespace raft::render {

// Draws one frame of the engine's model with an SDL renderer whose logical size is the
// design resolution (540 x 960): the sea and the world's shapes through the main camera,
// the world canvases, then the screen canvases. It owns what it made for that renderer
// (the sprite atlas, the text textures), so it lives as long as the renderer.
class FrameRenderer {
  public:
    // `art`: the images the atlas paints after its plain shapes (the game's icons).
    FrameRenderer(SDL_Renderer* renderer, const std::vector<engine::SpriteArt>& art);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    void draw(const engine::Engine& engine);

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace raft::render
