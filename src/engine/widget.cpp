/*
 * Works out where UI elements lie by climbing the object tree and applying anchors, pivot,
 * position and size. A widget's rectangle depends on its parent's, so rect, parentRect and rectIn
 * recurse upwards until a canvas ends the climb. No result is kept, so each read costs the whole
 * climb and reflects the fields as they stand.
 */
#include "engine/widget.hpp"

#include "engine/canvas.hpp"
#include "engine/scene_object.hpp"

namespace raft::engine {

namespace {

constexpr glm::vec2 anchorPoint(Anchor anchor) {
    switch (anchor) {
        case Anchor::TopLeft:
            return {0.0f, 1.0f};
        case Anchor::Top:
            return {0.5f, 1.0f};
        case Anchor::TopRight:
            return {1.0f, 1.0f};
        case Anchor::Left:
            return {0.0f, 0.5f};
        case Anchor::Center:
        case Anchor::Stretch:
            return {0.5f, 0.5f};
        case Anchor::Right:
            return {1.0f, 0.5f};
        case Anchor::BottomLeft:
            return {0.0f, 0.0f};
        case Anchor::Bottom:
            return {0.5f, 0.0f};
        case Anchor::BottomRight:
            return {1.0f, 0.0f};
    }
    return {0.5f, 0.5f};
}

}  // namespace

Widget& Widget::anchorTo(Anchor anchor) {
    if (anchor == Anchor::Stretch) {
        anchorMin = {0.0f, 0.0f};
        anchorMax = {1.0f, 1.0f};
        pivot = {0.5f, 0.5f};
        return *this;
    }
    // Sharing one point puts the widget's own corner on the parent's: TopRight with position (-10,
    // -10) sits 10 units in from both edges.
    anchorMin = anchorMax = pivot = anchorPoint(anchor);
    return *this;
}

Canvas* Widget::canvas() const {
    for (SceneObject* o = &sceneObject(); o != nullptr; o = o->parent()) {
        if (auto* c = o->getBehaviour<Canvas>()) {
            return c;
        }
    }
    return nullptr;
}

Rect Widget::parentRect() const {
    for (SceneObject* o = sceneObject().parent(); o != nullptr; o = o->parent()) {
        // Checked before the canvas, so an object carrying both gives its widget's rectangle.
        if (auto* w = o->getBehaviour<Widget>()) {
            return w->rect();
        }
        if (auto* c = o->getBehaviour<Canvas>()) {
            return {{0.0f, 0.0f}, c->size};
        }
    }
    // Under neither, the anchors collapse to the origin and only position and size count.
    return {{0.0f, 0.0f}, {0.0f, 0.0f}};
}

Rect Widget::rectIn(const Rect& parentRect) const {
    const glm::vec2 span = parentRect.size();
    const glm::vec2 lo = parentRect.min + span * anchorMin;
    const glm::vec2 hi = parentRect.min + span * anchorMax;
    // In a parent spanning 0 to 200, stretched anchors with size -20 and a central pivot give
    // extent 180, pivot at 100 and a result of 10 to 190.
    const glm::vec2 extent = (hi - lo) + size;
    const glm::vec2 pivotAt = lo + (hi - lo) * pivot + position;
    const glm::vec2 min = pivotAt - extent * pivot;
    return {min, min + extent};
}

}  // namespace raft::engine
