// The yardstick for the game's window: a bare SDL2 program that opens the same window with
// the same renderer, presents one frame and quits. bench/window_vs_bare.sh runs it beside
// the game and compares start-up and peak memory.

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>

namespace {

const auto processStart = std::chrono::steady_clock::now();

constexpr int designWidth = 540;
constexpr int designHeight = 960;

// The game's own rule: the design size, or nine tenths of the usable height if smaller.
SDL_Point windowSize() {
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

}  // namespace

int main() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare window: %s\n", SDL_GetError());
        return 1;
    }
    const SDL_Point size = windowSize();
    constexpr Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_OPENGL;
    SDL_Window* window = SDL_CreateWindow("Bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          size.x, size.y, flags);
    if (window == nullptr) {
        std::fprintf(stderr, "bare window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer == nullptr) {
        std::fprintf(stderr, "bare window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RenderSetLogicalSize(renderer, designWidth, designHeight);
    SDL_SetRenderDrawColor(renderer, 30, 140, 200, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - processStart);
    std::printf("first frame shown after %lld ms (from process start)\n",
                static_cast<long long>(elapsed.count()));
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
