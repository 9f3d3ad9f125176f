// The game's frame step headless at the last raft under attack, the moment
// BM_RaftAttackFrame measures, timed without Google Benchmark so that the same program runs
// natively and, built by Emscripten, in a browser page (bench/web_step.sh compares them).
//   frame_step [--frames N] [--warmup N]
// It prints one line, "frame step: <frames> frames after <warmup>: <µs> us/frame, <n>
// frames/s, <objects> objects", and fails when the attack did not start.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>

#include <CLI/CLI.hpp>

#include "game_start.hpp"
#include "temp_dir.hpp"

namespace {

int run(std::uint64_t frames, std::uint64_t warmup) {
    TempDir dir{"raft-frame-step"};
    if (dir.path().empty()) {
        std::fprintf(stderr, "frame step: no scratch folder for the save could be made\n");
        return 1;
    }
    auto app = startAttack(dir);
    app->frames(warmup);
    if (!attacking(*app)) {
        std::fprintf(stderr, "frame step: the attack on the last raft did not start\n");
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    app->frames(frames);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!attacking(*app)) {
        std::fprintf(stderr, "frame step: the attack stopped while it was timed\n");
        return 1;
    }
    const double perFrame = seconds / static_cast<double>(frames);
    std::printf("frame step: %llu frames after %llu: %.2f us/frame, %.0f frames/s, %zu objects\n",
                static_cast<unsigned long long>(frames), static_cast<unsigned long long>(warmup),
                perFrame * 1e6, 1.0 / perFrame, liveObjects(app->engine()));
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Times the game's frame step at the last raft under attack, headless."};
    // Half a minute of play fills the sea as much as it gets, as in BM_RaftAttackFrame.
    std::uint64_t warmup = 1800;
    std::uint64_t frames = 60000;
    cli.add_option("--frames", frames, "frames timed")->check(CLI::Range(1, 100000000));
    cli.add_option("--warmup", warmup, "frames played before the timing starts")
        ->check(CLI::Range(0, 100000000));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    try {
        return run(frames, warmup);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "frame step: %s\n", e.what());
        return 1;
    }
}
