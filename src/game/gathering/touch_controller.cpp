#include "game/gathering/touch_controller.hpp"

#include <limits>
#include <string>

#include "engine/camera.hpp"
#include "engine/engine.hpp"
#include "engine/scene_object.hpp"
#include "game/tags.hpp"

namespace raft::game {

void TouchController::onFrame(float /*deltaTime*/) {
    const engine::Input& input = engine().input();
    if (input.pointerHeld && cube != nullptr) {
        cube->setActive(true);
        // An empty camera field falls back to the main camera rather than ignoring touches.
        const engine::Camera* camera = cam != nullptr ? cam : engine().mainCamera();
        if (camera != nullptr) {
            const engine::Ray ray = camera->screenPointToRay(input.pointerPosition);
            const auto hits = engine().physics().raycastTagged(
                ray, std::numeric_limits<float>::infinity(), tags::seaFloor);
            // The last sea-floor hit wins, should the scene ever hold more than one.
            const engine::SceneObject* seaFloor = nullptr;
            for (const engine::RaycastHit& hit : hits) {
                seaFloor = hit.object;
                touchedPoint = hit.point;
            }
            if (seaFloor != nullptr) {
                cube->transform().setPosition(touchedPoint);
            }
        }
    }
    // Before this frame's physics: nothing is caught once the finger is up, also when the
    // pointer was dropped without a release (the window lost focus mid-sweep).
    if ((input.pointerReleasedThisFrame || !input.pointerHeld) && cube != nullptr) {
        cube->setActive(false);
    }
}

}  // namespace raft::game
