#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/behaviour.hpp"

namespace raft::engine {

// A physics shape on a scene object: rays hit it, taps reach it, and a trigger tells
// its object when other colliders overlap it. Sizes are in the object's local space.
class Collider : public Behaviour {
  public:
    enum class Shape { Box, Sphere };

    static Collider& box(SceneObject& object, const glm::vec3& size,
                         const glm::vec3& center = glm::vec3(0.0f), bool isTrigger = false);
    static Collider& sphere(SceneObject& object, float radius,
                            const glm::vec3& center = glm::vec3(0.0f), bool isTrigger = false);

    Shape shape = Shape::Box;
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};  // box
    float radius = 0.5f;   // sphere
    bool isTrigger = false;

    // Axis-aligned bounds in world space (a rotated box is bounded, not matched exactly).
    struct Bounds {
        glm::vec3 min;
        glm::vec3 max;
    };
    Bounds worldBounds() const { return {placement().min, placement().max}; }
    glm::vec3 worldCenter() const { return placement().center; }
    // The radius scaled by the largest of the object's world scales.
    float worldRadius() const { return placement().radius; }

    // The shape in the world, worked out again only when the transform or the shape's own
    // measures have changed since: most colliders stand still between two physics steps.
    struct Placement {
        glm::vec3 min{0.0f};  // the bounds above
        glm::vec3 max{0.0f};
        glm::vec3 center{0.0f};
        float radius = 0.0f;
    };
    const Placement& placement() const;

  private:
    struct Measures {
        Shape shape;
        glm::vec3 center;
        glm::vec3 size;
        float radius;
        bool operator==(const Measures&) const = default;
    };
    mutable Placement placed_;
    mutable Measures placedFrom_{};
    mutable std::uint64_t placedVersion_ = 0;  // the transform's; 0: never placed
};

}  // namespace raft::engine
