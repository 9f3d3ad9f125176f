/*
 * Turns atlas regions into textures of the exact size asked for and keeps them for later frames.
 * get() packs the request into a key and returns the stored texture, or has compose() filter the
 * region on the CPU, uploads the result and makes room for it. Time moves only in endFrame(),
 * which is meant to run once a frame: get() stamps entries with now_, and endFrame() drops those
 * left unused too long. pixels_ must stay the sum of the entries' pixel counts, so each insertion
 * and removal adjusts it.
 */
#include "render/sprite_cache.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <spdlog/spdlog.h>
#include <glm/glm.hpp>

namespace raft::render {

namespace {

// The filter along one axis: for each destination pixel, the region pixels it takes and
// their weights. A border keeps `border` region pixels at each end drawn `corner` pixels
// wide and stretches the middle; shrinking by more than half averages a few bilinear taps,
// so small icons stay smooth. Rows and columns filter separately.
struct Taps {
    struct Tap {
        int index;
        float weight;
    };
    std::vector<std::size_t> first;  // per destination pixel, into taps; one extra at the end
    std::vector<Tap> taps;

    // `at` is where the pixel's centre falls in the region and `step` how many region pixels it
    // spans. The weights of one destination pixel sum to 1. Shrinking 48 to 12 without a border
    // gives step 4; pixel 0 has at = 2, and its four taps fall exactly on region pixels 0, 1, 2
    // and 3 with a weight of 1/4 each.
    Taps(int length, int corner, int sourceLength, int border) {
        const float len = static_cast<float>(length);
        const float src = static_cast<float>(sourceLength);
        const float b = static_cast<float>(border);
        const float c = static_cast<float>(corner);
        // Both must be above zero: with a corner of 0, b / c below would divide by zero, so the
        // region is then stretched whole.
        const bool sliced = border > 0 && corner > 0;
        for (int d = 0; d < length; ++d) {
            const float p = static_cast<float>(d) + 0.5f;
            float at = 0.0f;
            float step = 0.0f;
            if (!sliced) {
                step = src / len;
                at = p * step;
            } else if (p < c || (len <= 2.0f * c && p < len * 0.5f)) {
                step = b / c;
                at = p * step;
            } else if (p > len - c || len <= 2.0f * c) {
                step = b / c;
                // Measured back from the far edge, so the last border pixels stay tied to the end
                // of the region whatever the length.
                at = src - (len - p) * step;
            } else {
                // Reached only when the length exceeds both corners together, so the divisor is
                // above zero. The pieces meet: with src 48, border 16, length 100 and corner 24, p
                // = 24 maps to 16 and p = 76 to 32, the same as the corner formulas give there.
                step = (src - 2.0f * b) / (len - 2.0f * c);
                at = b + (p - c) * step;
            }
            first.push_back(taps.size());
            // One tap when enlarging, more as each destination pixel spans more of the region: a
            // step of 2.5 takes three. The limit of four bounds the cost of strong shrinking.
            const int n = std::clamp(static_cast<int>(std::ceil(step)), 1, 4);
            for (int i = 0; i < n; ++i) {
                // The taps are spread evenly over the span, centred on `at`. The last 0.5 turns a
                // position into a pixel index, as pixel i has its centre at i + 0.5: at a scale of
                // 1, at = 0.5 gives u = 0, which is pixel 0 alone.
                const float u = at + ((static_cast<float>(i) + 0.5f) / n - 0.5f) * step - 0.5f;
                const int i0 = static_cast<int>(std::floor(u));
                const float f = u - static_cast<float>(i0);
                // Clamping repeats the region's edge pixel, so the weights still sum to 1 and no
                // tap reads a neighbouring sprite.
                taps.push_back({std::clamp(i0, 0, sourceLength - 1), (1.0f - f) / n});
                taps.push_back({std::clamp(i0 + 1, 0, sourceLength - 1), f / n});
            }
        }
        // The closing entry lets the last pixel find its end as first[d + 1], like the others.
        first.push_back(taps.size());
    }
};

}  // namespace

SpriteCache::~SpriteCache() {
    for (auto& [key, entry] : entries_) {
        SDL_DestroyTexture(entry.texture);
    }
}

// Expects atlas pixels and a positive size, both checked by get(). The caller frees the surface.
SDL_Surface* SpriteCache::compose(const SpriteAtlas::Region& region, int width, int height,
                                  int cornerX, int cornerY, SDL_Color tint) const {
    const SDL_Surface* atlas = atlas_.pixels();
    const SDL_Rect& r = region.rect;
    SDL_Surface* out =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out == nullptr) {
        return nullptr;
    }
    const glm::vec4 multiply(tint.r / 255.0f, tint.g / 255.0f, tint.b / 255.0f, tint.a / 255.0f);
    // The region premultiplied (and tinted), so filtering does not pull dark fringes in
    // from the transparent pixels around a shape.
    std::vector<glm::vec4> source(static_cast<std::size_t>(r.w * r.h));
    for (int y = 0; y < r.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(atlas->pixels) +
                                                          (r.y + y) * atlas->pitch) +
                          r.x;
        for (int x = 0; x < r.w; ++x) {
            const Uint32 p = row[x];
            const float a = static_cast<float>(p >> 24) / 255.0f;
            source[static_cast<std::size_t>(y * r.w + x)] =
                glm::vec4(static_cast<float>((p >> 16) & 255) / 255.0f * a,
                          static_cast<float>((p >> 8) & 255) / 255.0f * a,
                          static_cast<float>(p & 255) / 255.0f * a, a) *
                multiply;
        }
    }

    const Taps across(width, cornerX, r.w, region.border);
    const Taps down(height, cornerY, r.h, region.border);
    // Across first: every region row filtered to the output's width.
    std::vector<glm::vec4> wide(static_cast<std::size_t>(r.h * width));
    // Each region row is filtered across just once, though the pass down may read it for several
    // output rows.
    for (int y = 0; y < r.h; ++y) {
        const glm::vec4* in = &source[static_cast<std::size_t>(y * r.w)];
        glm::vec4* to = &wide[static_cast<std::size_t>(y * width)];
        for (int x = 0; x < width; ++x) {
            glm::vec4 sum(0.0f);
            for (std::size_t t = across.first[static_cast<std::size_t>(x)];
                 t < across.first[static_cast<std::size_t>(x) + 1]; ++t) {
                sum += in[across.taps[t].index] * across.taps[t].weight;
            }
            to[x] = sum;
        }
    }
    auto byte = [](float c) { return static_cast<Uint32>(c * 255.0f + 0.5f); };
    std::vector<glm::vec4> line(static_cast<std::size_t>(width));
    SDL_LockSurface(out);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        // The line collects weighted rows by addition, so it has to start from zero for each
        // output row.
        std::fill(line.begin(), line.end(), glm::vec4(0.0f));
        for (std::size_t t = down.first[static_cast<std::size_t>(y)];
             t < down.first[static_cast<std::size_t>(y) + 1]; ++t) {
            const glm::vec4* in = &wide[static_cast<std::size_t>(down.taps[t].index * width)];
            const float weight = down.taps[t].weight;
            for (int x = 0; x < width; ++x) {
                line[static_cast<std::size_t>(x)] += in[x] * weight;
            }
        }
        for (int x = 0; x < width; ++x) {
            const glm::vec4 p = line[static_cast<std::size_t>(x)];
            // A pixel with no alpha has no colour to recover, and the division below would be by
            // zero.
            if (p.w <= 0.0f) {
                row[x] = 0;
                continue;
            }
            const glm::vec3 straight = glm::clamp(glm::vec3(p) / p.w, 0.0f, 1.0f);
            row[x] = (byte(std::min(p.w, 1.0f)) << 24) | (byte(straight.x) << 16) |
                     (byte(straight.y) << 8) | byte(straight.z);
        }
    }
    SDL_UnlockSurface(out);
    return out;
}

