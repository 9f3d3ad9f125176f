#pragma once

#include <functional>

#include "engine/behaviour.hpp"
#include "engine/colour.hpp"

namespace raft::engine {

// A UI button over the rectangle of the Widget on its object. A press that starts and
// ends on it is a click. While held it shows pressed: the Sprite on its object is tinted
// by pressedTint.
class Button : public Behaviour {
  public:
    std::function<void()> onClick;
    bool interactable = true;
    Colour pressedTint{0.7f, 0.7f, 0.7f, 1.0f};

    bool isPressed() const { return pressed_; }
    // What a click does, for the pointer and for QA scripts.
    void click() {
        if (interactable && onClick) {
            onClick();
        }
    }

  private:
    friend class UiEvents;
    bool pressed_ = false;
};

}  // namespace raft::engine
