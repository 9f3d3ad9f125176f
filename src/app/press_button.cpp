/*
 * Taps a button through the input when the UI finds it at its own centre, so press and release
 * each get a frame; otherwise clicks it directly.
 */
#include "app/press_button.hpp"

#include <glm/glm.hpp>

#include "engine/button.hpp"
#include "engine/canvas.hpp"
#include "engine/engine.hpp"
#include "engine/scene_object.hpp"
#include "engine/widget.hpp"

namespace raft::app {

void pressButton(engine::Engine& engine, engine::Button& button,
                 const std::function<void()>& frame) {
    const auto* widget = button.sceneObject().getBehaviour<engine::Widget>();
    const auto* canvas = widget == nullptr ? nullptr : widget->canvas();
    if (canvas != nullptr && canvas->mode == engine::Canvas::Mode::Screen) {
        // Scales canvas units to screen pixels: x 270 on a canvas 540 wide becomes 200 on a screen
        // 400 wide.
        const glm::vec2 point =
            widget->rect().center() * glm::vec2(engine.screenSize()) / canvas->size;
        if (engine.uiEvents().buttonAt(point) == &button) {
            engine.input().press(point);
            frame();
            engine.input().release(point);
            frame();
            return;
        }
    }
    button.click();
    frame();
}

}  // namespace raft::app
