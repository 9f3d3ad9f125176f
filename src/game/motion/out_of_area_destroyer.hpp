#pragma once

#include <glm/glm.hpp>

#include "engine/behaviour.hpp"

namespace raft::game {

// Removes its object once it has drifted out of the play area, a box in world space set
// a little wider than the camera's view. Floating materials and rocks that nobody catches
// would otherwise drift on for ever and pile up; with it, what lives at once is bounded by
// how much spawns in the time one object needs to cross the area.
class OutOfAreaDestroyer : public engine::Behaviour {
  public:
    glm::vec3 areaMin{0.0f};  // world corners of the area
    glm::vec3 areaMax{0.0f};

    void onFrame(float deltaTime) override;
};

}  // namespace raft::game
