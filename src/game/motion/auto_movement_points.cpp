#include "game/motion/auto_movement_points.hpp"

#include <cstddef>

#include <spdlog/spdlog.h>

#include "engine/scene_object.hpp"

namespace raft::game {

bool AutoMovementPoints::pathComplete() const {
    const std::size_t points = localPositions.size();
    return points >= 2 && speeds.size() >= points && stoppingDistance.size() >= points;
}

void AutoMovementPoints::onStart() {
    if (!pathComplete()) {
        // Said once here rather than every frame; the object just stays where it is.
        spdlog::warn(
            "path on '{}' has {} points, {} speeds and {} stopping distances; it needs two "
            "points or more and one of each per point, so it stands still",
            sceneObject().name(), localPositions.size(), speeds.size(), stoppingDistance.size());
        return;
    }
    currentIndex = 0;
    transform().setLocalPosition(localPositions[0]);
    nextIndex = 1;
}

void AutoMovementPoints::onFrame(float deltaTime) {
    if (startCountDown > 0.0f) {
        startCountDown -= deltaTime;
        return;
    }
    // The indices are open to the editor too, and a path that stopped at its last point
    // with onceOnly has nextIndex one past the end; both are left standing.
    const auto points = static_cast<std::int32_t>(localPositions.size());
    if (!pathComplete() || currentIndex < 0 || currentIndex >= points || nextIndex < 0 ||
        nextIndex >= points) {
        return;
    }
    const auto from = static_cast<std::size_t>(currentIndex);
    const glm::vec3& target = localPositions[static_cast<std::size_t>(nextIndex)];
    transform().setLocalPosition(
        engine::moveTowards(transform().localPosition(), target, speeds[from]));
    distance = glm::distance(transform().localPosition(), target);
    if (distance > stoppingDistance[from]) {
        return;
    }
    currentIndex = nextIndex;
    ++nextIndex;
    if (onceOnly) {
        enabled = false;
    } else if (nextIndex >= points) {
        nextIndex = 0;
    }
}

}  // namespace raft::game