// The texture stays the cache's: a later get() may evict it and endFrame() may drop it, so callers
// should draw with it at once and ask again next time.
SDL_Texture* SpriteCache::get(const SpriteAtlas::Region& region, int width, int height, int cornerX,
                              int cornerY, SDL_Color tint) {
    if (atlas_.pixels() == nullptr || width <= 0 || height <= 0 || width > maxSide ||
        height > maxSide) {
        return nullptr;
    }
    // Each corner has ten bits in the key. Clamping before the key is built makes the key and
    // compose() use the same value; a negative corner becomes 0, which stretches the region whole.
    cornerX = std::clamp(cornerX, 0, 1023);
    cornerY = std::clamp(cornerY, 0, 1023);
    // From the lowest bit: x 10, y 10, width 12, height 12 and ten for each corner, 64 in all.
    // maxSide needs the twelve bits, and a region has to start above atlas row 1024, or fields
    // would overlap and two sprites could share a key. Position is enough to identify a region
    // because no two overlap in the atlas.
    const Key key{
        static_cast<std::uint64_t>(region.rect.x) |
            static_cast<std::uint64_t>(region.rect.y) << 10 |
            static_cast<std::uint64_t>(width) << 20 | static_cast<std::uint64_t>(height) << 32 |
            static_cast<std::uint64_t>(cornerX) << 44 | static_cast<std::uint64_t>(cornerY) << 54,
        static_cast<std::uint64_t>(tint.r) | static_cast<std::uint64_t>(tint.g) << 8 |
            static_cast<std::uint64_t>(tint.b) << 16 | static_cast<std::uint64_t>(tint.a) << 24};
    if (auto it = entries_.find(key); it != entries_.end()) {
        it->second.lastUsed = now_;
        return it->second.texture;
    }
    SDL_Surface* surface = compose(region, width, height, cornerX, cornerY, tint);
    if (surface == nullptr) {
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    // The texture has its own copy of the pixels, so the surface goes whether or not the upload
    // worked. A failure is not stored, so the next call tries again.
    SDL_FreeSurface(surface);
    if (texture == nullptr) {
        spdlog::warn("Could not upload a composed sprite: {}", SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // Composed at the size it is drawn at, so each texel lands on one output pixel: a
    // filtered copy would only blur it, and costs a software rasteriser a quarter more.
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Room is made before inserting, so the new entry cannot be the one evicted. The largest
    // sprite, 2048 x 2048, is exactly maxPixels and fits once the cache is empty.
    while (!entries_.empty() && pixels_ + pixels > maxPixels) {
        evictOldest();
    }
    entries_.emplace(key, Entry{texture, pixels, now_});
    pixels_ += pixels;
    return texture;
}

// Needs at least one entry, which the loop in get() checks. Entries used in the same frame share a
// time stamp, so which of them goes first is not defined.
void SpriteCache::evictOldest() {
    auto oldest = std::min_element(
        entries_.begin(), entries_.end(),
        [](const auto& a, const auto& b) { return a.second.lastUsed < b.second.lastUsed; });
    SDL_DestroyTexture(oldest->second.texture);
    pixels_ -= oldest->second.pixels;
    entries_.erase(oldest);
}

// Entries used in the frame now ending carry the previous call's time. One stamped at 10 s
// survives a call at 13 s and is dropped by one just after, so a pause longer than keepFor between
// two calls empties the cache.
void SpriteCache::endFrame(Clock::time_point now) {
    now_ = now;
    std::erase_if(entries_, [&](auto& item) {
        if (now - item.second.lastUsed <= keepFor) {
            return false;
        }
        SDL_DestroyTexture(item.second.texture);
        pixels_ -= item.second.pixels;
        return true;
    });
}

}  // namespace raft::render
