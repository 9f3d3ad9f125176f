#include "engine/collider.hpp"

#include <algorithm>
#include <limits>

#include "engine/scene_object.hpp"

namespace raft::engine {

Collider& Collider::box(SceneObject& object, const glm::vec3& size, const glm::vec3& center,
                        bool isTrigger) {
    auto& collider = object.addBehaviour<Collider>();
    collider.shape = Shape::Box;
    collider.size = size;
    collider.center = center;
    collider.isTrigger = isTrigger;
    return collider;
}

Collider& Collider::sphere(SceneObject& object, float radius, const glm::vec3& center,
                           bool isTrigger) {
    auto& collider = object.addBehaviour<Collider>();
    collider.shape = Shape::Sphere;
    collider.radius = radius;
    collider.center = center;
    collider.isTrigger = isTrigger;
    return collider;
}

const Collider::Placement& Collider::placement() const {
    const std::uint64_t version = transform().worldVersion();
    const Measures now{shape, center, size, radius};
    if (version == placedVersion_ && now == placedFrom_) {
        return placed_;
    }
    placedVersion_ = version;
    placedFrom_ = now;
    const glm::mat4 m = transform().localToWorldMatrix();
    placed_.center = glm::vec3(m * glm::vec4(center, 1.0f));
    const float scale = std::max(
        {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
    placed_.radius = radius * scale;
    if (shape == Shape::Sphere) {
        placed_.min = placed_.center - glm::vec3(placed_.radius);
        placed_.max = placed_.center + glm::vec3(placed_.radius);
        return placed_;
    }
    const glm::vec3 half = size * 0.5f;
    placed_.min = glm::vec3(std::numeric_limits<float>::max());
    placed_.max = glm::vec3(std::numeric_limits<float>::lowest());
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 local =
            center + glm::vec3((corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y,
                               (corner & 4) ? half.z : -half.z);
        const glm::vec3 world(m * glm::vec4(local, 1.0f));
        placed_.min = glm::min(placed_.min, world);
        placed_.max = glm::max(placed_.max, world);
    }
    return placed_;
}

}  // namespace raft::engine
