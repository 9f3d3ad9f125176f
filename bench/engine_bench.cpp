// What the engine itself costs a frame on a big raft: the main scene at level 14 with the
// sea as full as it gets, nobody catching. Once the sea has filled and again after a long
// run, which must cost the same: a frame pays for what is live and what changed, not for
// how much the tree has seen.

#include <benchmark/benchmark.h>

#include "bench_game.hpp"

#include <cstdint>

#include <spdlog/spdlog.h>

#include "app/game_app.hpp"
#include "game/state/data_controller.hpp"
#include "scenes/scenes.hpp"

namespace {

using raft::app::GameApp;
using raft::game::DataController;

// The argument is how many frames run before the timed ones.
void BM_EngineFrameLevel14(benchmark::State& state) {
    TempDir dir{"raft-engine-bench"};
    auto started = startMainScene(dir);
    GameApp& app = *started;
    if (!inMainScene(app)) {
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
