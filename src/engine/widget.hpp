#pragma once

#include <glm/glm.hpp>

#include "engine/behaviour.hpp"

namespace raft::engine {

class Canvas;

// A rectangle in canvas units, origin at the lower left of the canvas, y up.
struct Rect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    bool contains(const glm::vec2& p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Where a widget sits in its parent's rectangle: the nine points of the edges and corners,
// or stretched over the whole parent.
enum class Anchor {
    TopLeft,
    Top,
    TopRight,
    Left,
    Center,
    Right,
    BottomLeft,
    Bottom,
    BottomRight,
    Stretch
};

// The layout of a UI element: anchored in the rectangle of its nearest parent widget, or
// of its canvas. anchorMin and anchorMax are fractions of that rectangle; the pivot is the
// point of this widget that `position` places, relative to the anchor point; `size` is
// added to the span between the anchors (so a stretched widget with size 0 fills it).
class Widget : public Behaviour {
  public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 position{0.0f};
    glm::vec2 size{100.0f, 100.0f};

    // Anchors and pivot at one of the nine points (or stretched), keeping position and size.
    Widget& anchorTo(Anchor anchor);
    float width() const { return size.x; }
    float height() const { return size.y; }
    void setWidth(float w) { size.x = w; }
    void setHeight(float h) { size.y = h; }

    // The laid-out rectangle in the canvas's units.
    Rect rect() const { return rectIn(parentRect()); }
    // The rectangle it is laid out in: the nearest widget's above, else the canvas's.
    Rect parentRect() const;
    // Where it stands in that rectangle, for a caller placing many under one parent.
    Rect rectIn(const Rect& parent) const;
    // The canvas this widget is drawn on, or nullptr when it is under none.
    Canvas* canvas() const;
};

}  // namespace raft::engine
