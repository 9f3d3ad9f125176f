#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace raft::engine {
class Camera;
class Engine;
class Canvas;
class SceneObject;
}  // namespace raft::engine

namespace raft::game {

// The physics layer of the sea floor, which touch rays look for.
inline constexpr int seaFloorLayer = 14;

// Conversions between world, screen and canvas positions, and vectors as text.
class CoordinateUtilities {
  public:
    CoordinateUtilities() = delete;

    // What the ray queries return when nothing suitable was hit.
    static constexpr glm::vec3 EMPTY_POSITION{-10000.0f, -10000.0f, -10000.0f};

    // The object's world position on the canvas, relative to the canvas centre.
    static glm::vec2 worldPositionToScreenPosition(const engine::SceneObject& worldObject,
                                                   const engine::Canvas& canvas,
                                                   const engine::Camera& cam);
    // Where the camera's forward ray meets a collider within 5000 units.
    static glm::vec3 getScreenCentreHitPoint(const engine::Camera& camera);
    // The screen queries ask the main camera and the screen of the engine they are given.
    // The first object under a screen point on one of the touchable layers.
    static engine::SceneObject* getObjectByTouchedScreenXY(const engine::Engine& engine,
                                                           float touchedX, float touchedY);
    // Where the ray through a screen point meets the sea floor layer.
    static glm::vec3 getWorldLocationByTouchedScreenXY(const engine::Engine& engine, float touchedX,
                                                       float touchedY);
    // Of the objects on `layerIndex` ahead of the main camera within 500 units, the last.
    static engine::SceneObject* getScreenCentreHitObject(const engine::Engine& engine,
                                                         std::int32_t layerIndex);
    static glm::vec3 getScreenCentreMousePoint(const engine::Engine& engine);

    // "x,y,z" in the invariant form, whatever the device culture.
    static glm::vec3 stringToVector3(std::string_view commaSeparatedVector3String);
    static std::string Vector3ToString(const glm::vec3& townPosition);
    static std::int32_t convertVector3ToPositionInt(const glm::vec3& position);
};

}  // namespace raft::game
