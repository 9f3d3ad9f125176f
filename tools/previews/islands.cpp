/*
 * Draws every island look with its chest closed and opened, each from three camera views. Each
 * picture builds its scene anew, so hiding a look or swapping the chest never has to be undone.
 * The changes are made after loading and a first tick, and more ticks follow before the drawing.
 */
#include "preview_kit.hpp"

#include <string>

#include "engine/engine.hpp"
#include "scenes/island_models.hpp"
#include "scenes/raft_models.hpp"

namespace raft::previews {

// Each look with its chest, and again with the chest opened, beside a raft through the
// game's camera zoomed out as it is at an island (island_<look>.png, island_<look>_open.png),
// close up on the island (..._zoom.png) and on the chest (..._chest.png).
void drawIslands(Folder& folder) {
    constexpr glm::vec3 islandAt{-9.5f, 0.0f, 1.5f};
    struct View {
        const char* suffix;
        glm::vec3 target;
        float size;
    };
    // The wide view aims about midway between the island at x = -9.5 and the raft. The chest's
    // spot is an offset from the island's origin, so it is added to islandAt.
    const View views[] = {{"", {-5.0f, 0.0f, 1.0f}, 16.0f},
                          {"_zoom", islandAt, 5.5f},
                          {"_chest", islandAt + scenes::islandChestSpot, 1.4f}};
    for (int look = 0; look < scenes::islandLookCount; ++look) {
        for (const bool open : {false, true}) {
            for (const View& view : views) {
                engine::Engine engine{1};
                engine::SceneObject* island = nullptr;
                engine.registerScene("T", [&](engine::Scene& scene) {
                    addCameraAndSea(scene, view.target, view.size);
                    scenes::buildRaftModel(scene.createObject("Rafts"), 3);
                    island = &scene.createObject("Island");
                    island->transform().setLocalPosition(islandAt);
                    scenes::buildIsland(*island);
                });
                engine.loadScene("T");
                engine.tick(frame);
                for (int i = 0; i < scenes::islandLookCount; ++i) {
                    // Relies on buildIsland naming its looks Look_0, Look_1 and so on; exactly one
                    // stays active.
                    island->findChild("Look_" + std::to_string(i))->setActive(i == look);
                }
                if (open) {
                    auto* chest = island->findChild("Chest");
                    // Hidden rather than removed, so its position can still be read. Both chests
                    // are children of the island, so the local position carries over unchanged.
                    chest->setActive(false);
                    auto& opened = island->createChild("OpenedChest");
                    opened.transform().setLocalPosition(chest->transform().localPosition());
                    scenes::buildOpenedChest(opened);
                }
                for (int i = 0; i < 40; ++i) {
                    engine.tick(frame);
                }
                render::Offscreen offscreen{engine::designResolution, scenes::spriteArt()};
                offscreen.draw(engine);
                folder.write(offscreen, "island_" + std::to_string(look) + (open ? "_open" : "") +
                                            view.suffix + ".png");
            }
        }
    }
}

}  // namespace raft::previews
