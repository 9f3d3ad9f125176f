// The main scene while gathering: materials drifting by and a finger held on the sea in
// front of the raft, where the right-hand lanes pass, so catches, floating texts, icons and
// the frame-end commit of the credited stock are all in the frame. And the live object
// count over an hour of play, which the removal of drifted-off objects keeps bounded.

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include "bench_game.hpp"

#include <algorithm>
#include <cmath>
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
    // In front of the raft (upstream, +z) in the right-hand lanes.
    const glm::vec3 spot{4.3f, 0.0f, 5.0f};
    engine.input().press(glm::vec2(engine.mainCamera()->worldToScreenPoint(spot)));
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

// What can be alive at once, from the main scene's editor values, on top of what the scene
// starts with. A material lives 19 s (38 units of play area at 2 a second) and is 12 objects
// (root, three looks, eight shapes); a bag is 5. Singles come every 3 s less 0.2 s a level.
// A group (a line of 5 + 5 a level, or a bag) replaces one single every 22 s or more and
// drifts 1.5 times faster; a line's last members start up to 1.3 / 3 units each further
// upstream, so at most two groups overlap. Rocks (11 objects: root, three looks,
// seven shapes) come every 11 s and live 19.5 s.
std::size_t liveObjectBound(std::size_t atStart, int level) {
    const float interval = 3.0f - 0.2f * static_cast<float>(level);
    const auto singles = static_cast<std::size_t>(std::ceil(19.0f / interval)) + 1;
    const auto line = static_cast<std::size_t>(5 * level + 5);
    const float lineLife = (38.0f + static_cast<float>(line - 1) / 3.0f * 1.3f) / 3.0f;
    const std::size_t groups = lineLife > 22.0f ? 2 : 1;
    return atStart + 12 * (singles + groups * line) + 11 * 2;
}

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
        const std::size_t bound = liveObjectBound(atStart, static_cast<int>(state.range(0)));
        if (peak > bound) {
            state.SkipWithError("more live objects than the spawn rules allow");
        }
        state.counters["bound"] = static_cast<double>(bound);
        state.counters["atStart"] = static_cast<double>(atStart);
        state.counters["peak"] = static_cast<double>(peak);
        state.counters["atEnd"] = static_cast<double>(liveObjects(engine));
        state.counters["peakFloating"] = static_cast<double>(peakFloating);
    }
}
BENCHMARK(BM_GatheringHourLiveObjects)->Arg(0)->Arg(14)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
