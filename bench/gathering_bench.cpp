// The main scene while gathering: materials drifting by and a finger held on the sea in
// front of the raft, where the right-hand lanes pass, so catches, floating texts, icons and
// the frame-end commit of the credited stock are all in the frame. And the live object
// count over an hour of play, which the removal of drifted-off objects keeps bounded.

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include "temp_dir.hpp"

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
using raft::app::GameApp;
using raft::game::DataController;

// Through the loading scene into the main one, on a real save.
std::unique_ptr<GameApp> startGame(const TempDir& dir) {
    spdlog::set_level(spdlog::level::warn);
    auto app = std::make_unique<GameApp>(raft::device::SaveStore::open(dir.path()),
                                         *raft::device::Culture::named("en-US"), 1);
    for (int i = 0; i < 120 && app->engine().activeScene()->name() != raft::scenes::mainSceneName;
         ++i) {
        app->frame();
    }
    return app;
}

std::size_t liveObjects(raft::engine::Engine& engine) {
    std::size_t count = 0;
    auto add = [&](raft::engine::SceneObject&) { ++count; };
    engine.persistentScene().forEachObject(add);
    engine.activeScene()->forEachObject(add);
    return count;
}

double stock() {
    return DataController::wood + DataController::plastic + DataController::metal;
}

// Frames per second are the items per second; `make bench` pins the process to one core.
void BM_GatheringFrame(benchmark::State& state) {
    TempDir dir{"raft-gather-bench"};
    auto app = startGame(dir);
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

// An hour of frames (216,000 at 60 a second) with nobody catching, the worst case for what
// stays alive; the argument is the raft level.
void BM_GatheringHourLiveObjects(benchmark::State& state) {
    for (auto _ : state) {
        TempDir dir{"raft-gather-bench"};
        auto app = startGame(dir);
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
        state.counters["atStart"] = static_cast<double>(atStart);
        state.counters["peak"] = static_cast<double>(peak);
        state.counters["atEnd"] = static_cast<double>(liveObjects(engine));
        state.counters["peakFloating"] = static_cast<double>(peakFloating);
    }
}
BENCHMARK(BM_GatheringHourLiveObjects)->Arg(0)->Arg(14)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
