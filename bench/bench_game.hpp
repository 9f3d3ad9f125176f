#pragma once

#include <cstddef>
#include <memory>

#include <spdlog/spdlog.h>

#include "app/game_app.hpp"
#include "scenes/scenes.hpp"
#include "temp_dir.hpp"

// The game as the benchmarks run it: through the loading scene into the main one, on a
// real save in a scratch directory, logging only what goes wrong.
inline std::unique_ptr<raft::app::GameApp> startMainScene(const TempDir& dir) {
    spdlog::set_level(spdlog::level::warn);
    auto app = std::make_unique<raft::app::GameApp>(raft::device::SaveStore::open(dir.path()),
                                                    *raft::device::Culture::named("en-US"), 1);
    for (int i = 0; i < 120 && app->engine().activeScene()->name() != raft::scenes::mainSceneName;
         ++i) {
        app->frame();
    }
    return app;
}

inline bool inMainScene(raft::app::GameApp& app) {
    return app.engine().activeScene()->name() == raft::scenes::mainSceneName;
}

// Every scene object that exists, active or not, in both scenes.
inline std::size_t liveObjects(raft::engine::Engine& engine) {
    std::size_t count = 0;
    auto add = [&](raft::engine::SceneObject&) { ++count; };
    engine.persistentScene().forEachObject(add);
    engine.activeScene()->forEachObject(add);
    return count;
}
