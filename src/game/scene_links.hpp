#pragma once

#include <string>
#include <utility>

#include "engine/label.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"

// A controller's fields point at objects the scene wired up, and a scene may leave one out:
// these act on such a link only when it is there.
namespace raft::game {

inline void setActive(engine::SceneObject* object, bool active) {
    if (object != nullptr) {
        object->setActive(active);
    }
}

// Leaves the text alone when it already reads so, so a label is only re-laid when it changes.
inline void setText(engine::Label* label, std::string text) {
    if (label != nullptr && label->text != text) {
        label->text = std::move(text);
    }
}

inline void setSprite(engine::Sprite* sprite, std::string name) {
    if (sprite != nullptr) {
        sprite->spriteName = std::move(name);
    }
}

}  // namespace raft::game
