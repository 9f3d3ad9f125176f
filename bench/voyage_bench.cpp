// The voyage headless and drawn: whole voyages at the small raft for frames per second
// (sailing, the island's arrival, the camera's move, the stay and the leaving), how long a
// voyage lasts in game time at a few raft levels, and the island view drawn at 540 x 960.

#include <benchmark/benchmark.h>

#include "bench_game.hpp"

#include <memory>

#include "app/game_app.hpp"
#include "game/raft/ui_controller_upgrade.hpp"
#include "game/state/data_controller.hpp"
#include "game/voyage/camera_controller.hpp"
#include "game/voyage/travel_controller.hpp"
#include "game/voyage/ui_controller_island.hpp"

namespace {

using raft::app::GameApp;
using raft::game::DataController;
using raft::game::TravelController;
using raft::game::TravelStatus;

// What a player does at an island in this benchmark: looks for three seconds (the camera
// has settled by then), opens the chest and sets sail.
constexpr int framesAtTheIsland = 180;

std::unique_ptr<GameApp> startVoyage(const TempDir& dir, int boatLevel) {
    auto app = startMainScene(dir, AtIslands::Stay);
    app->frames(2);
    DataController::boatLevel = boatLevel;
    DataController::islandProgress = 0.0f;

    followTheSave(*app);
    app->frames(1);
    return app;
}

// Plays one frame of voyages without end; true on the frame the raft leaves an island.
struct Voyager {
    GameApp& app;
    int parkedFrames = 0;

    bool frame() {
        app.frame();
        const auto* voyage = TravelController::instance(app.engine());
        if (voyage == nullptr || voyage->currentTravelStatus != TravelStatus::Parked) {
            return false;
        }
        if (++parkedFrames < framesAtTheIsland) {
            return false;
        }
        parkedFrames = 0;
        auto* panel = raft::game::UIController_Island::instance(app.engine());
        panel->ChestButtonOnClick();
        panel->LeaveIslandButtonOnClick();
        return true;
    }
};

// Frames per second are the items per second; `make bench` pins the process to one core.
void BM_VoyageFrame(benchmark::State& state) {
    TempDir dir{"raft-voyage-bench"};
    auto app = startVoyage(dir, 1);
    Voyager voyager{*app};
    std::int64_t voyages = 0;
    for (auto _ : state) {
        voyages += voyager.frame() ? 1 : 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["voyages"] = static_cast<double>(voyages);
    state.SetLabel("frames/s = items_per_second");
}
BENCHMARK(BM_VoyageFrame)->MinTime(3.0);

// Game seconds from leaving one island to parking at the next, at the argument's boatLevel
// (the raft shows its level as one more).
void BM_VoyageDuration(benchmark::State& state) {
    TempDir dir{"raft-voyage-bench"};
    auto app = startVoyage(dir, static_cast<int>(state.range(0)));
    Voyager voyager{*app};
    // Once round, so the measured voyage starts from an island as in play.
    while (!voyager.frame()) {
    }
    double seconds = 0.0;
    for (auto _ : state) {
        std::int64_t frames = 0;
        while (TravelController::instance(app->engine())->currentTravelStatus !=
               TravelStatus::Parked) {
            voyager.frame();
            ++frames;
        }
        seconds = static_cast<double>(frames) / 60.0;
        while (!voyager.frame()) {
        }
    }
    state.counters["gameSeconds"] = seconds;
}
BENCHMARK(BM_VoyageDuration)->Arg(1)->Arg(5)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

// The raft parked at its island with the camera at rest on the island view, at the
// argument's boatLevel; the median of five runs is the figure.
void BM_RenderIslandView(benchmark::State& state) {
    TempDir dir{"raft-voyage-bench"};
    auto app = startVoyage(dir, static_cast<int>(state.range(0)));
    DataController::islandProgress = 0.999f;
    for (int i = 0; i < 600 && TravelController::instance(app->engine())->currentTravelStatus !=
                                   TravelStatus::Parked;
         ++i) {
        app->frame();
    }
    app->frames(240);
    if (TravelController::instance(app->engine())->currentTravelStatus != TravelStatus::Parked) {
        state.SkipWithError("the raft did not park at the island");
        return;
    }
    timeDrawnFrames(state, *app, "RAFT_ISLAND_BENCH_PNG", [] {});
}
BENCHMARK(BM_RenderIslandView)
    ->Arg(1)
    ->Arg(14)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
