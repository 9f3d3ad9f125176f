/*
 * Puts the camera on the wanted view, in one jump or by a glide spread over frames. The status
 * picks the target in onFrame, which moves position, rotation and zoom separately, so each may
 * finish in a different frame. Arrival does not reset the status, so the pose is still written
 * every frame afterwards.
 */
#include "game/voyage/camera_controller.hpp"

#include "engine/camera.hpp"
#include "engine/scene_object.hpp"
#include "game/state/data_controller.hpp"

namespace raft::game {

engine::SceneObject* CameraController::islandCamera() const {
    return islandCameraPositions[DataController::boatLevel > 1 ? 1 : 0];
}

// The cached lens belongs to lensOf_, so a replaced mainCamera forces a new lookup, and a failed
// lookup is tried again on the next call. mainCamera must not be null here.
engine::Camera* CameraController::lens() {
    // Looked up once: after the first island the controller drives the camera every frame.
    if (lens_ == nullptr || lensOf_ != mainCamera) {
        lens_ = mainCamera->getBehaviour<engine::Camera>();
        lensOf_ = mainCamera;
    }
    return lens_;
}

void CameraController::JumpToIslandCamera() {
    // Set before the null check, so a camera assigned later still glides to the island view.
    MoveToIslandCamera();
    if (mainCamera == nullptr) {
        return;
    }
    if (const engine::SceneObject* target = islandCamera()) {
        mainCamera->transform().setPosition(target->transform().position());
        mainCamera->transform().setRotation(target->transform().rotation());
    }
    if (engine::Camera* camera = lens();
        camera != nullptr && camera->orthographicSize < islandSize) {
        camera->orthographicSize = islandSize;
    }
}

void CameraController::onFrame(float deltaTime) {
    if (currentStatus == CameraStatus::Idle || mainCamera == nullptr) {
        return;
    }
    const bool toIsland = currentStatus == CameraStatus::MovingToIslandCamera;
    engine::SceneObject* target = toIsland ? islandCamera() : normalCameraPosition;
    auto& pose = mainCamera->transform();
    if (target != nullptr) {
        const auto& goal = target->transform();
        pose.setPosition(
            engine::moveTowards(pose.position(), goal.position(), cameraMoveSpeed * deltaTime));
        pose.setRotation(
            engine::rotateTowards(pose.rotation(), goal.rotation(), cameraRotateSpeed * deltaTime));
    }

    engine::Camera* camera = lens();
    if (camera == nullptr) {
        return;
    }
    float& size = camera->orthographicSize;
    const float zoom = sizeChangeSpeed * deltaTime;
    // Toward the island the size only grows, otherwise it only shrinks, and the last step is
    // clamped: with islandSize 8, a size of 7.9 plus a zoom of 0.3 ends at 8.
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
