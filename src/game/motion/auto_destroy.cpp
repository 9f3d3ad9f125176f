/*
 * Counts destroyAfter down by frame time; a value of 0 removes the object on its first frame.
 */
#include "game/motion/auto_destroy.hpp"

#include "engine/scene_object.hpp"

namespace raft::game {

void AutoDestroy::onFrame(float deltaTime) {
    destroyAfter -= deltaTime;
    if (destroyAfter <= 0.0f) {
        sceneObject().destroy();
    }
}

}  // namespace raft::game
