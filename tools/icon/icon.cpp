#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include "../previews/preview_kit.hpp"
#include "engine/animation.hpp"
#include "engine/engine.hpp"
#include "scenes/crew_models.hpp"
#include "scenes/raft_models.hpp"
#include "scenes/shark_models.hpp"

// The game's desktop icon, drawn by the game's own renderer: a raft with its crew on the
// sea, a shark swimming close by. It is drawn large, at twice the design frame, and boxed down
// to the asked size, so even the 64-pixel icon is smooth; the square's corners are rounded
// off into transparency as desktop icons are.
namespace {

using raft::previews::frame;

// The drawn square: the middle 1024 x 1024 of a 1080 x 1920 frame, so every size that
// divides 1024 is an exact box of whole pixels.
constexpr int scale = 2;
constexpr int drawn = 1024;

// The first raft with a sail: plain enough to read as a raft even at 64 pixels.
constexpr int raftLevel = 2;

SDL_Surface* drawSquare() {
    raft::engine::Engine engine{1};
    raft::scenes::RaftModel model;
    engine.registerScene("Icon", [&](raft::engine::Scene& scene) {
        raft::previews::addCameraAndSea(scene, {0.6f, 0.6f, 0.2f}, 8.8f);
        model = raft::scenes::buildRaftModel(scene.createObject("Rafts"), raftLevel);
        const raft::scenes::RaftDeck deck = raft::scenes::raftDeck(raftLevel);
        struct Member {
            const raft::scenes::CrewLook& look;
            glm::vec3 at;
            float heading;
            const char* action;
        };
        const Member crew[] = {
            {raft::scenes::skipperLook, {-0.7f, deck.top, deck.stern + 0.9f}, 200.0f, "Cheer"},
            {raft::scenes::deckhandLook, {0.8f, deck.top, deck.stern + 1.3f}, 160.0f, "Idle"},
        };
        for (const Member& m : crew) {
            auto& root = scene.createObject("Crew");
            root.transform().setLocalPosition(m.at);
            root.transform().setLocalEulerAngles({0.0f, m.heading, 0.0f});
            const auto figure =
                raft::scenes::buildCrewFigure(root, m.look, raft::scenes::CrewStance::Routine);
            figure.animator->setBool(m.action, true);
        }
        auto& shark = scene.createObject("Shark");
        shark.transform().setLocalPosition({4.0f, 0.0f, -2.4f});
        shark.transform().setLocalEulerAngles({0.0f, -35.0f, 0.0f});
        raft::scenes::buildSharkModel(shark, false);
    });
    engine.loadScene("Icon");
    // The same look every build: the first of each group of looks.
    for (const auto& group : model.variants) {
        for (std::size_t i = 0; i < group.size(); ++i) {
            group[i]->setActive(i == 0);
        }
    }
    // Drawn a moment in, with the skipper's arms up in the cheer.
    for (int i = 0; i < 24; ++i) {
        engine.tick(frame);
    }
    const glm::ivec2 size = raft::engine::designResolution * scale;
    raft::render::Offscreen offscreen{size, raft::scenes::spriteArt()};
    offscreen.draw(engine);
    SDL_Surface* square =
        SDL_CreateRGBSurfaceWithFormat(0, drawn, drawn, 32, SDL_PIXELFORMAT_ARGB8888);
    if (square == nullptr) {
        return nullptr;
    }
    SDL_Rect from{(size.x - drawn) / 2, (size.y - drawn) / 2, drawn, drawn};
    SDL_Surface* picture = offscreen.surface();
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
    if (SDL_BlitSurface(picture, &from, square, nullptr) != 0) {
        SDL_FreeSurface(square);
        return nullptr;
    }
    return square;
}

// Whether the pixel at (x, y) of the drawn square lies inside the rounded square, its
// corners a fifth of the side in radius; boxing down makes the soft edge.
bool insideRounded(int x, int y) {
    constexpr float radius = drawn * 0.2f;
    const float px = static_cast<float>(x) + 0.5f;
    const float py = static_cast<float>(y) + 0.5f;
    const float cx = std::clamp(px, radius, drawn - radius);
    const float cy = std::clamp(py, radius, drawn - radius);
    return std::hypot(px - cx, py - cy) <= radius;
}

// The square boxed down to `side` pixels, alpha from the rounded corners; the colour is
// averaged over the covered pixels only, so the edge does not darken.
SDL_Surface* boxDown(SDL_Surface* square, int side) {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) {
        return nullptr;
    }
    const int box = drawn / side;
    SDL_LockSurface(square);
    for (int y = 0; y < side; ++y) {
        auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(icon->pixels) + y * icon->pitch);
        for (int x = 0; x < side; ++x) {
            unsigned long sum[3] = {0, 0, 0};
            unsigned long covered = 0;
            for (int sy = y * box; sy < (y + 1) * box; ++sy) {
                const auto* in = reinterpret_cast<const Uint32*>(
                    static_cast<const Uint8*>(square->pixels) + sy * square->pitch);
                for (int sx = x * box; sx < (x + 1) * box; ++sx) {
                    if (insideRounded(sx, sy)) {
                        sum[0] += (in[sx] >> 16) & 0xff;
                        sum[1] += (in[sx] >> 8) & 0xff;
                        sum[2] += in[sx] & 0xff;
                        ++covered;
                    }
                }
            }
            const unsigned long all = static_cast<unsigned long>(box) * box;
            const auto channel = [&](unsigned long s) {
                return covered == 0 ? 0u : static_cast<Uint32>((s + covered / 2) / covered);
            };
            const auto alpha = static_cast<Uint32>((covered * 255 + all / 2) / all);
            out[x] = alpha << 24 | channel(sum[0]) << 16 | channel(sum[1]) << 8 | channel(sum[2]);
        }
    }
    SDL_UnlockSurface(square);
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    std::string path;
    int side = 256;
    CLI::App cli{"Draws the game's desktop icon as a square PNG.", "raft_icon"};
    cli.add_option("FILE", path, "Where the PNG goes")->required();
    cli.add_option("--size", side, "The icon's side in pixels: 16, 32, 64, 128, 256, 512 or 1024")
        ->check(CLI::IsMember({16, 32, 64, 128, 256, 512, 1024}));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return cli.exit(error) == 0 ? 0 : 2;
    }
    spdlog::set_level(spdlog::level::warn);

    SDL_Surface* square = drawSquare();
    SDL_Surface* icon = square == nullptr ? nullptr : boxDown(square, side);
    const bool saved = icon != nullptr && IMG_SavePNG(icon, path.c_str()) == 0;
    if (!saved) {
        std::fprintf(stderr, "raft_icon: cannot draw '%s': %s\n", path.c_str(), SDL_GetError());
    }
    SDL_FreeSurface(icon);
    SDL_FreeSurface(square);
    return saved ? 0 : 1;
}
