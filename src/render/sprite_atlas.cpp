#include "render/sprite_atlas.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>
#include <glm/glm.hpp>

namespace raft::render {

namespace {

using engine::Sdf;
using Entry = engine::SpriteArt;
using glm::vec2;
using glm::vec4;
using namespace engine::sdf;

vec4 rgb(float r, float g, float b, float a = 1.0f) {
    return {r, g, b, a};
}

// Straight-alpha RGBA pixels of the whole atlas.
struct Image {
    int width;
    int height;
    std::vector<vec4> pixels;

    Image(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h)) {}
    // A pen that strays from its region would paint its neighbour's art, or past the
    // image: the regions are packed two pixels apart.
    vec4& at(int x, int y) {
        assert(x >= 0 && x < width && y >= 0 && y < height);
        return pixels[static_cast<std::size_t>(y * width + x)];
    }
    const vec4& at(int x, int y) const {
        assert(x >= 0 && x < width && y >= 0 && y < height);
        return pixels[static_cast<std::size_t>(y * width + x)];
    }
};

// Paints into one region of the image, in the region's own pixel coordinates (y down).
class Pen final : public engine::SpritePen {
  public:
    // Both the image and the shapes are addressed from the region's corner. The Pen holds only a
    // reference, so the image has to outlive it.
    Pen(Image& image, const SDL_Rect& rect) : image_(image), rect_(rect) {}

    void fill(const Sdf& shape, vec4 colour) override {
        for (int y = 0; y < rect_.h; ++y) {
            for (int x = 0; x < rect_.w; ++x) {
                // The distance is taken at the pixel's centre and turned into coverage over a
                // one-pixel band around the edge: -0.5 or less gives 1, 0 gives 0.5, and 0.5 or
                // more gives 0. That is all the antialiasing there is.
                const float d =
                    shape(vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
                const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
                if (coverage > 0.0f) {
                    over(image_.at(rect_.x + x, rect_.y + y), colour, coverage);
                }
            }
        }
    }
    // The same silhouette as `from`, an entry of the same size, in white.
    void whiteCopyOf(const Image& from) {
        for (int y = 0; y < rect_.h; ++y) {
            for (int x = 0; x < rect_.w; ++x) {
                const float a = from.at(x, y).w;
                image_.at(rect_.x + x, rect_.y + y) = vec4(1.0f, 1.0f, 1.0f, a);
            }
        }
    }

  private:
    // Source-over for straight alpha: colours are weighted by their alphas and then divided by the
    // resulting one. Opaque white at half coverage over an empty pixel gives a = 0.5 and outA =
    // 0.5, so the colour stays full white and only the alpha is halved. The early return avoids
    // dividing by zero.
    static void over(vec4& dst, vec4 src, float coverage) {
        const float a = src.w * coverage;
        const float outA = a + dst.w * (1.0f - a);
        if (outA <= 0.0f) {
            return;
        }
        const glm::vec3 rgb = (glm::vec3(src) * a + glm::vec3(dst) * dst.w * (1.0f - a)) / outA;
        dst = vec4(rgb, outA);
    }

    Image& image_;
    SDL_Rect rect_;
};

const vec4 white = rgb(1, 1, 1);

// The renderer's own shapes, which any UI tints and stretches; the art follows them.
std::vector<engine::SpriteArt> plainShapes() {
    // Each border must cover the rounded corner, or stretching would bend it: Panel's corner ends
    // 0.5 + 14 = 14.5 pixels in, under its border of 16, and Bar's ends at 11.5, under 12.
    return {
        {"White", 8, 8, 0, true,
         [](engine::SpritePen& p) {
             // Larger than the 8x8 entry on each side, so the outermost pixel centres lie 1.5
             // pixels inside and even the edge pixels get full coverage.
             p.fill(roundRect({-1, -1}, {9, 9}, 0), white);
         }},
        {"Panel", 48, 48, 16, true,
         [](engine::SpritePen& p) {
             p.fill(roundRect({0.5f, 0.5f}, {47.5f, 47.5f}, 14), white);
         }},
        {"Button", 48, 48, 16, true,
         [](engine::SpritePen& p) {
             // The grey base shows around the white face: 2.5 pixels at the top, 3 at the sides
             // and 5.5 at the bottom, which reads as a raised lower edge. The centre inside the
             // border is still plain white, as solidCentre requires.
             p.fill(roundRect({0.5f, 0.5f}, {47.5f, 47.5f}, 14), rgb(0.66f, 0.66f, 0.68f));
             p.fill(roundRect({3.5f, 3.0f}, {44.5f, 42.0f}, 11), white);
         }},
        {"Bar", 34, 26, 12, true,
         [](engine::SpritePen& p) {
             p.fill(roundRect({0.5f, 0.5f}, {33.5f, 25.5f}, 11), white);
         }},
        {"Circle", 64, 64, 0, false,
         [](engine::SpritePen& p) {
             p.fill(circle({32, 32}, 31.5f), white);
         }},
        // A band across the middle third, stretched to its rectangle: a health bar whose
        // length is its width while its box stays square.
        {"HealthBar", 16, 48, 0, false,
         [](engine::SpritePen& p) {
             p.fill(roundRect({0.5f, 17.0f}, {15.5f, 31.0f}, 2), white);
         }},
    };
}

}  // namespace

SDL_Surface* SpriteAtlas::paint(const std::vector<engine::SpriteArt>& art,
                                std::map<std::string, Region, std::less<>>& regions) {
    // Plain shapes go first, so art can name them in whiteOf. If art reuses a plain shape's name,
    // both are painted but the name ends up pointing at the later one.
    std::vector<engine::SpriteArt> entries = plainShapes();
    entries.insert(entries.end(), art.begin(), art.end());

    // Shelves left to right, two pixels apart so that no sampling reaches a neighbour.
    constexpr int atlasWidth = 512;
    constexpr int gap = 2;
    int x = gap;
    int y = gap;
    int shelf = 0;
    std::vector<SDL_Rect> placed;
    for (const Entry& e : entries) {
        // An entry that would cross the right margin opens a new shelf below the tallest one of
        // the current shelf. The plain shapes start at x = 2, 12, 62, 112, 148 and 214 on a shelf
        // 64 high, so the next shelf starts at y = 2 + 64 + 2 = 68. An entry may be at most 508
        // wide to fit between the margins.
        if (x + e.width + gap > atlasWidth) {
            x = gap;
            y += shelf + gap;
            shelf = 0;
        }
        placed.push_back({x, y, e.width, e.height});
        x += e.width + gap;
        shelf = std::max(shelf, e.height);
    }
    const int atlasHeight = y + shelf + gap;

    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, atlasWidth, atlasHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        return nullptr;
    }
    // Each entry is painted in floats on its own and then written to the surface, so the
    // float copy of the whole atlas never exists: at start-up that would be the largest
    // block the window holds. Entries another copies are kept until the copy is made.
    std::map<std::string, Image, std::less<>> copied;
    SDL_LockSurface(surface);
    regions.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const SDL_Rect& at = placed[i];
        Image image(at.w, at.h);
        // The image holds this entry alone, so the pen starts at 0, 0; the place in the atlas
        // matters only when the rows are written out below.
        Pen pen(image, {0, 0, at.w, at.h});
        if (e.whiteOf != nullptr) {
            if (auto from = copied.find(e.whiteOf); from != copied.end()) {
                pen.whiteCopyOf(from->second);
            } else {
                spdlog::warn(
                    "Sprite '{}' copies '{}', which is not an earlier sprite; it stays empty",
                    e.name, e.whiteOf);
            }
        } else if (e.paint) {
            e.paint(pen);
        }
        for (int row = 0; row < at.h; ++row) {
            // The pitch counts bytes, so the row is found through a byte pointer; at.x counts
            // pixels and is added after the cast.
            auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) +
                                                  (at.y + row) * surface->pitch) +
                        at.x;
            for (int col = 0; col < at.w; ++col) {
                // Without the clamp a value above 1 would round past 255 and spill into the next
                // channel's bits.
                const vec4 p = glm::clamp(image.at(col, row), vec4(0.0f), vec4(1.0f));
                auto byte = [](float v) { return static_cast<Uint32>(v * 255.0f + 0.5f); };
                out[col] = (byte(p.w) << 24) | (byte(p.x) << 16) | (byte(p.y) << 8) | byte(p.z);
            }
        }
        // Only later entries are searched, because a copy can use nothing but an image painted
        // before it. Names are compared by content, not by pointer.
        const bool copiedLater = std::any_of(entries.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                             entries.end(), [&](const Entry& later) {
                                                 return later.whiteOf != nullptr &&
                                                        std::string_view(later.whiteOf) == e.name;
                                             });
        if (copiedLater) {
            // The pixels are already in the surface, so the image can be moved away here.
            copied.emplace(e.name, std::move(image));
        }
        regions[e.name] = {at, e.border, e.solidCentre};
    }
    SDL_UnlockSurface(surface);
    return surface;
}

