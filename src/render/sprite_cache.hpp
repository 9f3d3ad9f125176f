#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include <SDL2/SDL.h>

#include "render/sprite_atlas.hpp"

namespace raft::render {

// Sprites composed once on the CPU at the exact pixel size they are drawn at, nine-sliced,
// filtered and tinted, so that each later frame draws one plain blended copy. The
// software renderer's scaled and tinted copies cost several times that per pixel. Entries
// unused for a few seconds go, and the whole stays under a pixel budget.
class SpriteCache {
  public:
    using Clock = std::chrono::steady_clock;

    SpriteCache(SDL_Renderer* renderer, const SpriteAtlas& atlas)
        : renderer_(renderer), atlas_(atlas), now_(Clock::now()) {}
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // The region laid over `width` x `height` pixels, its border drawn `cornerX`/`cornerY`
    // pixels wide, times `tint`. nullptr when it cannot be made or is too big to keep.
    SDL_Texture* get(const SpriteAtlas::Region& region, int width, int height, int cornerX,
                     int cornerY, SDL_Color tint);
    void endFrame(Clock::time_point now = Clock::now());

    std::size_t size() const { return entries_.size(); }
    static constexpr std::chrono::seconds keepFor{3};
    static constexpr std::size_t maxPixels = 4u << 20;  // 16 MiB of textures
    static constexpr int maxSide = 2048;

  private:
    struct Key {
        std::uint64_t where;  // region position, size and corners
        std::uint64_t what;   // tint
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<std::uint64_t>()(k.where * 0x9E3779B97F4A7C15ull ^ k.what);
        }
    };
    struct Entry {
        SDL_Texture* texture;
        std::size_t pixels;
        Clock::time_point lastUsed;
    };

    SDL_Surface* compose(const SpriteAtlas::Region& region, int width, int height, int cornerX,
                         int cornerY, SDL_Color tint) const;
    void evictOldest();

    SDL_Renderer* renderer_;
    const SpriteAtlas& atlas_;
    Clock::time_point now_;
    std::unordered_map<Key, Entry, KeyHash> entries_;
    std::size_t pixels_ = 0;
};

}  // namespace raft::render
