#pragma once

// The game as the benchmarks start it, and the moments they measure, without Google
// Benchmark, so the step program (frame_step.cpp) can set up the same moment natively and
// in the browser.

#include <cstddef>
#include <memory>
#include <utility>

#include <spdlog/spdlog.h>
#include <glm/glm.hpp>

#include "app/game_app.hpp"
#include "device/device.hpp"
#include "engine/camera.hpp"
#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "game/flow/follow_save.hpp"
#include "game/raft/all_level_raft_controller.hpp"
#include "game/services/rating_controller.hpp"
#include "game/sharks/shark_spawn_controller.hpp"
#include "game/state/data_controller.hpp"
#include "game/voyage/travel_controller.hpp"
#include "game/voyage/ui_controller_island.hpp"
#include "scenes/raft_models.hpp"
#include "scenes/scenes.hpp"
#include "temp_dir.hpp"

// What the benchmark's player does when the raft parks at an island.
enum class AtIslands {
    SetSail,  // sets sail in the same frame, so materials and sharks keep coming
    Stay,     // leaves it to the benchmark
};

// The game as the benchmarks run it: through the loading scene into the main one, on a
// real save in a scratch directory, logging only what goes wrong.
// Kits left out are recording ones.
inline std::unique_ptr<raft::app::GameApp> startMainScene(const TempDir& dir,
                                                          AtIslands atIslands = AtIslands::SetSail,
                                                          raft::kits::KitSet kits = {}) {
    spdlog::set_level(spdlog::level::warn);
    auto app = std::make_unique<raft::app::GameApp>(raft::device::SaveStore::open(dir.path()),
                                                    *raft::device::Culture::named("en-US"), 1,
                                                    std::move(kits));
    if (atIslands == AtIslands::SetSail) {
        raft::app::GameApp::FrameHooks hooks;
        // Quiet lookups: the loading scene, which runs first, has neither.
        hooks.after = [](raft::engine::Engine& engine) {
            const auto* voyage = raft::game::TravelController::find(engine);
            auto* panel = raft::game::UIController_Island::find(engine);
            if (voyage != nullptr && panel != nullptr &&
                voyage->currentTravelStatus == raft::game::TravelStatus::Parked) {
                panel->LeaveIslandButtonOnClick();
            }
        };
        app->setFrameHooks(std::move(hooks));
    }
    for (int i = 0; i < 120 && app->engine().activeScene()->name() != raft::scenes::mainSceneName;
         ++i) {
        app->frame();
    }
    // The benchmarks' player has answered the rating prompt, so it never opens over what
    // they measure. Written into this app's save, whichever app was made last.
    const raft::device::CurrentDevice ownSave(app->device());
    raft::game::DataController::reviewRequested = true;
    if (auto* rating = raft::game::RatingController::instance(app->engine())) {
        rating->reviewRquestedCache = true;
    }
    return app;
}

inline bool inMainScene(raft::app::GameApp& app) {
    return app.engine().activeScene()->name() == raft::scenes::mainSceneName;
}

// After a benchmark has written levels or health into the save: the upgrade panel and the
// rafts' damage follow them, as they do after a script's `set`.
inline void followTheSave(raft::app::GameApp& app) {
    raft::game::followSave(app.engine());
}

// Where the benchmarks hold a finger: in front of the raft (upstream, +z) in the right-hand
// lanes, or mirrored in the left-hand ones.
inline constexpr glm::vec3 rightLanesSpot{4.3f, 0.0f, 5.0f};
inline constexpr glm::vec3 leftLanesSpot{-rightLanesSpot.x, rightLanesSpot.y, rightLanesSpot.z};

// A finger pressed and held on the sea at a world point, where the materials' lanes pass.
inline void holdFingerAt(raft::app::GameApp& app, const glm::vec3& world) {
    auto& engine = app.engine();
    if (auto* camera = engine.mainCamera()) {
        engine.input().press(glm::vec2(camera->worldToScreenPoint(world)));
    }
}

// Every scene object that exists, active or not, in both scenes.
inline std::size_t liveObjects(raft::engine::Engine& engine) {
    std::size_t count = 0;
    auto add = [&](raft::engine::SceneObject&) { ++count; };
    engine.persistentScene().forEachObject(add);
    engine.activeScene()->forEachObject(add);
    return count;
}

// Into the main scene on a real save, at the last raft with every part at 40 (red bars
// and flames), under attack, a finger held where the right-hand lanes pass.
inline std::unique_ptr<raft::app::GameApp> startAttack(const TempDir& dir) {
    auto app = startMainScene(dir);
    app->frames(2);
    // At sea for good: leaving an island resumes the shark spawner paused below, and the
    // first attack after the first island comes at once; its bite's end would stop this
    // endless one five minutes in (the voyage has a benchmark of its own).
    raft::game::TravelController::instance(app->engine())->enabled = false;
    raft::game::DataController::boatLevel = raft::scenes::raftLevelCount - 1;
    for (int part = 0; part < raft::game::RaftItem::itemTypeCount; ++part) {
        raft::game::DataController::SetRaftItemHealth(part, 40);
    }
    followTheSave(*app);
    if (auto* rafts = raft::game::AllLevelRaftController::instance(app->engine())) {
        rafts->AttackStarted();
    }
    // The raft alone: no shark comes to end the bite (sharks_bench.cpp has them).
    if (auto* sharks = raft::game::SharkSpawnController::instance(app->engine())) {
        sharks->isPaused = true;
    }
    holdFingerAt(*app, rightLanesSpot);
    return app;
}

inline bool attacking(raft::app::GameApp& app) {
    const auto* rafts = raft::game::AllLevelRaftController::instance(app.engine());
    return rafts != nullptr && rafts->attackStarted && rafts->raftItemsHealth.size() == 7;
}
