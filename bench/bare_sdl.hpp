#pragma once

// What the bare yardsticks share with the game's window: the same size rule, the same
// window flags and the same renderer, so they differ from the game only in what they draw.

#include <SDL2/SDL.h>

#include <cstdio>

namespace bare {

inline constexpr int designWidth = 540;
inline constexpr int designHeight = 960;

// The game's own rule: the design size, or nine tenths of the usable height if smaller.
inline SDL_Point windowSize() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0) {
        return {designWidth, designHeight};
    }
    const int fit = static_cast<int>(0.9 * usable.h);
    if (fit >= designHeight) {
        return {designWidth, designHeight};
    }
    return {fit * designWidth / designHeight, fit};
}

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
};

// SDL started and the window open with its renderer at the design's logical size; on a
// failure, one line naming `who` and nothing open.
inline bool open(const char* who, Window& opened) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "%s: %s\n", who, SDL_GetError());
        return false;
    }
    const SDL_Point size = windowSize();
    constexpr Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_OPENGL;
    opened.window = SDL_CreateWindow("Bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x,
                                     size.y, flags);
    if (opened.window != nullptr) {
        opened.renderer = SDL_CreateRenderer(opened.window, -1,
                                             SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (opened.renderer == nullptr) {
            opened.renderer = SDL_CreateRenderer(opened.window, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (opened.window == nullptr || opened.renderer == nullptr) {
        std::fprintf(stderr, "%s: %s\n", who, SDL_GetError());
        if (opened.window != nullptr) {
            SDL_DestroyWindow(opened.window);
        }
        SDL_Quit();
        return false;
    }
    SDL_RenderSetLogicalSize(opened.renderer, designWidth, designHeight);
    return true;
}

inline void close(Window& opened) {
    SDL_DestroyRenderer(opened.renderer);
    SDL_DestroyWindow(opened.window);
    SDL_Quit();
}

}  // namespace bare
