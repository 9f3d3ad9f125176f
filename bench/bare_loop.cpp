// The yardstick for the game window's CPU: a bare SDL2 program that opens the same window
// with the same renderer as bench/bare_window.cpp and clears and presents it at 60 Hz for
// the seconds given. bench/window_cpu_vs_bare.sh runs it beside the game.
// Usage: bare_loop [SECONDS]

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int designWidth = 540;
constexpr int designHeight = 960;
constexpr int frameRate = 60;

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

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    if (!(seconds > 0.0) || seconds > 3600.0) {
        std::fprintf(stderr, "bare loop: the seconds must be a number from 0 to 3600\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare loop: %s\n", SDL_GetError());
        return 1;
    }
    const SDL_Point size = windowSize();
    constexpr Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_OPENGL;
    SDL_Window* window = SDL_CreateWindow("Bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          size.x, size.y, flags);
    if (window == nullptr) {
        std::fprintf(stderr, "bare loop: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer == nullptr) {
        std::fprintf(stderr, "bare loop: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RenderSetLogicalSize(renderer, designWidth, designHeight);

    // Paced as the game paces itself: deadlines a period apart, slept to.
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / frameRate));
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(seconds));
    auto deadline = Clock::now();
    long frames = 0;
    bool quit = false;
    while (!quit && Clock::now() < end) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            quit = quit || event.type == SDL_QUIT;
        }
        SDL_SetRenderDrawColor(renderer, 46, 150, 196, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        ++frames;
        deadline += period;
        const auto now = Clock::now();
        if (now > deadline + period) {
            deadline = now;
        } else if (now < deadline) {
            std::this_thread::sleep_until(deadline);
        }
    }
    std::printf("bare loop: %ld frames in %.1f s\n", frames, seconds);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
