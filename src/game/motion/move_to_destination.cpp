/*
 * Spends the wait first, then steps towards the destination. The frame that takes delayStart below
 * 0 still returns, so movement begins a frame later.
 */
#include "game/motion/move_to_destination.hpp"

#include "engine/transform.hpp"

namespace raft::game {

void MoveToDestination::onFrame(float deltaTime) {
    if (delayStart >= 0.0f) {
        delayStart -= deltaTime;
        return;
    }
    transform().setLocalPosition(engine::moveTowards(transform().localPosition(),
                                                     destinationLocalPosition, speed * deltaTime));
}

}  // namespace raft::game
