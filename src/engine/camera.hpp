#pragma once

#include <glm/glm.hpp>

#include "engine/behaviour.hpp"
#include "engine/physics.hpp"

namespace raft::engine {

// The tag of the camera the game is seen through (Engine::mainCamera).
inline constexpr const char* mainCameraTag = "MainCamera";

// An orthographic camera. It looks along its object's forward (+z) with its up (+y);
// orthographicSize is half the height of the view in world units, and the width follows
// the screen's aspect.
class Camera : public Behaviour {
  public:
    float orthographicSize = 5.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;

    float aspect() const;
    // (0, 0) is the lower left of the view and (1, 1) the upper right; z is the distance
    // in front of the camera.
    glm::vec3 worldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 viewportToWorldPoint(const glm::vec3& viewport) const;
    // Screen pixels, origin at the lower left, as the engine's screen size gives them.
    glm::vec3 worldToScreenPoint(const glm::vec3& world) const;
    Ray viewportPointToRay(const glm::vec2& viewport) const;
    Ray screenPointToRay(const glm::vec2& screen) const;
};

}  // namespace raft::engine
