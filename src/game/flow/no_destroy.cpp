/*
 * Asks the engine at start to keep this object across scene changes.
 */
#include "game/flow/no_destroy.hpp"

#include "engine/engine.hpp"

namespace raft::game {

void NoDestroy::onStart() {
    engine().keepAcrossScenes(sceneObject());
}

}  // namespace raft::game
