/*
 * Moves and turns the character toward its destination by a time-scaled step each frame, while a
 * separate distance test lets the caller decide when to stop it.
 */
#include "game/crew/character_movement_no_nav_mesh.hpp"

#include <glm/glm.hpp>

#include "engine/scene_object.hpp"
#include "engine/transform.hpp"

namespace raft::game {

void CharacterMovementNoNavMesh::onFrame(float deltaTime) {
    if (isStopped || currentDestination == nullptr) {
        return;
    }
    engine::Transform& self = transform();
    const engine::Transform& target = currentDestination->transform();
    self.setPosition(
        engine::moveTowards(self.position(), target.position(), deltaTime * movementSpeed));
    self.setRotation(
        engine::rotateTowards(self.rotation(), target.rotation(), deltaTime * rotateSpeed));
}

bool CharacterMovementNoNavMesh::isWithinStoppingDistance() {
    if (currentDestination == nullptr) {
        return true;
    }
    currentDistance =
        glm::distance(transform().position(), currentDestination->transform().position());
    // The comparison includes equality because stoppingDistance defaults to 0, where only a
    // distance of exactly 0 counts as arrival. Height counts in the distance too.
    return currentDistance <= stoppingDistance;
}

}  // namespace raft::game
