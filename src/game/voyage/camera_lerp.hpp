#pragma once

#include "engine/single_instance.hpp"

namespace raft::engine {
class Engine;
class SceneObject;
}  // namespace raft::engine

namespace raft::game {

// A one-shot follow: after a start-up delay its object eases toward a target, covering a
// share of what is left each frame, and snaps onto it once close enough. The main scene's
// camera carries the one follow; until something gives it a target it leaves the camera be.
class CameraLerp : public engine::SingleInstance<CameraLerp> {
  public:
    engine::SceneObject* target = nullptr;
    float stoppingDistance = 0.0f;
    float moveSpeed = 0.0f;
    float rotateSpeed = 0.0f;
    float startupDelay = 0.0f;

    // The follow in that engine's awake scene, or nullptr.
    static CameraLerp* getInstance(const engine::Engine& engine);
    void setTarget(engine::SceneObject* newTarget) { target = newTarget; }

    void onFrame(float deltaTime) override;
};

}  // namespace raft::game
