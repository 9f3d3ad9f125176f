#include "game/voyage/camera_controller.hpp"

#include "engine/camera.hpp"
#include "engine/scene_object.hpp"
#include "game/state/data_controller.hpp"

namespace raft::game {

void CameraController::onFrame(float deltaTime) {
    if (currentStatus == CameraStatus::Idle || mainCamera == nullptr) {
        return;
    }
    const bool toIsland = currentStatus == CameraStatus::MovingToIslandCamera;
    engine::SceneObject* target = toIsland
                                      ? islandCameraPositions[DataController::boatLevel > 1 ? 1 : 0]
                                      : normalCameraPosition;
    auto& pose = mainCamera->transform();
    if (target != nullptr) {
        const auto& goal = target->transform();
        pose.setPosition(
            engine::moveTowards(pose.position(), goal.position(), cameraMoveSpeed * deltaTime));
        pose.setRotation(
            engine::rotateTowards(pose.rotation(), goal.rotation(), cameraRotateSpeed * deltaTime));
    }

    // Looked up once: after the first island the controller drives the camera every frame.
    if (lens_ == nullptr || lensOf_ != mainCamera) {
        lens_ = mainCamera->getBehaviour<engine::Camera>();
        lensOf_ = mainCamera;
    }
    engine::Camera* camera = lens_;
    if (camera == nullptr) {
        return;
    }
    float& size = camera->orthographicSize;
    const float zoom = sizeChangeSpeed * deltaTime;
    if (toIsland) {
        if (size < islandSize) {
            size += zoom;
            if (size >= islandSize) {
                size = islandSize;
            }
        }
    } else if (size > normalSize) {
        size -= zoom;
        if (size <= normalSize) {
            size = normalSize;
        }
    }
}

}  // namespace raft::game
