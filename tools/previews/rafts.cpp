/*
 * Builds each raft level in an engine of its own, so nothing carries over between pictures, then
 * picks the looks, runs one frame and saves it.
 */
#include "preview_kit.hpp"

#include <string>

#include "engine/engine.hpp"
#include "scenes/raft_models.hpp"

namespace raft::previews {

// Every level through the game's camera, level_<n>.png, each variant group showing one of
// its looks.
void drawRafts(Folder& folder) {
    for (int level = 0; level < scenes::raftLevelCount; ++level) {
        engine::Engine engine{1};
        scenes::RaftModel model;
        engine.registerScene("T", [&](engine::Scene& scene) {
            addCameraAndSea(scene);
            model = scenes::buildRaftModel(scene.createObject("Rafts"), level);
        });
        engine.loadScene("T");
        for (const auto& group : model.variants) {
            for (std::size_t i = 0; i < group.size(); ++i) {
                // The level number picks the look, wrapping round: level 4 in a group of three
                // shows index 1. An empty group skips this loop, so the remainder never divides by
                // zero.
                group[i]->setActive(i == static_cast<std::size_t>(level) % group.size());
            }
        }
        engine.tick(frame);
        render::Offscreen offscreen{engine::designResolution, scenes::spriteArt()};
        offscreen.draw(engine);
        folder.write(offscreen, "level_" + std::to_string(level) + ".png");
    }
}

}  // namespace raft::previews
