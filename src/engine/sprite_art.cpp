/*
 * Builds 2D shapes as closures that map a pixel position to a signed distance. The basic shapes
 * capture their numbers by value and the combining functions capture whole shapes by value, so a
 * finished shape owns its parts. Asking the outermost closure for a distance runs down through the
 * nested ones, so the cost per pixel grows with the number of parts.
 */
#include "engine/sprite_art.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace raft::engine::sdf {

using glm::vec2;

Sdf circle(vec2 c, float r) {
    return [=](vec2 p) { return glm::length(p - c) - r; };
}

Sdf ellipse(vec2 c, vec2 radii) {
    // Exact on the outline only. With radii (20, 10), a point 10 pixels past the long end gives
    // (1.5 - 1) * 10 = 5.
    return
        [=](vec2 p) { return (glm::length((p - c) / radii) - 1.0f) * std::min(radii.x, radii.y); };
}

Sdf roundRect(vec2 min, vec2 max, float r) {
    return [=](vec2 p) {
        const vec2 half = (max - min) * 0.5f;
        // Folds the point into one quadrant, measured from the corner arc's centre. At the middle
        // of a 20 by 10 box with r 2, q is (-8, -3) and the result is -3 - 2 = -5.
        const vec2 q = glm::abs(p - (min + half)) - (half - vec2(r));
        return glm::length(glm::max(q, vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
    };
}

Sdf capsule(vec2 a, vec2 b, float r) {
    return [=](vec2 p) {
        const vec2 ab = b - a;
        // The clamp stops at the segment's ends, which rounds them; a and b must differ.
        const float h = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
        return glm::length(p - a - ab * h) - r;
    };
}

Sdf polygon(std::vector<vec2> points) {
    float area = 0.0f;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const vec2 a = points[i];
        const vec2 b = points[(i + 1) % points.size()];
        area += a.x * b.y - b.x * a.y;
    }
    // The winding decides the sign of the area, and this factor makes outside positive for both.
    const float sign = area > 0.0f ? 1.0f : -1.0f;
    return [points = std::move(points), sign](vec2 p) {
        float d = -1e30f;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const vec2 a = points[i];
            const vec2 e = points[(i + 1) % points.size()] - a;
            const vec2 w = p - a;
            // The farthest-out edge wins, which is why the polygon must be convex.
            d = std::max(d, sign * (w.x * e.y - w.y * e.x) / glm::length(e));
        }
        return d;
    };
}

Sdf unite(std::initializer_list<Sdf> parts) {
    std::vector<Sdf> all(parts);
    return [all = std::move(all)](vec2 p) {
        // With no parts this stays huge, so the shape is empty.
        float d = 1e30f;
        for (const Sdf& s : all) {
            d = std::min(d, s(p));
        }
        return d;
    };
}

Sdf intersect(Sdf a, Sdf b) {
    return [=](vec2 p) { return std::max(a(p), b(p)); };
}

Sdf grow(Sdf a, float by) {
    return [=](vec2 p) { return a(p) - by; };
}

Sdf hollow(Sdf a, float thickness) {
    // The band is centred on the outline, half the thickness to each side.
    return [=](vec2 p) { return std::abs(a(p)) - thickness * 0.5f; };
}

Sdf turned(Sdf a, vec2 about, float degrees) {
    const float r = degrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(r);
    const float s = std::sin(r);
    return [=](vec2 p) {
        const vec2 d = p - about;
        // Turns the point backwards instead of the shape; with y down, positive degrees look
        // clockwise.
        return a(about + vec2(c * d.x + s * d.y, -s * d.x + c * d.y));
    };
}

Sdf cut(Sdf a, Sdf b) {
    return [=](vec2 p) { return std::max(a(p), -b(p)); };
}

Sdf above(float y) {
    return [=](vec2 p) { return p.y - y; };
}

Sdf uniteAll(std::vector<Sdf> parts) {
    return [parts = std::move(parts)](vec2 p) {
        float d = 1e30f;
        for (const Sdf& s : parts) {
            d = std::min(d, s(p));
        }
        return d;
    };
}
}  // namespace raft::engine::sdf
