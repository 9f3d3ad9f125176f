// What the engine itself costs a frame on a big raft: the main scene at level 14 with the
// sea as full as it gets, nobody catching. Once the sea has filled and again after a long
// run, which must cost the same: a frame pays for what is live and what changed, not for
// how much the tree has seen.

#include <benchmark/benchmark.h>

#include "temp_dir.hpp"

#include <cstdint>

#include <spdlog/spdlog.h>

#include "app/game_app.hpp"
#include "game/state/data_controller.hpp"
#include "scenes/scenes.hpp"

namespace {

using raft::app::GameApp;
using raft::game::DataController;

std::size_t liveObjects(raft::engine::Engine& engine) {
    std::size_t count = 0;
    auto add = [&](raft::engine::SceneObject&) { ++count; };
    engine.persistentScene().forEachObject(add);
    engine.activeScene()->forEachObject(add);
    return count;
}

// The argument is how many frames run before the timed ones.
void BM_EngineFrameLevel14(benchmark::State& state) {
    spdlog::set_level(spdlog::level::warn);
    TempDir dir{"raft-engine-bench"};
    GameApp app(raft::device::SaveStore::open(dir.path()), *raft::device::Culture::named("en-US"),
                1);
    for (int i = 0; i < 120 && app.engine().activeScene()->name() != raft::scenes::mainSceneName;
         ++i) {
        app.frame();
    }
    if (app.engine().activeScene()->name() != raft::scenes::mainSceneName) {
        state.SkipWithError("the main scene did not start");
        return;
    }
    DataController::boatLevel = 14;
    app.frames(static_cast<std::uint64_t>(state.range(0)));
    for (auto _ : state) {
        app.frame();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["objects"] = static_cast<double>(liveObjects(app.engine()));
    state.SetLabel("frames/s = items_per_second");
}
// Half a minute in, and about half an hour.
BENCHMARK(BM_EngineFrameLevel14)->Arg(1800)->Arg(100000)->MinTime(2.0);

}  // namespace
