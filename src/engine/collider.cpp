/*
 * Attaches box and sphere colliders to objects and works out where they lie in the world. Bounds,
 * centre and radius are all read through placement(), which fills a mutable cache even though it
 * is const. Its result is a reference into that cache, so a later call may change what it shows.
 */
#include "engine/collider.hpp"

#include <algorithm>
#include <cmath>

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
    // The measures are public fields that change without notice, so they are compared by value
    // beside the transform's version.
    if (version == placedVersion_ && now == placedFrom_) {
        return placed_;
    }
    placedVersion_ = version;
    placedFrom_ = now;
    const glm::mat4 m = transform().localToWorldMatrix();
    placed_.center = glm::vec3(m * glm::vec4(center, 1.0f));
    const glm::vec3 x(m[0]);
    const glm::vec3 y(m[1]);
    const glm::vec3 z(m[2]);
    // The matrix columns' lengths are the world scales: with scales 1, 2 and 3, a radius of 0.5
    // becomes 1.5.
    placed_.radius = radius * std::sqrt(std::max({glm::dot(x, x), glm::dot(y, y), glm::dot(z, z)}));
    if (shape == Shape::Sphere) {
        placed_.min = placed_.center - glm::vec3(placed_.radius);
        placed_.max = placed_.center + glm::vec3(placed_.radius);
        return placed_;
    }
    // The box's half sizes along each world axis: what its three turned and scaled axes
    // reach along it.
    const glm::vec3 half = size * 0.5f;
    // Absolute values keep opposite signs from cancelling. A box of size 2 turned 45 degrees about
    // y reaches 0.707 + 0.707, about 1.414, along x.
    const glm::vec3 reach = glm::abs(glm::vec3(m[0])) * half.x +
                            glm::abs(glm::vec3(m[1])) * half.y + glm::abs(glm::vec3(m[2])) * half.z;
    placed_.min = placed_.center - reach;
    placed_.max = placed_.center + reach;
    return placed_;
}

}  // namespace raft::engine
