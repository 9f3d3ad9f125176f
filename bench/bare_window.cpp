// The yardstick for the game's window: a bare SDL2 program that opens the same window with
// the same renderer, presents one frame and quits. bench/window_vs_bare.sh runs it beside
// the game and compares start-up and peak memory.

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>

#include "bare_sdl.hpp"

namespace {

const auto processStart = std::chrono::steady_clock::now();

}  // namespace

int main() {
    bare::Window opened;
    if (!bare::open("bare window", opened)) {
        return 1;
    }
    SDL_Renderer* renderer = opened.renderer;
    SDL_SetRenderDrawColor(renderer, 30, 140, 200, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - processStart);
    std::printf("first frame shown after %lld ms (from process start)\n",
                static_cast<long long>(elapsed.count()));
    bare::close(opened);
    return 0;
}
