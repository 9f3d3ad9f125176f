// The main scene while gathering: materials drifting by and a finger held on the sea in
// front of the raft, where the right-hand lanes pass, so catches, floating texts, icons and
// the frame-end commit of the credited stock are all in the frame. And the live object
// count over an hour of play, which the removal of drifted-off objects keeps bounded.

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include "bench_game.hpp"
#include "targets.hpp"

#include <algorithm>
#include <filesystem>
#include <string>

#include <spdlog/spdlog.h>

#include "app/game_app.hpp"
#include "engine/camera.hpp"
#include "game/state/data_controller.hpp"
#include "scenes/scenes.hpp"

namespace {

namespace fs = std::filesystem;
using raft::game::DataController;

double stock() {
    return DataController::wood + DataController::plastic + DataController::metal;
}

// Frames per second are the items per second; `make bench` pins the process to one core.
void BM_GatheringFrame(benchmark::State& state) {
    TempDir dir{"raft-gather-bench"};
    auto app = startMainScene(dir);
    auto& engine = app->engine();
    if (engine.activeScene()->name() != raft::scenes::mainSceneName || !engine.mainCamera()) {
        state.SkipWithError("the main scene did not start");
        return;
    }
    engine.input().press(glm::vec2(engine.mainCamera()->worldToScreenPoint(rightLanesSpot)));
    app->frames(1800);  // half a minute in, so the sea is as full as it gets
    const double before = stock();
    for (auto _ : state) {
        app->frame();
    }
    state.SetItemsProcessed(state.iterations());
    // A new game's catch is worth 10.
    state.counters["catches"] = (stock() - before) / 10.0;
    state.counters["objectsAtEnd"] = static_cast<double>(liveObjects(engine));
    state.SetLabel("frames/s = items_per_second");
}
BENCHMARK(BM_GatheringFrame)->MinTime(2.0);

// An hour of frames (216,000 at 60 a second) with nobody catching, the worst case for what
// stays alive; the argument is the raft level. It fails if the count ever passes the bound.
void BM_GatheringHourLiveObjects(benchmark::State& state) {
    for (auto _ : state) {
        TempDir dir{"raft-gather-bench"};
        auto app = startMainScene(dir);
        DataController::boatLevel = static_cast<std::int32_t>(state.range(0));
        auto& engine = app->engine();
        const std::size_t atStart = liveObjects(engine);
        std::size_t peak = 0;
        std::size_t peakFloating = 0;
        for (int frame = 0; frame < 216000; ++frame) {
            app->frame();
            peak = std::max(peak, liveObjects(engine));
            if (frame % 60 == 0) {
                peakFloating = std::max(peakFloating, engine.findAllWithTag("FloatObject").size());
            }
        }
        const std::size_t bound =
            atStart + seaObjectBound(static_cast<int>(state.range(0))) + islandBound(*app);
        Targets{state}.atMost("peak live objects", static_cast<double>(peak),
                              "what the spawn rules allow", static_cast<double>(bound), 1.0);
        state.counters["bound"] = static_cast<double>(bound);
        state.counters["atStart"] = static_cast<double>(atStart);
        state.counters["peak"] = static_cast<double>(peak);
        state.counters["atEnd"] = static_cast<double>(liveObjects(engine));
        state.counters["peakFloating"] = static_cast<double>(peakFloating);
    }
}
BENCHMARK(BM_GatheringHourLiveObjects)->Arg(0)->Arg(14)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
