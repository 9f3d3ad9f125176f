#pragma once

#include <glm/glm.hpp>

#include "engine/behaviour.hpp"

namespace raft::engine {

// The root of a screen-space UI. Its size is the design resolution the UI is laid out in;
// the presentation scales it to the window.
class Canvas : public Behaviour {
  public:
    glm::vec2 size{540.0f, 960.0f};
};

}  // namespace raft::engine
