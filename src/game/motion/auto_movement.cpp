/*
 * Steps the local position by speed times frame time, so pace is independent of frame rate.
 */
#include "game/motion/auto_movement.hpp"

#include "engine/transform.hpp"

namespace raft::game {

void AutoMovement::onFrame(float deltaTime) {
    transform().setLocalPosition(transform().localPosition() + speed * deltaTime);
}

}  // namespace raft::game
