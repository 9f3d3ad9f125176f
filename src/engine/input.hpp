#pragma once

#include <glm/glm.hpp>

namespace raft::engine {

// The primary pointer (left mouse button or first finger), in screen pixels with the
// origin at the lower left. The window or the script runner feeds it before each frame.
struct Input {
    bool pointerHeld = false;
    bool pointerPressedThisFrame = false;
    bool pointerReleasedThisFrame = false;
    glm::vec2 pointerPosition{0.0f};
    // The current press began on a UI button, so the world should not take it as a touch.
    bool pointerOverUI = false;

    void press(const glm::vec2& position) {
        pointerPosition = position;
        pointerPressedThisFrame = !pointerHeld;
        pointerHeld = true;
    }
    void release(const glm::vec2& position) {
        pointerPosition = position;
        pointerReleasedThisFrame = pointerHeld;
        pointerHeld = false;
    }
    // The pointer is gone without a release (the window lost focus): nothing is clicked
    // or tapped, and whatever it held lets go.
    void drop() {
        pointerHeld = false;
        pointerPressedThisFrame = false;
    }
    void endFrame() {
        pointerPressedThisFrame = false;
        pointerReleasedThisFrame = false;
    }
};

}  // namespace raft::engine
