#pragma once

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
    Bounds worldBounds() const;
    glm::vec3 worldCenter() const;
    float worldRadius() const;
};

}  // namespace raft::engine
