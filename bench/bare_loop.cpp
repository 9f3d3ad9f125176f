// The yardstick for the game window's CPU: a bare SDL2 program that opens the same window
// with the same renderer as bench/bare_window.cpp and clears and presents it at 60 Hz for
// the seconds given. bench/window_cpu_vs_bare.sh runs it beside the game.
// Usage: bare_loop [SECONDS]

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "bare_sdl.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int frameRate = 60;

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    if (!(seconds > 0.0) || seconds > 3600.0) {
        std::fprintf(stderr, "bare loop: the seconds must be a number from 0 to 3600\n");
        return 2;
    }
    bare::Window opened;
    if (!bare::open("bare loop", opened)) {
        return 1;
    }
    SDL_Renderer* renderer = opened.renderer;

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
    bare::close(opened);
    return 0;
}
