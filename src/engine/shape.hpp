#pragma once

#include <glm/glm.hpp>

#include "engine/behaviour.hpp"
#include "engine/colour.hpp"

namespace raft::engine {

// What a scene object looks like: a simple solid of one colour, flat shaded. `size` is the
// solid's extent in the object's local space (a sphere's diameter, a cylinder's width,
// height and depth), so the transform's scale applies on top.
class Shape : public Behaviour {
  public:
    enum class Kind { Box, Sphere, Cylinder, Cone, Plane, Water };

    Kind kind = Kind::Box;
    glm::vec3 size{1.0f};
    Colour colour = Colour::white();
};

}  // namespace raft::engine
