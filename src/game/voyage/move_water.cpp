#include "game/voyage/move_water.hpp"

#include "engine/scene_object.hpp"

namespace raft::game {

void MoveWater::onCreated() {
    lastZ = transform().position().z;
}

void MoveWater::onFrame(float /*deltaTime*/) {
    if (water == nullptr) {
        return;
    }
    const float z = transform().position().z;
    // One step at a time, however far the carrier jumped: the surface only has to stay under it.
    if (z - lastZ > increaseFactor) {
        auto& surface = water->transform();
        surface.setLocalPosition(surface.localPosition() +
                                 surface.localRotation() * glm::vec3(0.0f, 0.0f, increaseFactor));
        lastZ = z;
    }
}

}  // namespace raft::game
