#include <benchmark/benchmark.h>

#include <filesystem>

#include <spdlog/spdlog.h>

#include "app/game_app.hpp"

namespace {

// One frame of the headless game in the main scene, with its real save on disk and the
// frame-end commit. Frames per second are the items per second; `make bench` pins the
// process to one core.
void BM_HeadlessFrame(benchmark::State& state) {
    spdlog::set_level(spdlog::level::warn);
    const auto dir = std::filesystem::temp_directory_path() / "raft-bench-headless";
    std::filesystem::remove_all(dir);
    {
        raft::app::GameApp app(raft::device::SaveStore::open(dir),
                               raft::device::Culture::fromEnvironment(), 1);
        app.frames(60);  // through the loading scene into the main one
        for (auto _ : state) {
            app.frame();
        }
        state.SetItemsProcessed(state.iterations());
        state.SetLabel("frames/s = items_per_second");
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HeadlessFrame)->MinTime(1.0);

}  // namespace
