#include "render/ui_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/button.hpp"
#include "engine/canvas.hpp"
#include "engine/label.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"
#include "render/sprite_atlas.hpp"
#include "render/sprite_cache.hpp"
#include "render/text_cache.hpp"
#include "render/world_renderer.hpp"

namespace raft::render {

namespace {

Uint8 channel(float value) {
    return static_cast<Uint8>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

void tint(SDL_Texture* texture, const engine::Colour& c) {
    SDL_SetTextureColorMod(texture, channel(c.r), channel(c.g), channel(c.b));
    SDL_SetTextureAlphaMod(texture, channel(c.a));
}

// Text this small is a smudge; a world canvas zoomed far out skips it.
constexpr int smallestTextPixels = 4;
constexpr int largestTextPixels = 512;
// A text shrunk past this share of its size reads as another style; a label that may wrap
// breaks into lines instead.
constexpr float smallestShrink = 0.7f;

}  // namespace

engine::Rect UiRenderer::rectOf(const engine::Behaviour& element) {
    const engine::SceneObject& object = element.sceneObject();
    if (const auto* widget = object.getBehaviour<engine::Widget>()) {
        return widget->rect();
    }
    for (const engine::SceneObject* o = object.parent(); o != nullptr; o = o->parent()) {
        if (const auto* widget = o->getBehaviour<engine::Widget>()) {
            const glm::vec2 c = widget->rect().center();
            return {c, c};
        }
        if (const auto* canvas = o->getBehaviour<engine::Canvas>()) {
            const glm::vec2 c = canvas->size * 0.5f;
            return {c, c};
        }
    }
    return {};
}

void UiRenderer::drawSprite(const engine::Sprite& sprite, const CanvasMapping& mapping) {
    SDL_Texture* texture = atlas_.texture();
    const engine::Widget* widget = sprite.sceneObject().getBehaviour<engine::Widget>();
    if (texture == nullptr || widget == nullptr) {
        return;  // a sprite without a widget has no size
    }
    engine::Colour colour = sprite.colour;
    if (const auto* button = sprite.sceneObject().getBehaviour<engine::Button>();
        button != nullptr && button->isPressed()) {
        const engine::Colour& t = button->pressedTint;
        colour = {colour.r * t.r, colour.g * t.g, colour.b * t.b, colour.a * t.a};
    }
    if (colour.a <= 0.0f) {
        return;
    }
    const engine::Rect rect = widget->rect();
    const glm::vec2 topLeft = mapping.toPixels({rect.min.x, rect.max.y});
    const glm::vec2 bottomRight = mapping.toPixels({rect.max.x, rect.min.y});
    // Whole pixels for the edges, so the pieces of a nine-slice meet without seams.
    const int x0 = static_cast<int>(std::lround(topLeft.x));
    const int y0 = static_cast<int>(std::lround(topLeft.y));
    const int x3 = static_cast<int>(std::lround(bottomRight.x));
    const int y3 = static_cast<int>(std::lround(bottomRight.y));
    if (x3 <= x0 || y3 <= y0) {
        return;
    }
    if (x3 < 0 || y3 < 0 || x0 > static_cast<int>(designSize.x) ||
        y0 > static_cast<int>(designSize.y)) {
        return;
    }
    const SpriteAtlas::Region& region = atlas_.region(sprite.spriteName);
    const int w = x3 - x0;
    const int h = y3 - y0;
    if (region.border <= 0 && region.solidCentre) {
        if (x0 <= 0 && y0 <= 0 && x3 >= static_cast<int>(designSize.x) &&
            y3 >= static_cast<int>(designSize.y)) {
            fillOutput(colour);
        } else {
            fill({x0, y0, w, h}, colour);
        }
        return;
    }
    // A nine-slice keeps its corners at their size (scaled with the canvas, never past
    // half the rectangle) and stretches the edges and the centre between them.
    int cx = 0;
    int cy = 0;
    if (region.border > 0) {
        const float corner = static_cast<float>(region.border) * mapping.unitLength();
        cx = static_cast<int>(std::lround(std::min(corner, 0.5f * static_cast<float>(w))));
        cy = static_cast<int>(std::lround(std::min(corner, 0.5f * static_cast<float>(h))));
    }

    // Composed at the output's resolution, so a window scaled up from the design size
    // shows it sharp.
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    auto out = [](int v, float scale) { return static_cast<int>(std::lround(v * scale)); };
    const int tw = out(w, scaleX);
    const int th = out(h, scaleY);
    const int tcx = out(cx, scaleX);
    const int tcy = out(cy, scaleY);
    const SDL_Color tint{channel(colour.r), channel(colour.g), channel(colour.b),
                         channel(colour.a)};
    SDL_Texture* composed = sprites_.get(region, tw, th, tcx, tcy, tint);
    if (composed == nullptr) {
        drawDirect(region, {x0, y0, w, h}, cx, cy, colour);
        return;
    }
    // At the design size the composed texture lands texel for texel, and its plain centre
    // is the tint itself: filled as a rectangle it costs a rasteriser far less than the
    // same pixels blended from a texture. Only the ring round it is copied.
    if (scaleX == 1.0f && scaleY == 1.0f && region.solidCentre && cx > 0 && cy > 0 && w > 2 * cx &&
        h > 2 * cy) {
        copy(composed, {0, 0, w, cy}, {x0, y0, w, cy});
        copy(composed, {0, h - cy, w, cy}, {x0, y3 - cy, w, cy});
        copy(composed, {0, cy, cx, h - 2 * cy}, {x0, y0 + cy, cx, h - 2 * cy});
        copy(composed, {w - cx, cy, cx, h - 2 * cy}, {x3 - cx, y0 + cy, cx, h - 2 * cy});
        fill({x0 + cx, y0 + cy, w - 2 * cx, h - 2 * cy}, colour);
        return;
    }
    // One copy of the whole: pieces drawn apart would each round to the output's pixels on
    // their own, and a window at an odd scale would show seams between them.
    copy(composed, {0, 0, tw, th}, {x0, y0, w, h});
}

void UiRenderer::copy(SDL_Texture* texture, const SDL_Rect& from, const SDL_Rect& to) {
    if (from.w > 0 && from.h > 0 && to.w > 0 && to.h > 0) {
        SDL_RenderCopy(renderer_, texture, &from, &to);
    }
}

// Straight from the atlas, tinted as it is copied: for a sprite too big to compose.
void UiRenderer::drawDirect(const SpriteAtlas::Region& region, const SDL_Rect& rect, int cx, int cy,
                            const engine::Colour& colour) {
    SDL_Texture* texture = atlas_.texture();
    tint(texture, colour);
    const SDL_Rect& src = region.rect;
    if (region.border <= 0) {
        copy(texture, src, rect);
        return;
    }
    const int dx[4] = {rect.x, rect.x + cx, rect.x + rect.w - cx, rect.x + rect.w};
    const int dy[4] = {rect.y, rect.y + cy, rect.y + rect.h - cy, rect.y + rect.h};
    const int b = region.border;
    const int sx[4] = {src.x, src.x + b, src.x + src.w - b, src.x + src.w};
    const int sy[4] = {src.y, src.y + b, src.y + src.h - b, src.y + src.h};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            copy(texture, {sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]},
                 {dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]});
        }
    }
}

