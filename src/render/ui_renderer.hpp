#pragma once

#include <SDL2/SDL.h>
#include <glm/glm.hpp>

#include "engine/colour.hpp"
#include "engine/widget.hpp"
#include "render/sprite_atlas.hpp"

namespace raft::engine {
class Label;
class Sprite;
}  // namespace raft::engine

namespace raft::render {

class SpriteCache;
class TextCache;

// Where a canvas lands on the screen: design pixel = origin + canvas units * scale. Canvas
// y goes up and pixel y down, so scale.y is negative.
struct CanvasMapping {
    glm::vec2 origin{0.0f};
    glm::vec2 scale{1.0f, -1.0f};

    glm::vec2 toPixels(const glm::vec2& units) const { return origin + units * scale; }
    // Design pixels for one canvas unit of length (font sizes, sprite corners).
    float unitLength() const { return -scale.y; }
};

// Draws the Sprites and Labels of a canvas, one at a time in the order given.
class UiRenderer {
  public:
    UiRenderer(SDL_Renderer* renderer, SpriteAtlas& atlas, SpriteCache& sprites, TextCache& text)
        : renderer_(renderer), atlas_(atlas), sprites_(sprites), text_(text) {}

    void drawSprite(const engine::Sprite& sprite, const CanvasMapping& mapping);
    void drawLabel(const engine::Label& label, const CanvasMapping& mapping);

    // The rectangle an element fills: its Widget's, or for an element without one, an
    // empty rectangle at the centre of its parent widget (or canvas).
    static engine::Rect rectOf(const engine::Behaviour& element);

  private:
    void fill(const SDL_Rect& rect, const engine::Colour& colour);
    void fillOutput(const engine::Colour& colour);
    void copy(SDL_Texture* texture, const SDL_Rect& from, const SDL_Rect& to);
    void drawDirect(const SpriteAtlas::Region& region, const SDL_Rect& rect, int cx, int cy,
                    const engine::Colour& colour);

    SDL_Renderer* renderer_;
    SpriteAtlas& atlas_;
    SpriteCache& sprites_;
    TextCache& text_;
};

}  // namespace raft::render
