/*
 * Tests the world position axis by axis: being outside on one axis is enough, while the border
 * itself counts as inside.
 */
#include "game/motion/out_of_area_destroyer.hpp"

#include "engine/scene_object.hpp"

namespace raft::game {

void OutOfAreaDestroyer::onFrame(float /*deltaTime*/) {
    const glm::vec3 p = transform().position();
    if (glm::any(glm::lessThan(p, areaMin)) || glm::any(glm::greaterThan(p, areaMax))) {
        sceneObject().destroy();
    }
}

}  // namespace raft::game