SpriteAtlas::SpriteAtlas(SDL_Renderer* renderer, const std::vector<engine::SpriteArt>& art) {
    surface_ = paint(art, regions_);
    if (surface_ == nullptr) {
        spdlog::error("Could not make the sprite atlas surface: {}", SDL_GetError());
        return;
    }
    // If the upload fails, surface_ is kept, so pixels() still works while texture() gives
    // nullptr.
    texture_ = SDL_CreateTextureFromSurface(renderer, surface_);
    if (texture_ == nullptr) {
        spdlog::error("Could not upload the sprite atlas: {}", SDL_GetError());
        return;
    }
    // This mode multiplies by alpha while drawing, which suits the straight-alpha pixels.
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
}

// SDL destroys a renderer's textures along with it, so the atlas has to go before its renderer.
SpriteAtlas::~SpriteAtlas() {
    if (texture_ != nullptr) {
        SDL_DestroyTexture(texture_);
    }
    if (surface_ != nullptr) {
        SDL_FreeSurface(surface_);
    }
}

// The reference stays valid as long as the atlas, since the map is not changed after construction.
const SpriteAtlas::Region& SpriteAtlas::region(std::string_view name) {
    if (auto it = regions_.find(name); it != regions_.end()) {
        return it->second;
    }
    if (warned_.insert(std::string(name)).second) {
        spdlog::warn("No sprite named '{}' in the atlas; drawing White", name);
    }
    return regions_.find("White")->second;
}

}  // namespace raft::render