#pragma once

#include <array>
#include <cstdint>

#include "engine/single_instance.hpp"

namespace raft::engine {
class Camera;
class SceneObject;
}  // namespace raft::engine

namespace raft::game {

// Moves the one camera between the view over the raft and the wider island view: each
// frame glides, turns and zooms toward the wanted view at fixed speeds, so the camera comes
// to rest exactly on it and then holds it.
class CameraController : public engine::SingleInstance<CameraController> {
  public:
    enum class CameraStatus : std::int32_t {
        Idle = 0,
        MovingToIslandCamera = 1,
        MovingToNormalCamera = 2
    };

    CameraStatus currentStatus = CameraStatus::Idle;
    engine::SceneObject* mainCamera = nullptr;
    engine::SceneObject* normalCameraPosition = nullptr;
    // Entry 0 while the raft is at level 0 or 1, entry 1 from level 2 on.
    std::array<engine::SceneObject*, 2> islandCameraPositions{};
    float cameraMoveSpeed = 0.0f;
    float cameraRotateSpeed = 0.0f;
    float normalSize = 0.0f;
    float islandSize = 0.0f;
    float sizeChangeSpeed = 0.0f;

    void MoveToIslandCamera() { currentStatus = CameraStatus::MovingToIslandCamera; }
    void MoveToNormalCamera() { currentStatus = CameraStatus::MovingToNormalCamera; }
    // Straight to the island view and held there: a game started at an island opens on it.
    void JumpToIslandCamera();

    void onFrame(float deltaTime) override;

  private:
    engine::SceneObject* islandCamera() const;
    engine::Camera* lens();

    engine::Camera* lens_ = nullptr;
    const engine::SceneObject* lensOf_ = nullptr;
};

}  // namespace raft::game