void UiRenderer::fill(const SDL_Rect& rect, const engine::Colour& colour) {
    const Uint8 alpha = channel(colour.a);
    SDL_SetRenderDrawBlendMode(renderer_, alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, channel(colour.r), channel(colour.g), channel(colour.b),
                           alpha);
    SDL_RenderFillRect(renderer_, &rect);
}

// What covers the whole frame (a panel's dimmer) covers the letterbox bars beside it too,
// so a window of another shape than the design shows no bright edges round a dimmed game.
void UiRenderer::fillOutput(const engine::Colour& colour) {
    int logicalWidth = 0;
    int logicalHeight = 0;
    SDL_RenderGetLogicalSize(renderer_, &logicalWidth, &logicalHeight);
    if (logicalWidth <= 0 || logicalHeight <= 0 || SDL_GetRenderTarget(renderer_) != nullptr) {
        fill({0, 0, static_cast<int>(designSize.x), static_cast<int>(designSize.y)}, colour);
        return;
    }
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    fill({0, 0, outputWidth, outputHeight}, colour);
    SDL_RenderSetLogicalSize(renderer_, logicalWidth, logicalHeight);
}

void UiRenderer::drawLabel(const engine::Label& label, const CanvasMapping& mapping) {
    if (label.text.empty() || label.colour.a <= 0.0f) {
        return;
    }
    // Glyphs at the output's own resolution stay sharp in a window scaled up from the
    // design size.
    float outputScaleX = 1.0f;
    float outputScaleY = 1.0f;
    SDL_RenderGetScale(renderer_, &outputScaleX, &outputScaleY);
    if (outputScaleY <= 0.0f) {
        outputScaleY = 1.0f;
    }
    const float designPixels =
        static_cast<float>(label.fontSize) * label.scale * mapping.unitLength();
    const int pixels =
        std::min(static_cast<int>(std::lround(designPixels * outputScaleY)), largestTextPixels);
    if (pixels < smallestTextPixels) {
        return;
    }
    const engine::Rect rect = rectOf(label);
    const glm::vec2 topLeft = mapping.toPixels({rect.min.x, rect.max.y});
    const glm::vec2 bottomRight = mapping.toPixels({rect.max.x, rect.min.y});
    const bool outlined = label.outline.a > 0.0f;
    const int outline = outlined ? std::max(1, static_cast<int>(std::lround(pixels / 14.0f))) : 0;

    // Fitted to the label's own rectangle, where it has one: no text runs out of its box,
    // whatever the culture makes of a number or however long a name is.
    std::string_view shown = label.text;
    int size = pixels;
    bool fits = true;
    // A pixel spare on each side for snapping the text to whole pixels.
    const int boxWidth =
        static_cast<int>((bottomRight.x - topLeft.x) * outputScaleX) - 2 * outline - 2;
    const int boxHeight = static_cast<int>((bottomRight.y - topLeft.y) * outputScaleY);
    if (boxWidth > 0) {
        const int floor =
            std::max(smallestTextPixels, static_cast<int>(std::lround(pixels * smallestShrink)));
        if (const TextCache::Fitted* fitted =
                text_.fit(label.text, pixels, label.bold, boxWidth, boxHeight, label.wrap, floor)) {
            shown = fitted->text;
            size = fitted->pixelSize;
            fits = fitted->fits;
        }
    }
    if (size < smallestTextPixels) {
        return;
    }
    const TextCache::Align align =
        label.align == engine::Label::Align::Left    ? TextCache::Align::Left
        : label.align == engine::Label::Align::Right ? TextCache::Align::Right
                                                     : TextCache::Align::Center;
    const TextCache::Text* text = text_.get(shown, size, label.bold, align);
    if (text == nullptr) {
        return;
    }
    const float w = static_cast<float>(text->width) / outputScaleY;
    const float h = static_cast<float>(text->height) / outputScaleY;
    const float inset = static_cast<float>(outline) / outputScaleY;
    float x = 0.5f * (topLeft.x + bottomRight.x - w);
    if (label.align == engine::Label::Align::Left) {
        x = topLeft.x + inset;
    } else if (label.align == engine::Label::Align::Right) {
        x = bottomRight.x - w - inset;
    }
    const float y = 0.5f * (topLeft.y + bottomRight.y - h);
    // Snapped to whole output pixels so glyphs are copied one to one, not resampled.
    const SDL_FRect dst{std::round(x * outputScaleX) / outputScaleX,
                        std::round(y * outputScaleY) / outputScaleY, w, h};
    // A word too long for its box even at the smallest size is cut at the box's edges.
    if (!fits) {
        const SDL_Rect clip{static_cast<int>(std::floor(topLeft.x)),
                            static_cast<int>(std::floor(topLeft.y)),
                            static_cast<int>(std::ceil(bottomRight.x - topLeft.x)),
                            static_cast<int>(std::ceil(bottomRight.y - topLeft.y))};
        SDL_RenderSetClipRect(renderer_, &clip);
    }
    if (outlined) {
        // The glyphs copied round themselves in the outline's colour: eight copies a
        // stroke's width away read as an outline at every size a label takes.
        engine::Colour ring = label.outline;
        ring.a *= label.colour.a;
        tint(text->texture, ring);
        const float dx = static_cast<float>(outline) / outputScaleX;
        const float dy = static_cast<float>(outline) / outputScaleY;
        for (int i = 0; i < 9; ++i) {
            if (i == 4) {
                continue;
            }
            SDL_FRect at = dst;
            at.x += static_cast<float>(i % 3 - 1) * dx;
            at.y += static_cast<float>(i / 3 - 1) * dy;
            SDL_RenderCopyF(renderer_, text->texture, nullptr, &at);
        }
    }
    tint(text->texture, label.colour);
    SDL_RenderCopyF(renderer_, text->texture, nullptr, &dst);
    if (!fits) {
        SDL_RenderSetClipRect(renderer_, nullptr);
    }
}

}  // namespace raft::render
