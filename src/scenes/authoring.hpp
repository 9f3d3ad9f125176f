#pragma once

#include <glm/glm.hpp>

#include "engine/button.hpp"
#include "engine/colour.hpp"
#include "engine/label.hpp"
#include "engine/scene_object.hpp"
#include "engine/shape.hpp"
#include "engine/sprite.hpp"
#include "engine/widget.hpp"

// Small helpers the scene files share to author objects the way an editor would.
namespace raft::scenes::authoring {

// A child with a solid look at a local pose.
inline engine::Shape& addShape(engine::SceneObject& parent, const char* name,
                               engine::Shape::Kind kind, glm::vec3 position, glm::vec3 size,
                               engine::Colour colour, glm::vec3 euler = glm::vec3(0.0f)) {
    auto& object = parent.createChild(name);
    object.transform().setLocalPosition(position);
    object.transform().setLocalEulerAngles(euler);
    auto& shape = object.addBehaviour<engine::Shape>();
    shape.kind = kind;
    shape.size = size;
    shape.colour = colour;
    return shape;
}

// The UI layout of an object: anchored at a point (or stretched) of its parent.
inline engine::Widget& addWidget(engine::SceneObject& object, engine::Anchor anchor,
                                 glm::vec2 position, glm::vec2 size) {
    auto& widget = object.addBehaviour<engine::Widget>();
    widget.anchorTo(anchor);
    widget.position = position;
    widget.size = size;
    return widget;
}

// A UI image from the sprite atlas on an object with a widget.
inline engine::Sprite& addSprite(engine::SceneObject& object, const char* name,
                                 engine::Colour colour) {
    auto& s = object.addBehaviour<engine::Sprite>();
    s.spriteName = name;
    s.colour = colour;
    return s;
}

// Bold text, as every label of the game's panels is.
inline engine::Label& addLabel(engine::SceneObject& object, const char* text, int fontSize,
                               engine::Colour colour, engine::Label::Align align) {
    auto& l = object.addBehaviour<engine::Label>();
    l.text = text;
    l.fontSize = fontSize;
    l.colour = colour;
    l.align = align;
    l.bold = true;
    return l;
}

// --- panels: children laid out on their parent's rectangle -------------------------------

inline engine::SceneObject& child(engine::SceneObject& parent, const char* name,
                                  engine::Anchor anchor, glm::vec2 position, glm::vec2 size) {
    auto& object = parent.createChild(name);
    addWidget(object, anchor, position, size);
    return object;
}

// A line of text hanging from the top of its parent.
inline engine::Label& text(engine::SceneObject& parent, const char* name, glm::vec2 position,
                           glm::vec2 size, const char* content, int fontSize, engine::Colour colour,
                           engine::Label::Align align = engine::Label::Align::Center) {
    return addLabel(child(parent, name, engine::Anchor::Top, position, size), content, fontSize,
                    colour, align);
}

// A button on an image; scripts click it by its name.
inline engine::Button& button(engine::SceneObject& parent, const char* name, engine::Anchor anchor,
                              glm::vec2 position, glm::vec2 size, const char* sprite,
                              engine::Colour colour) {
    auto& object = child(parent, name, anchor, position, size);
    addSprite(object, sprite, colour);
    return object.addBehaviour<engine::Button>();
}

}  // namespace raft::scenes::authoring
