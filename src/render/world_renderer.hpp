#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include <SDL2/SDL.h>
#include <glm/glm.hpp>

#include "engine/screen.hpp"

namespace raft::engine {
class Camera;
class Shape;
}  // namespace raft::engine

namespace raft::render {

using engine::designSize;  // every frame is laid out in it

// The main camera's mapping from the world to design pixels (x right, y down) and depth,
// the same as Camera::worldToViewportPoint scaled to the design resolution.
struct CameraView {
    glm::mat4 viewFromWorld{1.0f};  // camera-local: x right, y up, z the depth in front
    glm::vec2 viewSize{1.0f};       // world units the view spans
    float nearClip = 0.3f;
    float farClip = 1000.0f;

    static CameraView of(const engine::Camera& camera);

    glm::vec2 pixelsPerUnit() const { return designSize / viewSize; }
    glm::vec2 toPixels(const glm::vec3& view) const {
        return {(view.x / viewSize.x + 0.5f) * designSize.x,
                (0.5f - view.y / viewSize.y) * designSize.y};
    }
    // x, y in design pixels and z the depth.
    glm::vec3 project(const glm::vec3& world) const {
        const glm::vec3 view(viewFromWorld * glm::vec4(world, 1.0f));
        return {toPixels(view), view.z};
    }
};

// Draws the shapes of the world as flat-shaded low-poly meshes: every visible triangle of
// the frame goes into one vertex list, sorted far to near in three layers (what is under
// the sea, the sea, what is above it), and out in one or two geometry calls.
class WorldRenderer {
  public:
    WorldRenderer() = default;
    ~WorldRenderer();
    WorldRenderer(const WorldRenderer&) = delete;
    WorldRenderer& operator=(const WorldRenderer&) = delete;

    // `background` shows where the camera sees no water.
    void draw(SDL_Renderer* renderer, const CameraView& view,
              const std::vector<const engine::Shape*>& shapes, double time, SDL_Color background);

  private:
    struct Key {
        float depth;
        std::uint32_t first;  // the first of its three vertices
    };
    struct Surface {
        glm::vec3 point{0.0f};
        glm::vec3 normal{0.0f, 1.0f, 0.0f};
    };

    void addMesh(const engine::Shape& shape, const CameraView& view);
    void addWater(const engine::Shape& shape, const CameraView& view, double time);
    void addTriangle(const glm::vec3 (&v)[3], SDL_Color colour, std::vector<Key>& layer,
                     const CameraView& view);
    std::vector<Key>& layerFor(const glm::vec3 (&v)[3]);
    void drawLayers(SDL_Renderer* renderer, std::initializer_list<const std::vector<Key>*> layers);
    bool drawSeaAtHalfSize(SDL_Renderer* renderer, SDL_Color background);

    glm::vec3 lightInView_{0.0f, 1.0f, 0.0f};
    glm::vec3 halfwayInView_{0.0f, 1.0f, 0.0f};
    bool hasSea_ = false;
    Surface sea_;  // in view space
    std::vector<SDL_Vertex> vertices_;
    std::vector<Key> under_;  // below the sea's surface: drawn first, then covered by it
    std::vector<Key> seaKeys_;
    std::vector<Key> above_;
    std::vector<int> indices_;
    std::vector<glm::vec3> grid_;
    SDL_Texture* seaTarget_ = nullptr;
    bool seaTargetFailed_ = false;
};

}  // namespace raft::render
