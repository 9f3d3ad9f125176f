#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include <glm/glm.hpp>

// The UI images the game paints by code instead of loading: the shapes they are drawn
// with, as signed distances, and the named entries the renderer paints into its sprite
// atlas at start-up. The scenes author them; the renderer's pen paints them.
namespace raft::engine {

// Signed distances in an image's pixels (y down), negative inside. Coverage from them gives
// every edge about one pixel of anti-aliasing for the price of a clamp.
using Sdf = std::function<float(glm::vec2)>;

namespace sdf {

Sdf circle(glm::vec2 c, float r);
Sdf ellipse(glm::vec2 c, glm::vec2 radii);
Sdf roundRect(glm::vec2 min, glm::vec2 max, float r);
Sdf capsule(glm::vec2 a, glm::vec2 b, float r);
// A convex polygon in either winding.
Sdf polygon(std::vector<glm::vec2> points);
Sdf unite(std::initializer_list<Sdf> parts);
// The union of shapes built in a loop.
Sdf uniteAll(std::vector<Sdf> parts);
Sdf intersect(Sdf a, Sdf b);
// What is inside `a` and outside `b`.
Sdf cut(Sdf a, Sdf b);
Sdf grow(Sdf a, float by);
Sdf hollow(Sdf a, float thickness);
// Turns a shape by `degrees` about a point.
Sdf turned(Sdf a, glm::vec2 about, float degrees);
// Everything above (smaller y than) a horizontal line, as a shape to intersect with.
Sdf above(float y);

}  // namespace sdf

// What a painting draws with: one entry of the atlas, in its own pixel coordinates.
class SpritePen {
  public:
    virtual ~SpritePen() = default;
    // The shape in a straight-alpha colour, over what is painted there already.
    virtual void fill(const Sdf& shape, glm::vec4 colour) = 0;
    // The shape with a dark outline around it, which keeps icons readable on any panel.
    void outlined(const Sdf& shape, glm::vec4 colour, glm::vec4 outline, float width = 2.0f) {
        fill(sdf::grow(shape, width), outline);
        fill(shape, colour);
    }
};

// One named image of the atlas, found by that name from a sprite.
struct SpriteArt {
    const char* name;
    int width;
    int height;
    // Atlas pixels at each edge kept unstretched (a nine-slice), 0 to stretch it whole.
    int border;
    // Plain white inside the border, so the renderer may fill it as a rectangle.
    bool solidCentre;
    std::function<void(SpritePen&)> paint;
    const char* whiteOf = nullptr;  // a white copy of this earlier entry instead
};

}  // namespace raft::engine
