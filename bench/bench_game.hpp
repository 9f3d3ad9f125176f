#pragma once

#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <spdlog/spdlog.h>

#include "app/game_app.hpp"
#include "app/output_file.hpp"
#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "game/state/data_controller.hpp"
#include "game/voyage/island_controller.hpp"
#include "game_start.hpp"
#include "render/offscreen.hpp"
#include "scenes/scenes.hpp"
#include "scenes/sprite_art.hpp"
#include "temp_dir.hpp"

// The process's resident memory now, in kB (0 where /proc does not say).
inline std::size_t residentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return static_cast<std::size_t>(std::strtoull(line.c_str() + 6, nullptr, 10));
        }
    }
    return 0;
}

inline std::size_t objectsUnder(const raft::engine::SceneObject& object) {
    std::size_t count = 1;
    for (const auto& child : object.children()) {
        count += objectsUnder(*child);
    }
    return count;
}

// How many objects one copy of a template makes, built aside (inactive) and thrown away.
// `inspect` may look at the copy first.
inline std::size_t objectsOf(raft::app::GameApp& app, const raft::engine::SceneTemplate& made,
                             const std::function<void(raft::engine::SceneObject&)>& inspect = {}) {
    auto& scene = *app.engine().activeScene();
    auto& aside = scene.createObject("Counting");
    aside.setActive(false);
    raft::engine::SceneObject& copy = scene.instantiate(made, &aside);
    const std::size_t count = objectsUnder(copy);
    if (inspect) {
        inspect(copy);
    }
    aside.destroy();
    app.frame();
    return count;
}

// What the voyage adds to a long run whose player sets sail at once: one island at a time
// (the last one is gone, 11 s after leaving, long before the next is called up), its chest
// unopened.
inline std::size_t islandBound(raft::app::GameApp& app) {
    const auto* islands = raft::game::IslandController::instance(app.engine());
    return islands != nullptr ? objectsOf(app, islands->islandTemplate) : 0;
}

// For a look at what a drawing benchmark measured: with the environment variable set, its
// last frame is written there as a PNG.
inline void writeFrameIfAsked(const raft::render::Offscreen& offscreen, const char* variable) {
    if (const char* png = std::getenv(variable)) {
        std::string error;
        if (const auto bytes = offscreen.encodePng(error)) {
            raft::app::writeOutputFile(png, *bytes);
        }
    }
}

// What the sea can hold alive at once, from the main scene's editor values, on top of what
// the scene starts with. A material lives 19 s (38 units of play area at 2 a second) and is
// 12 objects (root, three looks, eight shapes); a bag is 5. Singles come every 3 s less
// 0.2 s a level. A group (a line of 5 + 5 a level, or a bag) replaces one single every 22 s
// or more and drifts 1.5 times faster; a line's last members start up to 1.3 / 3 units each
// further upstream, so at most two groups overlap. Rocks (11 objects: root, three looks,
// seven shapes) come every 11 s and live 19.5 s.
inline std::size_t seaObjectBound(int level) {
    const float interval = 3.0f - 0.2f * static_cast<float>(level);
    const auto singles = static_cast<std::size_t>(std::ceil(19.0f / interval)) + 1;
    const auto line = static_cast<std::size_t>(5 * level + 5);
    const float lineLife = (38.0f + static_cast<float>(line - 1) / 3.0f * 1.3f) / 3.0f;
    const std::size_t groups = lineLife > 22.0f ? 2 : 1;
    return 12 * (singles + groups * line) + 11 * 2;
}

// Times a frame of play and its drawing at 540 x 960 by the software renderer, after
// `afterFrame` has had its say; with the environment variable `pngVariable` set, the last
// frame is written there, for a look at what was measured.
template <class AfterFrame>
void timeDrawnFrames(benchmark::State& state, raft::app::GameApp& app, const char* pngVariable,
                     AfterFrame afterFrame) {
    raft::render::Offscreen offscreen{raft::engine::designResolution, raft::scenes::spriteArt()};
    offscreen.draw(app.engine());  // the atlas, fonts and text are made on the first frame
    for (auto _ : state) {
        app.frame();
        afterFrame();
        offscreen.draw(app.engine());
        benchmark::DoNotOptimize(offscreen.surface()->pixels);
    }
    writeFrameIfAsked(offscreen, pngVariable);
}
