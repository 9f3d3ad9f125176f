/*
 * Builds the low-poly unit solids and hands out shared, read-only references to them. Each builder
 * lists corner positions and then triangles as indices into them. The closed solids may list their
 * triangles in either direction, since a final pass turns them outwards; the flat plane has to be
 * wound by hand.
 */
#include "render/meshes.hpp"

#include <cmath>
#include <numbers>
#include <utility>

namespace raft::render {

namespace {

using Triangle = std::array<std::uint16_t, 3>;

// Narrows to the 16 bits a triangle stores, without a check, so a mesh may have at most 65536
// positions. The largest one here, the sphere, has 72.
std::uint16_t index(std::size_t i) {
    return static_cast<std::uint16_t>(i);
}

// Turns every triangle of a solid that is convex about the origin outwards, so the
// builders below need not care about their winding.
void windOutwards(Mesh& mesh) {
    for (Triangle& t : mesh.triangles) {
        const glm::vec3& a = mesh.positions[t[0]];
        const glm::vec3& b = mesh.positions[t[1]];
        const glm::vec3& c = mesh.positions[t[2]];
        // The cross product is the triangle's normal, and a + b + c points from the origin towards
        // its centre; only the sign matters, so the sum is not divided by three. A negative result
        // means the normal points inwards, and swapping two corners reverses it. The origin must
        // lie strictly inside the solid, as a face through it gives zero and is left as it was.
        if (glm::dot(glm::cross(b - a, c - a), a + b + c) < 0.0f) {
            std::swap(t[1], t[2]);
        }
    }
}

Mesh makeBox() {
    Mesh mesh;
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the sides: corner 5 has bits 1 and 4 set and so is (0.5, -0.5,
        // 0.5).
        mesh.positions.emplace_back((i & 1) != 0 ? 0.5f : -0.5f, (i & 2) != 0 ? 0.5f : -0.5f,
                                    (i & 4) != 0 ? 0.5f : -0.5f);
    }
    // Two triangles per face, corners by the bits x = 1, y = 2, z = 4.
    const int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                             {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    // Each row must go round the rim of its face, because the split runs along the diagonal from
    // the first corner to the third: {0, 2, 6, 4} becomes 0-2-6 and 0-6-4. Corners listed
    // crosswise would give overlapping triangles and a gap.
    for (const auto& f : faces) {
        mesh.triangles.push_back({index(f[0]), index(f[1]), index(f[2])});
        mesh.triangles.push_back({index(f[0]), index(f[2]), index(f[3])});
    }
    windOutwards(mesh);
    return mesh;
}

// An icosahedron split once: 80 faces, round enough for a buoy or a head.
Mesh makeSphere() {
    Mesh mesh;
    // The golden ratio, about 1.618, which makes all twenty faces of the icosahedron equilateral.
    const float g = (1.0f + std::sqrt(5.0f)) / 2.0f;
    const glm::vec3 corners[12] = {{-1, g, 0}, {1, g, 0}, {-1, -g, 0}, {1, -g, 0},
                                   {0, -1, g}, {0, 1, g}, {0, -1, -g}, {0, 1, -g},
                                   {g, 0, -1}, {g, 0, 1}, {-g, 0, -1}, {-g, 0, 1}};
    for (const glm::vec3& c : corners) {
        mesh.positions.push_back(glm::normalize(c) * 0.5f);
    }
    const int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                              {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                              {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                              {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    // Normalising the sum of two corners gives the direction of their midpoint without halving it,
    // and the factor 0.5 then lifts the point from the flat edge onto the sphere. The new position
    // is appended, and its index returned.
    auto midpoint = [&](int a, int b) {
        const glm::vec3 m = glm::normalize(mesh.positions[static_cast<std::size_t>(a)] +
                                           mesh.positions[static_cast<std::size_t>(b)]);
        mesh.positions.push_back(m * 0.5f);
        return static_cast<int>(mesh.positions.size() - 1);
    };
    // Shared edges get their own midpoints twice; the duplicates cost a few vertices and
    // keep this simple, and flat shading hides them.
    for (const auto& f : faces) {
        const int ab = midpoint(f[0], f[1]);
        const int bc = midpoint(f[1], f[2]);
        const int ca = midpoint(f[2], f[0]);
        // One triangle at each old corner and one in the middle, so the 20 faces become 80.
        const int tris[4][3] = {{f[0], ab, ca}, {f[1], bc, ab}, {f[2], ca, bc}, {ab, bc, ca}};
        for (const auto& t : tris) {
            mesh.triangles.push_back({index(static_cast<std::size_t>(t[0])),
                                      index(static_cast<std::size_t>(t[1])),
                                      index(static_cast<std::size_t>(t[2]))});
        }
    }
    windOutwards(mesh);
    return mesh;
}

// A cylinder (topRadius 0.5) or a cone (topRadius 0) of height 1 with `sides` sides.
Mesh makeRound(float topRadius, int sides) {
    // Positions 0 to n - 1 are the bottom ring. After them comes either the cone's tip, at index
    // n, or the top ring, at n to 2n - 1; the triangles below rely on this layout. At least three
    // sides are needed for a solid.
    Mesh mesh;
    const std::size_t n = static_cast<std::size_t>(sides);
    for (std::size_t i = 0; i < n; ++i) {
        const float a =
            2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(sides);
        mesh.positions.emplace_back(0.5f * std::cos(a), -0.5f, 0.5f * std::sin(a));
    }
    const bool cone = topRadius <= 0.0f;
    if (cone) {
        mesh.positions.emplace_back(0.0f, 0.5f, 0.0f);
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            const glm::vec3 b = mesh.positions[i];
            // The bottom ring has radius 0.5, so doubling its coordinates gives a unit circle,
            // which topRadius then scales.
            mesh.positions.emplace_back(b.x * 2.0f * topRadius, 0.5f, b.z * 2.0f * topRadius);
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        // Wraps round to close the side: with 12 sides, corner 11 joins up with corner 0.
        const std::size_t j = (i + 1) % n;
        if (cone) {
            mesh.triangles.push_back({index(i), index(j), index(n)});
        } else {
            mesh.triangles.push_back({index(i), index(j), index(n + j)});
            mesh.triangles.push_back({index(i), index(n + j), index(n + i)});
        }
    }
    // The caps as fans.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        // The fan starts at corner 0 and takes n - 2 triangles, 10 for 12 sides. A cone has no
        // second cap, since its sides already meet at the tip.
        mesh.triangles.push_back({index(0), index(i), index(i + 1)});
        if (!cone) {
            mesh.triangles.push_back({index(n), index(n + i), index(n + i + 1)});
        }
    }
    windOutwards(mesh);
    return mesh;
}

// Does not go through windOutwards(): the plane contains the origin, so the test there would give
// zero whichever way the triangles wind.
Mesh makePlane() {
    Mesh mesh;
    mesh.positions = {
        {-0.5f, 0.0f, -0.5f}, {-0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, -0.5f}};
    // Facing up: cross((0,0,1), (1,0,1)) is +y.
    mesh.triangles = {{0, 1, 2}, {0, 2, 3}};
    return mesh;
}

}  // namespace

// The first call builds all five meshes, whichever kind it asks for. As function statics they are
// initialised once even if threads race here, and the references stay valid until the program's
// static objects are destroyed.
const Mesh& unitMesh(engine::Shape::Kind kind) {
    static const Mesh box = makeBox();
    static const Mesh sphere = makeSphere();
    static const Mesh cylinder = makeRound(0.5f, 12);
    static const Mesh cone = makeRound(0.0f, 12);
    static const Mesh plane = makePlane();
    switch (kind) {
        case engine::Shape::Kind::Box:
            return box;
        case engine::Shape::Kind::Sphere:
            return sphere;
        case engine::Shape::Kind::Cylinder:
            return cylinder;
        case engine::Shape::Kind::Cone:
            return cone;
        case engine::Shape::Kind::Plane:
        case engine::Shape::Kind::Water:
            return plane;
    }
    // Reached only by a value that matches none of the cases, which is given the box.
    return box;
}

}  // namespace raft::render
