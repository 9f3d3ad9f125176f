/*
 * Steps the local position by forward times speed times the frame's seconds, independent of frame
 * rate.
 */
#include "game/motion/move_forward.hpp"

#include "engine/transform.hpp"

namespace raft::game {

void MoveForward::onFrame(float deltaTime) {
    transform().setLocalPosition(transform().localPosition() +
                                 transform().forward() * deltaTime * speed);
}

}  // namespace raft::game
