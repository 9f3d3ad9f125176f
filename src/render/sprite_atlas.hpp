#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/sprite_art.hpp"

namespace raft::render {

// The UI images, painted by code at start-up into one surface and uploaded as one texture:
// the renderer's plain shapes to tint (White, Panel, Button, Bar, Circle, HealthBar), then
// the art it is handed (the game's icons, from the scenes), packed on shelves.
class SpriteAtlas {
  public:
    struct Region {
        SDL_Rect rect{0, 0, 0, 0};
        // Atlas pixels at each edge kept unstretched (a nine-slice), 0 to stretch it whole:
        // rounded corners stay round on any size of panel, button or bar.
        int border = 0;
        // Inside the border it is plain white, so it can be filled as a rectangle of the
        // tint: far cheaper than a blended, scaled copy in the software renderer.
        bool solidCentre = false;
    };

    SpriteAtlas(SDL_Renderer* renderer, const std::vector<engine::SpriteArt>& art);
    ~SpriteAtlas();
    SpriteAtlas(const SpriteAtlas&) = delete;
    SpriteAtlas& operator=(const SpriteAtlas&) = delete;

    // nullptr when the texture could not be made (then nothing is drawn from it).
    SDL_Texture* texture() const { return texture_; }
    // The painted pixels (ARGB8888, straight alpha), kept for composing sprites on the CPU;
    // nullptr when painting failed.
    const SDL_Surface* pixels() const { return surface_; }
    // The named region; an unknown name gets White, with one warning per name.
    const Region& region(std::string_view name);
    bool has(std::string_view name) const { return regions_.find(name) != regions_.end(); }

    // Paints the plain shapes and `art` into a new ARGB8888 surface the caller frees, and
    // names its regions.
    static SDL_Surface* paint(const std::vector<engine::SpriteArt>& art,
                              std::map<std::string, Region, std::less<>>& regions);

  private:
    SDL_Surface* surface_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::map<std::string, Region, std::less<>> regions_;
    std::set<std::string, std::less<>> warned_;
};

}  // namespace raft::render
