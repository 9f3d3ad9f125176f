/*
 * Moves a shown value towards a target and sizes the fill from the result. setValue() stores the
 * target and a speed, onFrame() calls refresh() while the two values differ, and refresh() steps
 * the value, then the width and then the colour. The full width is read from the background in
 * onCreated(), before onStart() draws the bar for the first time.
 */
#include "game/gathering/bar.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <spdlog/spdlog.h>

#include "engine/engine.hpp"
#include "engine/sprite.hpp"
#include "engine/widget.hpp"

namespace raft::game {

namespace {

engine::Widget* widgetOf(const engine::Sprite* sprite) {
    return sprite == nullptr ? nullptr : sprite->sceneObject().getBehaviour<engine::Widget>();
}

}  // namespace

void Bar::onCreated() {
    if (const engine::Widget* background = widgetOf(BG_Bar)) {
        maxBarWidth = static_cast<std::int32_t>(background->width());
    } else {
        spdlog::warn("bar on '{}' has no background to take its full width from",
                     sceneObject().name());
    }
}

void Bar::onStart() {
    refresh();
}

void Bar::onFrame(float /*deltaTime*/) {
    if (currentValue != targetValue) {
        refresh();
    }
}

void Bar::setValue(double newTargetValue) {
    if (newTargetValue == targetValue) {
        return;
    }
    targetValue = newTargetValue;
    // Speed is per second and scales with the distance: from 20 to 80 with a scaling of 2 it is
    // 120, so the run takes half a second.
    changeSpeed = std::abs((newTargetValue - currentValue) * changeSpeedScaling);
}

void Bar::setValue(double newTargetValue, std::int32_t _changeSpeed) {
    if (newTargetValue == targetValue) {
        return;
    }
    targetValue = newTargetValue;
    changeSpeed = _changeSpeed;
}

void Bar::setMaxValue(double newMaxValue) {
    maxValue = newMaxValue;
}

void Bar::refresh() {
    if (instantMove) {
        currentValue = targetValue;
    } else {
        const double step = changeSpeed * static_cast<double>(engine().time().deltaTime);
        // The min and max stop the last step exactly on the target, which ends the refreshes from
        // onFrame().
        currentValue = currentValue < targetValue ? std::min(currentValue + step, targetValue)
                                                  : std::max(currentValue - step, targetValue);
    }

    if (engine::Widget* fill = widgetOf(target_Bar)) {
        double width = 0.0;
        if (maxValue > 0.0) {
            width = std::trunc(currentValue / maxValue * maxBarWidth);
        } else if (!warnedFullValue_) {
            warnedFullValue_ = true;
            spdlog::warn("bar on '{}' has a full value of {}; it shows empty", sceneObject().name(),
                         maxValue);
        }
        // A value far past the full one must not overflow the integer width.
        constexpr double limit = std::numeric_limits<std::int32_t>::max();
        // Casting NaN to an integer is undefined, so a non-finite width becomes 0 first.
        width = std::isfinite(width) ? std::clamp(width, -limit, limit) : 0.0;
        fill->setWidth(static_cast<float>(static_cast<std::int32_t>(width)));
    }

    if (changeColor && target_Bar != nullptr) {
        const std::size_t bands = std::min(colors.size(), minValues.size());
        for (std::size_t i = 0; i < bands; ++i) {
            // Later bands overwrite earlier ones, hence the ascending order: with thresholds 0, 30
            // and 60, a value of 50 ends on the second colour.
            if (currentValue > minValues[i]) {
                target_Bar->colour = colors[i];
            }
        }
    }
}

}  // namespace raft::game
