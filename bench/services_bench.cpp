// The whole game headless at the last raft with every system running at once: materials
// drifting and a finger sweeping them, the crew fighting an attacker with a bow, the voyage
// sailing from island to island, the services (the sponsor-break kit, the analytics file,
// notifications, the rating check) as a real run has them.

#include <benchmark/benchmark.h>

#include "bench_game.hpp"

#include <memory>

#include "app/game_app.hpp"
#include "game/sharks/shark_attack.hpp"
#include "game/sharks/shark_spawn_controller.hpp"
#include "game/state/data_controller.hpp"
#include "kits/desktop_attribution_kit.hpp"
#include "kits/desktop_social_kit.hpp"
#include "kits/sponsor_break_kit.hpp"
#include "scenes/raft_models.hpp"

namespace {

using raft::app::GameApp;
using raft::game::DataController;

constexpr int topLevel = raft::scenes::raftLevelCount - 1;

raft::kits::KitSet runKits(const TempDir& dir) {
    raft::kits::KitSet kits;
    kits.settings.rewardedAdUnit = "sponsor-break";
    kits.ads =
        std::make_unique<raft::kits::SponsorBreakKit>(raft::kits::SponsorBreakKit::Options{});
    auto analytics = std::make_shared<raft::kits::AnalyticsFile>(dir.path(), true);
    kits.social = raft::kits::makeDesktopSocialKit(analytics);
    kits.attribution = raft::kits::makeDesktopAttributionKit(analytics);
    return kits;
}

raft::game::Shark_Attack* attacker(GameApp& app) {
    raft::engine::SceneObject* object = app.engine().findWithTag("AttackShark");
    return object != nullptr ? object->getBehaviour<raft::game::Shark_Attack>() : nullptr;
}

// Frames per second are the items per second; `make bench` pins the process to one core.
void BM_WholeGameFrame(benchmark::State& state) {
    TempDir dir{"raft-services-bench"};
    auto app = startMainScene(dir, AtIslands::SetSail, runKits(dir));
    app->frames(2);
    DataController::boatLevel = topLevel;
    DataController::catchLevel = 20;
    DataController::weaponLevel = 3;
    followTheSave(*app);
    holdFingerAt(*app, leftLanesSpot);
    auto& engine = app->engine();
    // An attack whenever none is under way, so one almost always is.
    const auto keepAttacking = [&] {
        if (attacker(*app) == nullptr) {
            raft::game::SharkSpawnController::instance(app->engine())->debugSpawnAttackShark = true;
        }
    };
    for (int i = 0; i < 1800; ++i) {  // half a minute in, so the sea is as full as it gets
        app->frame();
        keepAttacking();
    }
    std::int64_t attackFrames = 0;
    for (auto _ : state) {
        app->frame();
        keepAttacking();
        attackFrames += attacker(*app) != nullptr ? 1 : 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["attackShare"] =
        static_cast<double>(attackFrames) / static_cast<double>(state.iterations());
    state.counters["objects"] = static_cast<double>(liveObjects(engine));
    state.SetLabel("frames/s = items_per_second");
}
BENCHMARK(BM_WholeGameFrame)->MinTime(3.0);

}  // namespace
