// The main scene with a shark at the raft: the last raft, a bow-armed crew fighting, the
// shark's display and its damage numbers, the raft shaking and burning, materials drifting
// by and a finger held on the sea. Headless for frames per second, drawn by the software
// renderer for the cost of a picture, and ten hours of ordinary play with attacks on their
// schedule for the number of live objects.

#include <benchmark/benchmark.h>

#include "bench_game.hpp"
#include "targets.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "app/game_app.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "fx/emote_popup.hpp"
#include "game/crew/human_controller.hpp"
#include "game/raft/all_level_raft_controller.hpp"
#include "game/raft/ui_controller_upgrade.hpp"
#include "game/sharks/shark_attack.hpp"
#include "game/sharks/shark_levels.hpp"
#include "game/sharks/shark_spawn_controller.hpp"
#include "game/state/data_controller.hpp"
#include "scenes/raft_models.hpp"
#include "tuning/tuning.hpp"

namespace {

using raft::app::GameApp;
using raft::engine::SceneObject;
using raft::game::DataController;
using raft::game::Shark_Attack;
using raft::game::SharkSpawnController;
using raft::game::SharkStatus;

constexpr int topLevel = raft::scenes::raftLevelCount - 1;

Shark_Attack* attacker(GameApp& app) {
    SceneObject* object = app.engine().findWithTag("AttackShark");
    return object != nullptr ? object->getBehaviour<Shark_Attack>() : nullptr;
}

// The last raft, parts at 40 (red bars and flames), a bow, and a shark that cannot die
// (the highest level's life), biting; a finger held where the right-hand lanes pass.
std::unique_ptr<GameApp> startFight(const TempDir& dir) {
    auto app = startMainScene(dir);
    app->frames(2);
    // At sea for good: a bite held without end must not meet an island, whose leaving
    // resumes the shark spawner under it (the voyage has a benchmark of its own).
    raft::game::TravelController::instance(app->engine())->enabled = false;
    DataController::boatLevel = topLevel;
    DataController::weaponLevel = 3;
    DataController::sharkLevel = raft::game::sharkLevels::highest;
    DataController::sharkCurrentLife =
        DataController::GetSharkMaxLife(raft::tuning::of(app->engine()));
    for (int part = 0; part < raft::game::RaftItem::itemTypeCount; ++part) {
        DataController::SetRaftItemHealth(part, 40);
    }
    followTheSave(*app);
    holdFingerAt(*app, leftLanesSpot);
    SharkSpawnController::instance(app->engine())->debugSpawnAttackShark = true;
    for (int i = 0; i < 600; ++i) {
        app->frame();
        if (auto* shark = attacker(*app); shark && shark->currentStatus == SharkStatus::Attacking) {
            break;
        }
    }
    return app;
}

bool fighting(GameApp& app) {
    const auto* shark = attacker(app);
    const auto* crew = raft::game::HumanController::instance(app.engine());
    return shark != nullptr && shark->currentStatus == SharkStatus::Attacking && crew != nullptr &&
           crew->currentStatus == raft::game::HumanStatus::Attack;
}

// Keeps the bite going: its length, and the shark's lifetime, are wound back before they
// run out.
void holdTheBite(GameApp& app) {
    const float bite = raft::tuning::of(app.engine()).number("sharkAttack.biteDuration");
    if (auto* shark = attacker(app); shark != nullptr && shark->attackDT > bite - 3.0f) {
        shark->attackDT = 2.0f;
        shark->autoDestroyDT = 60.0f;
    }
}

// Frames per second are the items per second; `make bench` pins the process to one core.
void BM_SharkFightFrame(benchmark::State& state) {
    TempDir dir{"raft-shark-bench"};
    auto app = startFight(dir);
    for (int i = 0; i < 600; ++i) {  // ten seconds in, so the sea is as full as it gets
        app->frame();
        holdTheBite(*app);
    }
    if (!fighting(*app)) {
        state.SkipWithError("the fight at the last raft did not start");
        return;
    }
    for (auto _ : state) {
        app->frame();
        holdTheBite(*app);
    }
    if (!fighting(*app)) {
        state.SkipWithError("the fight stopped");
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["objects"] = static_cast<double>(liveObjects(app->engine()));
    state.SetLabel("frames/s = items_per_second");
}
BENCHMARK(BM_SharkFightFrame)->MinTime(2.0);

// The same moment drawn at 540 x 960; the median of five runs is the figure.
void BM_RenderSharkFight(benchmark::State& state) {
    TempDir dir{"raft-shark-bench"};
    auto app = startFight(dir);
    app->frames(300);
    timeDrawnFrames(state, *app, "RAFT_SHARK_BENCH_PNG", [&] { holdTheBite(*app); });
}
BENCHMARK(BM_RenderSharkFight)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// What the sharks add on top of the sea's own bound (seaObjectBound): a passing
// shark lives 30 s and one comes at most every 20 s tick, so two swim at once; one attacker
// at a time, with at most two damage numbers up (each lives 0.9 s, hits come at least 0.6 s
// apart); one emote bubble per crew member that can show one.
std::size_t sharkBound(GameApp& app, std::size_t bubbleObjects) {
    const auto* spawner = SharkSpawnController::instance(app.engine());
    const std::size_t passing = objectsOf(app, spawner->NPC_sharkTemplate);
    std::size_t number = 0;
    const std::size_t attacking =
        objectsOf(app, spawner->Attack_sharkTemplate, [&](SceneObject& shark) {
            number = objectsOf(app, shark.getBehaviour<Shark_Attack>()->sharkDamageDisplayTemplate);
        });
    const float passingLifetime = raft::tuning::Tuning::defaults().number("sharks.passingLifetime");
    const auto passingAtOnce =
        static_cast<std::size_t>(std::ceil(passingLifetime / spawner->spawnInterval));
    std::size_t emotes = 0;
    app.engine().activeScene()->forEachObject([&](SceneObject& o) {
        emotes += o.getBehaviour<raft::fx::EmotePopup>() != nullptr ? 1 : 0;
    });
    return passingAtOnce * passing + attacking + 2 * number + emotes * bubbleObjects;
}

// Ten hours (2,160,000 frames at 60 a second) of play on the last raft with a spear and
// nobody catching or repairing: attacks come on their schedule, sharks die and the next
// come stronger. It fails if the live objects ever pass the bound.
void BM_SharksTenHoursLiveObjects(benchmark::State& state) {
    constexpr std::size_t bubbleObjects = 2;  // the bubble with its canvas, and its picture
    for (auto _ : state) {
        TempDir dir{"raft-shark-bench"};
        auto app = startMainScene(dir);
        app->frames(2);
        DataController::boatLevel = topLevel;
        DataController::weaponLevel = 2;
        followTheSave(*app);
        app->frames(2);
        auto& engine = app->engine();
        const std::size_t atStart = liveObjects(engine);
        const std::size_t bound = atStart + seaObjectBound(topLevel) +
                                  sharkBound(*app, bubbleObjects) + islandBound(*app);
        const int attacksBefore = DataController::sharkAttackCount;
        const int levelBefore = DataController::sharkLevel;
        std::size_t peak = 0;
        // Resident memory after the first and the last hour: it must not grow with play.
        std::size_t firstHourKb = 0;
        // Counted ten times a second: nothing the game makes lives shorter than 0.9 s.
        for (int frame = 0; frame < 2160000; ++frame) {
            app->frame();
            if (frame % 6 == 0) {
                peak = std::max(peak, liveObjects(engine));
            }
            if (frame == 216000) {
                firstHourKb = residentKb();
            }
        }
        state.counters["rssFirstHourMB"] = static_cast<double>(firstHourKb) / 1024.0;
        state.counters["rssLastHourMB"] = static_cast<double>(residentKb()) / 1024.0;
        Targets{state}.atMost("peak live objects", static_cast<double>(peak),
                              "what the spawn rules allow", static_cast<double>(bound), 1.0);
        state.counters["bound"] = static_cast<double>(bound);
        state.counters["atStart"] = static_cast<double>(atStart);
        state.counters["peak"] = static_cast<double>(peak);
        state.counters["attacks"] = DataController::sharkAttackCount - attacksBefore;
        state.counters["sharksKilled"] = DataController::sharkLevel - levelBefore;
    }
}
BENCHMARK(BM_SharksTenHoursLiveObjects)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
