/*
 * Adds up frame time and turns the object half around y at the interval, restarting from zero.
 */
#include "game/crew/raft_parrot.hpp"

#include "engine/transform.hpp"

namespace raft::game {

void Raft_Parrot::onFrame(float deltaTime) {
    DT += deltaTime;
    if (DT >= turnInterval) {
        DT = 0.0f;
        transform().rotate({0.0f, 180.0f, 0.0f});
    }
}

}  // namespace raft::game
