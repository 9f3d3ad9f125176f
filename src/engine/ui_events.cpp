#include "engine/ui_events.hpp"

#include <algorithm>
#include <vector>

#include "engine/button.hpp"
#include "engine/canvas.hpp"
#include "engine/engine.hpp"
#include "engine/widget.hpp"

namespace raft::engine {

namespace {

// A screen point in a screen canvas's units: the canvas covers the whole screen.
glm::vec2 toCanvas(const Canvas& canvas, const glm::vec2& screenPoint, glm::ivec2 screen) {
    return screenPoint * canvas.size / glm::vec2(glm::max(screen, glm::ivec2(1)));
}

}  // namespace

Button* UiEvents::buttonAt(const glm::vec2& screenPoint) const {
    // Later in the draw order is on top: canvases by sort order, then hierarchy order.
    struct Candidate {
        Button* button;
        int sortOrder;
        std::size_t order;
    };
    std::vector<Candidate> hits;
    std::size_t order = 0;
    for (Behaviour* b : engine_.liveBehaviours(Role::Button)) {
        auto* button = static_cast<Button*>(b);
        ++order;
        if (!button->enabled || !button->interactable) {
            continue;
        }
        const Widget* widget = button->sceneObject().getBehaviour<Widget>();
        const Canvas* canvas = widget == nullptr ? nullptr : widget->canvas();
        if (canvas == nullptr || canvas->mode != Canvas::Mode::Screen) {
            continue;
        }
        if (widget->rect().contains(toCanvas(*canvas, screenPoint, engine_.screenSize()))) {
            hits.push_back({button, canvas->sortOrder, order});
        }
    }
    if (hits.empty()) {
        return nullptr;
    }
    return std::max_element(hits.begin(), hits.end(),
                            [](const Candidate& a, const Candidate& b) {
                                return std::tie(a.sortOrder, a.order) <
                                       std::tie(b.sortOrder, b.order);
                            })
        ->button;
}

void UiEvents::forget(const Button& button) {
    if (pressed_ == &button) {
        pressed_ = nullptr;
    }
}

void UiEvents::process() {
    Input& input = engine_.input();
    if (input.pointerPressedThisFrame) {
        pressed_ = buttonAt(input.pointerPosition);
        if (pressed_ != nullptr) {
            pressed_->pressed_ = true;
        } else {
            engine_.tapAt(input.pointerPosition);
        }
    }
    // Only a press that began on a button belongs to the UI; looking for buttons under a
    // pointer that merely moves would cost a search every frame of a sweep.
    input.pointerOverUI = pressed_ != nullptr;
    if (input.pointerReleasedThisFrame && pressed_ != nullptr) {
        Button* released = pressed_;
        pressed_ = nullptr;
        released->pressed_ = false;
        if (buttonAt(input.pointerPosition) == released && released->isActiveAndEnabled()) {
            released->click();
        }
    } else if (!input.pointerHeld && pressed_ != nullptr) {
        // The pointer went away without a release (the window lost focus): no click.
        pressed_->pressed_ = false;
        pressed_ = nullptr;
        input.pointerOverUI = false;
    }
}

}  // namespace raft::engine
