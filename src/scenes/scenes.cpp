/*
 * Hands the engine each scene's name paired with the function that builds its contents.
 */
#include "scenes/scenes.hpp"

#include "engine/engine.hpp"

namespace raft::scenes {

void registerAll(engine::Engine& engine) {
    engine.registerScene(loadingSceneName, buildLoadingScene);
    engine.registerScene(mainSceneName, buildMainScene);
}

}  // namespace raft::scenes
