#pragma once

#include <glm/glm.hpp>

#include "engine/behaviour.hpp"
#include "engine/screen.hpp"

namespace raft::engine {

// The root of a UI. A screen canvas covers the screen at the design resolution; a world
// canvas hangs in the world at its object's position, facing the camera, with
// `worldUnitsPerUnit` world units for each canvas unit (its overhead texts and bars).
class Canvas : public Behaviour {
  public:
    enum class Mode { Screen, World };

    Mode mode = Mode::Screen;
    glm::vec2 size = designSize;
    float worldUnitsPerUnit = 0.01f;
    // Screen canvases are drawn in this order, lower first; then by hierarchy order.
    int sortOrder = 0;
};

}  // namespace raft::engine
