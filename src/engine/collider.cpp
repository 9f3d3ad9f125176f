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

glm::vec3 Collider::worldCenter() const {
    return transform().transformPoint(center);
}

float Collider::worldRadius() const {
    const glm::mat4 m = transform().localToWorldMatrix();
    const float scale = std::max(
        {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
    return radius * scale;
}

Collider::Bounds Collider::worldBounds() const {
    if (shape == Shape::Sphere) {
        const glm::vec3 c = worldCenter();
        const glm::vec3 r(worldRadius());
        return {c - r, c + r};
    }
    const glm::mat4 m = transform().localToWorldMatrix();
    const glm::vec3 half = size * 0.5f;
    Bounds bounds{glm::vec3(std::numeric_limits<float>::max()),
                  glm::vec3(std::numeric_limits<float>::lowest())};
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 local =
            center + glm::vec3((corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y,
                               (corner & 4) ? half.z : -half.z);
        const glm::vec3 world(m * glm::vec4(local, 1.0f));
        bounds.min = glm::min(bounds.min, world);
        bounds.max = glm::max(bounds.max, world);
    }
    return bounds;
}

}  // namespace raft::engine
