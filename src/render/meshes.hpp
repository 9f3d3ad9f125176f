#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/shape.hpp"

namespace raft::render {

// A low-poly solid of unit extent centred on the origin (a box from -0.5 to 0.5, a sphere
// of diameter 1, a cylinder and a cone of height 1 along y, a plane facing +y). Every
// triangle winds so that cross(b - a, c - a) points out of the solid.
struct Mesh {
    std::vector<glm::vec3> positions;
    std::vector<std::array<std::uint16_t, 3>> triangles;
};

// The mesh of a shape kind, built once. Water has no fixed mesh (the world renderer grids
// it every frame) and gets the plane.
const Mesh& unitMesh(engine::Shape::Kind kind);

}  // namespace raft::render
