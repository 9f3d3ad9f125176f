/*
 * Converts points between world, viewport and screen pixels, with the viewport as the step between
 * the other two. The transform's position and rotation and the screen size are read afresh on each
 * call, so a moved camera or resized screen counts at once. The object's scale plays no part.
 */
#include "engine/camera.hpp"

#include "engine/engine.hpp"
#include "engine/scene_object.hpp"

namespace raft::engine {

float Camera::aspect() const {
    const glm::ivec2 screen = engine().screenSize();
    // A screen without height counts as square, which avoids dividing by zero.
    return screen.y > 0 ? static_cast<float>(screen.x) / static_cast<float>(screen.y) : 1.0f;
}

glm::vec3 Camera::worldToViewportPoint(const glm::vec3& world) const {
    const glm::vec3 local = glm::inverse(transform().rotation()) * (world - transform().position());
    const float height = 2.0f * orthographicSize;
    const float width = height * aspect();
    // With orthographicSize 5 and aspect 2 the view is 20 by 10, so local x 5 gives 0.75.
    return {local.x / width + 0.5f, local.y / height + 0.5f, local.z};
}

glm::vec3 Camera::viewportToWorldPoint(const glm::vec3& viewport) const {
    const float height = 2.0f * orthographicSize;
    const float width = height * aspect();
    const glm::vec3 local((viewport.x - 0.5f) * width, (viewport.y - 0.5f) * height, viewport.z);
    return transform().position() + transform().rotation() * local;
}

glm::vec3 Camera::worldToScreenPoint(const glm::vec3& world) const {
    const glm::vec3 v = worldToViewportPoint(world);
    const glm::vec2 screen(engine().screenSize());
    return {v.x * screen.x, v.y * screen.y, v.z};
}

Ray Camera::viewportPointToRay(const glm::vec2& viewport) const {
    // Without perspective the rays are parallel: the viewport point moves only the start, on the
    // near plane.
    return {viewportToWorldPoint(glm::vec3(viewport, nearClip)), transform().forward()};
}

Ray Camera::screenPointToRay(const glm::vec2& screen) const {
    const glm::vec2 size(engine().screenSize());
    return viewportPointToRay(screen / size);
}

}  // namespace raft::engine
