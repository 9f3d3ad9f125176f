/*
 * Notes the starting height and alpha once, then works both out afresh from the age, so rounding
 * does not build up over frames.
 */
#include "game/motion/rise_and_fade.hpp"

#include <algorithm>

#include "engine/label.hpp"
#include "engine/scene_object.hpp"
#include "engine/widget.hpp"

namespace raft::game {

void RiseAndFade::onStart() {
    startY_ = widget != nullptr ? widget->position.y : 0.0f;
    startAlpha_ = label != nullptr ? label->colour.a : 1.0f;
}

void RiseAndFade::onFrame(float deltaTime) {
    age_ += deltaTime;
    const float t = lifetime > 0.0f ? std::min(age_ / lifetime, 1.0f) : 1.0f;
    if (widget != nullptr) {
        // Quick off the mark, easing to a stop.
        widget->position.y = startY_ + rise * (1.0f - (1.0f - t) * (1.0f - t));
    }
    if (label != nullptr) {
        // With a holdShare of 0.4, t = 0.7 gives 0.5, half the starting alpha. Before 0.4 it is
        // negative and clamps to no fade.
        const float fade = holdShare < 1.0f ? (t - holdShare) / (1.0f - holdShare) : 0.0f;
        label->colour.a = startAlpha_ * (1.0f - std::clamp(fade, 0.0f, 1.0f));
    }
    if (t >= 1.0f) {
        sceneObject().destroy();
    }
}

}  // namespace raft::game
