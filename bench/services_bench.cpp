// The whole game headless at the last raft with every system running at once: materials
// drifting and a finger sweeping them, the crew fighting an attacker with a bow, the voyage
// sailing from island to island, the services (the sponsor-break kit, the analytics file,
// notifications, the rating check) as a real run has them.

#include <benchmark/benchmark.h>

#include "bench_game.hpp"
#include "targets.hpp"

#include <time.h>

#include <cstdint>
#include <memory>

#include "app/game_app.hpp"
#include "device/device.hpp"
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

// One of the two games BM_WholeGameFirstAndLastRaft runs side by side: the whole game as
// above, at the given raft and catch net, with the bow.
struct SideGame {
    TempDir dir;
    std::unique_ptr<GameApp> app;
    double seconds = 0.0;  // this thread's processor time spent in its frames
    std::int64_t frames = 0;
    std::int64_t attackFrames = 0;

    int boatLevel;

    SideGame(const char* name, int boat, int catchLevel) : dir(name), boatLevel(boat) {
        app = startMainScene(dir, AtIslands::SetSail, runKits(dir));
        app->frames(2);
        {
            // Between frames the save answering is the newest app's: this one's is named.
            const raft::device::CurrentDevice ownSave(app->device());
            DataController::boatLevel = boat;
            DataController::catchLevel = catchLevel;
            DataController::weaponLevel = 3;
            followTheSave(*app);
        }
        holdFingerAt(*app, leftLanesSpot);
    }

    void play(int count, bool timed) {
        const double start = threadSeconds();
        for (int i = 0; i < count; ++i) {
            app->frame();
            // An attack whenever none is under way, so one almost always is.
            if (attacker(*app) == nullptr) {
                raft::game::SharkSpawnController::instance(app->engine())->debugSpawnAttackShark =
                    true;
            } else if (timed) {
                ++attackFrames;
            }
        }
        if (timed) {
            seconds += threadSeconds() - start;
            frames += count;
        }
    }

    // What this game's own save holds now.
    std::int32_t saved(const raft::game::StoredValue<std::int32_t>& value) const {
        const raft::device::CurrentDevice ownSave(app->device());
        return value.get();
    }

    double fps() const { return seconds > 0.0 ? static_cast<double>(frames) / seconds : 0.0; }
    double attackShare() const {
        return frames > 0 ? static_cast<double>(attackFrames) / static_cast<double>(frames) : 0.0;
    }

    // Processor time, as Google Benchmark's own items per second count it, so a busy
    // machine's other work on the same core is not charged to the game.
    static double threadSeconds() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }
};

// The whole game at the first raft (a new game's raft and net) and at the last (the
// biggest net, level 20), in one process, in turns of 3,000 frames (50 s of play) each, so
// what slows the machine meanwhile slows both. Each game's own save and engine: the game's
// state is per device, and an app's frames run on its own. 25 minutes of play each, which
// takes the last raft past several islands. The last raft is to keep a third of the first
// raft's speed and 100,000 frames a second.
void BM_WholeGameFirstAndLastRaft(benchmark::State& state) {
    constexpr int turnFrames = 3000;
    constexpr int turns = 30;
    for (auto _ : state) {
        SideGame first{"raft-first-raft-bench", 0, 0};
        SideGame last{"raft-last-raft-bench", topLevel, 20};
        // Half a minute in, so each sea is as full as it gets.
        first.play(1800, false);
        last.play(1800, false);
        for (int turn = 0; turn < turns; ++turn) {
            // Who goes first alternates, so neither always follows the other's frames.
            SideGame& one = turn % 2 == 0 ? first : last;
            SideGame& other = turn % 2 == 0 ? last : first;
            one.play(turnFrames, true);
            other.play(turnFrames, true);
        }
        Targets targets{state};
        const std::int32_t islands = last.saved(DataController::islandArrivalCount);
        targets.require(inMainScene(*first.app) && inMainScene(*last.app),
                        "a game left the main scene");
        // Each game played in its own save, at its own raft, and the last one's voyage went on.
        targets.require(first.saved(DataController::boatLevel) == first.boatLevel &&
                            last.saved(DataController::boatLevel) == last.boatLevel,
                        "a game's raft level was written into the other's save");
        targets.require(islands > 0, "the last raft reached no island");
        targets.atLeast("last raft", last.fps(), "the first raft's speed", first.fps(), 1.0 / 3.0);
        targets.atLeast("last raft", last.fps(), "100,000 frames a second", 100000.0, 1.0);
        state.counters["fpsFirst"] = first.fps();
        state.counters["fpsLast"] = last.fps();
        state.counters["lastPerFirst"] = first.fps() > 0.0 ? last.fps() / first.fps() : 0.0;
        state.counters["attackShareFirst"] = first.attackShare();
        state.counters["attackShareLast"] = last.attackShare();
        state.counters["islandsLast"] = islands;
        state.counters["objectsFirst"] = static_cast<double>(liveObjects(first.app->engine()));
        state.counters["objectsLast"] = static_cast<double>(liveObjects(last.app->engine()));
    }
}
BENCHMARK(BM_WholeGameFirstAndLastRaft)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
