/*
 * Runs the follow frame by frame: the delay counts down first, whether or not a target is set.
 * Arrival is judged by position alone, and the rotation is snapped along with it.
 */
#include "game/voyage/camera_lerp.hpp"

#include <algorithm>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene_object.hpp"

namespace raft::game {

CameraLerp* CameraLerp::getInstance(const engine::Engine& engine) {
    return SingleInstance::find(engine);
}

void CameraLerp::onFrame(float deltaTime) {
    if (startupDelay > 0.0f) {
        startupDelay -= deltaTime;
        return;
    }
    if (target == nullptr) {
        return;
    }
    auto& pose = transform();
    const auto& goal = target->transform();
    if (glm::distance(pose.position(), goal.position()) > stoppingDistance) {
        // Capped at 1 so that a long frame lands on the goal instead of passing it: moveSpeed 5
        // over 0.3 s gives 1.5, used as 1.
        const float move = std::min(moveSpeed * deltaTime, 1.0f);
        const float turn = std::min(rotateSpeed * deltaTime, 1.0f);
        pose.setPosition(glm::mix(pose.position(), goal.position(), move));
        pose.setRotation(glm::slerp(pose.rotation(), goal.rotation(), turn));
    } else {
        pose.setPosition(goal.position());
        pose.setRotation(goal.rotation());
        target = nullptr;
    }
}

}  // namespace raft::game
