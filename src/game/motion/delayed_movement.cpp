#include "game/motion/delayed_movement.hpp"

#include "engine/scene_object.hpp"

namespace raft::game {

void DelayedMovement::onFrame(float deltaTime) {
    // The frame that uses up the delay still stands: the move starts on the next one.
    if (delay > 0.0f) {
        delay -= deltaTime;
        return;
    }
    // Every frame, so a parent changed by a controller after the start is followed too;
    // it costs nothing once the object is under it.
    sceneObject().setParent(newParent, true);
    switch (movementType) {
        case MovementType::GlobalPosition:
            transform().setPosition(transform().position() + movementSpeed * deltaTime);
            break;
        case MovementType::LocalPosition:
            transform().setLocalPosition(transform().localPosition() + movementSpeed * deltaTime);
            break;
    }
    // Any other value (a bad editor value) stands still.
}

}  // namespace raft::game
