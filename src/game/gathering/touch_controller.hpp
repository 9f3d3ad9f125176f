#pragma once

#include <glm/glm.hpp>

#include "engine/behaviour.hpp"

namespace raft::engine {
class Camera;
class SceneObject;
}  // namespace raft::engine

namespace raft::game {

// While the pointer is down, the touch volume sits on the sea floor under it; it exists
// only while the pointer is held. A touch that misses the sea floor leaves the volume
// where it last was.
class TouchController : public engine::Behaviour {
  public:
    engine::Camera* cam = nullptr;        // the camera touches are cast through
    engine::SceneObject* cube = nullptr;  // the touch volume, carrying the TouchSphere
    glm::vec3 touchedPoint{0.0f};         // the last sea-floor point under the pointer

    void onFrame(float deltaTime) override;
};

}  // namespace raft::game
