// The main scene at its busiest for the raft: the last raft, every part damaged and
// burning, the raft shaking through an endless bite, materials drifting by and a finger
// held on the sea, with the frame-end commit of the save. Headless for frames per second,
// over ten hours of play to show the frame does not slow down, and drawn by the software
// renderer for the cost of a picture.

#include <benchmark/benchmark.h>

#include "bench_game.hpp"
#include "targets.hpp"

#include <algorithm>
#include <chrono>
#include <string>

#include "app/game_app.hpp"

namespace {

using raft::app::GameApp;

// Frames per second are the items per second; `make bench` pins the process to one core.
void BM_RaftAttackFrame(benchmark::State& state) {
    TempDir dir{"raft-attack-bench"};
    auto app = startAttack(dir);
    app->frames(1800);  // half a minute in, so the sea is as full as it gets
    if (!attacking(*app)) {
        state.SkipWithError("the attack on the last raft did not start");
        return;
    }
    for (auto _ : state) {
        app->frame();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["objects"] = static_cast<double>(liveObjects(app->engine()));
    state.SetLabel("frames/s = items_per_second");
}
BENCHMARK(BM_RaftAttackFrame)->MinTime(2.0);

// Ten hours of that (2,160,000 frames at 60 a second), timed hour by hour: it fails if the
// attack stops, or if the slowest hour runs at less than two thirds of the first hour's
// speed, which is well past timing noise.
void BM_RaftAttackTenHours(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        TempDir dir{"raft-attack-bench"};
        auto app = startAttack(dir);
        constexpr int framesPerHour = 216000;
        double firstHour = 0.0;
        double slowestHour = 0.0;
        double lastHour = 0.0;
        std::size_t peakObjects = 0;
        int hoursAttacked = 0;
        for (int hour = 0; hour < 10; ++hour) {
            const auto start = Clock::now();
            for (int frame = 0; frame < framesPerHour; ++frame) {
                app->frame();
            }
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            firstHour = hour == 0 ? seconds : firstHour;
            lastHour = seconds;
            slowestHour = std::max(slowestHour, seconds);
            peakObjects = std::max(peakObjects, liveObjects(app->engine()));
            hoursAttacked += hoursAttacked == hour && attacking(*app) ? 1 : 0;
        }
        Targets targets{state};
        targets.require(hoursAttacked == 10,
                        "the attack stopped within hour " + std::to_string(hoursAttacked + 1));
        targets.atLeast("the slowest hour", framesPerHour / slowestHour, "the first hour's speed",
                        framesPerHour / firstHour, 1.0 / 1.5);
        state.counters["fpsFirstHour"] = framesPerHour / firstHour;
        state.counters["fpsLastHour"] = framesPerHour / lastHour;
        state.counters["fpsSlowestHour"] = framesPerHour / slowestHour;
        state.counters["peakObjects"] = static_cast<double>(peakObjects);
    }
}
BENCHMARK(BM_RaftAttackTenHours)->Iterations(1)->Unit(benchmark::kSecond);

// The same moment drawn at 540 x 960; the median of five runs is the figure.
void BM_RenderRaftAttack(benchmark::State& state) {
    TempDir dir{"raft-attack-bench"};
    auto app = startAttack(dir);
    app->frames(1800);
    timeDrawnFrames(state, *app, "RAFT_ATTACK_BENCH_PNG", [] {});
}
BENCHMARK(BM_RenderRaftAttack)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
