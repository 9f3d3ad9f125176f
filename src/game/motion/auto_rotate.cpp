/*
 * Turns by frame time, so 90 degrees per second completes a circle in four seconds.
 */
#include "game/motion/auto_rotate.hpp"

#include "engine/transform.hpp"

namespace raft::game {

void AutoRotate::onFrame(float deltaTime) {
    transform().rotate(rotateSpeed * deltaTime);
}

}  // namespace raft::game
