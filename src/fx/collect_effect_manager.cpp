/*
 * Animates collected icons from a start rectangle to a target. A pop only queues a request;
 * onFrame first moves the icons already flying, then turns requests from earlier frames into new
 * ones. Where an icon stands follows from its age alone, through place, and an arrival sets off
 * PunchScale on the target. The records hold plain pointers, so an icon, its widget and its target
 * must stay alive until the record is erased.
 */
#include "fx/collect_effect_manager.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <spdlog/spdlog.h>

#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/widget.hpp"

namespace raft::fx {

namespace {

float easeOutCubic(float t) {
    const float u = 1.0f - t;
    return 1.0f - u * u * u;
}

// The two halves meet at t = 0.5, where both give 0.5, so the speed-up runs into the slow-down
// without a jump.
float easeInOutCubic(float t) {
    if (t < 0.5f) {
        return 4.0f * t * t * t;
    }
    const float u = -2.0f * t + 2.0f;
    return 1.0f - u * u * u * 0.5f;
}

engine::Widget* widgetOf(const engine::SceneObject* object) {
    return object == nullptr ? nullptr : object->getBehaviour<engine::Widget>();
}

// Puts a widget's centre on a canvas point, whatever its anchors.
void centreAt(engine::Widget& widget, const engine::Rect& within, const glm::vec2& canvasPoint) {
    // A rectangle shifts one for one with its position, so adding the gap between the wanted and
    // present centre is enough. The size must be set beforehand, since with an off-centre pivot a
    // resize moves the centre.
    widget.position += canvasPoint - widget.rectIn(within).center();
}

}  // namespace

// Remembers one parent only, which suits icons that share it. The reference is to the cached
// value, so a call for an icon under another parent overwrites it.
const engine::Rect& CollectEffectManager::Layout::within(const Icon& icon) {
    const engine::SceneObject* parent = icon.object->parent();
    if (parent != parent_ || parent == nullptr) {
        parent_ = parent;
        within_ = icon.widget->parentRect();
    }
    return within_;
}

// Measured on first request and then fixed for this Layout's life, which is one onFrame call, so a
// target's tree is climbed once however many icons head there.
glm::vec2 CollectEffectManager::Layout::targetCentre(const engine::Widget& target) {
    for (const auto& [widget, centre] : targets_) {
        if (widget == &target) {
            return centre;
        }
    }
    const glm::vec2 centre = target.rect().center();
    targets_.emplace_back(&target, centre);
    return centre;
}

void CollectEffectManager::pop(int count) {
    if (count <= 0) {
        return;
    }
    if (!iconTemplate.valid()) {
        spdlog::warn("collect effect '{}': no icon template set; nothing pops",
                     sceneObject().name());
        return;
    }
    // Template and target are stored with the request, so changing them afterwards affects later
    // pops only. The start rectangle and maxIcons are read when the icons appear.
    pending_.push_back({count, engine().time().frameCount, iconTemplate, targetRect});
}

// Waiting pops count in full, before maxIcons trims them, so the number can drop when they appear.
std::size_t CollectEffectManager::iconsInFlight() const {
    std::size_t waiting = 0;
    for (const PendingPop& pending : pending_) {
        waiting += static_cast<std::size_t>(pending.count);
    }
    return waiting + icons_.size();
}

void CollectEffectManager::onFrame(float deltaTime) {
    Layout layout;
    // The index advances only past icons that stay; an erase slides the next one into the same
    // slot.
    for (std::size_t i = 0; i < icons_.size();) {
        Icon& icon = icons_[i];
        icon.age += deltaTime;
        if (!place(icon, layout)) {
            ++i;
            continue;
        }
        // The first arrival adds the PunchScale and later ones restart it. On a target without a
        // widget, punch returns without effect.
        if (icon.target != nullptr) {
            auto* punch = icon.target->getBehaviour<PunchScale>();
            (punch != nullptr ? *punch : icon.target->addBehaviour<PunchScale>()).punch();
        }
        // Must come before the erase, after which `icon` would refer to a different record.
        icon.object->destroy();
        icons_.erase(icons_.begin() + static_cast<std::ptrdiff_t>(i));
    }

    // Pops of this frame wait for the next one (see pop); the rest appear now, after the
    // flying icons moved, so they show at the start rectangle on their first frame.
    const std::uint64_t frame = engine().time().frameCount;
    std::vector<PendingPop> due;
    std::erase_if(pending_, [&](PendingPop& pending) {
        if (pending.frame < frame) {
            due.push_back(std::move(pending));
            return true;
        }
        return false;
    });
    for (const PendingPop& pending : due) {
        appear(pending, layout);
    }
}

void CollectEffectManager::appear(const PendingPop& pending, Layout& layout) {
    const engine::Widget* start = widgetOf(startRect);
    if (start == nullptr) {
        spdlog::warn("collect effect '{}': no start rectangle; {} icons dropped",
                     sceneObject().name(), pending.count);
        return;
    }
    const engine::Widget* target = widgetOf(pending.target);
    if (target == nullptr) {
        spdlog::warn("collect effect '{}': no target rectangle; the icons pop and vanish",
                     sceneObject().name());
    }
    const glm::vec2 from = start->rect().center();
    // With 35 icons flying and a limit of 40, a pop of 10 shows 5 and the other 5 are dropped. The
    // floor at 0 covers a limit lowered below the number already flying.
    const int room = std::max(maxIcons - static_cast<int>(icons_.size()), 0);
    const int count = std::min(pending.count, room);
    engine::Random& random = engine().random();
    for (int i = 0; i < count; ++i) {
        engine::SceneObject& object =
            sceneObject().scene().instantiate(pending.icon, &sceneObject());
        engine::Widget* widget = object.getBehaviour<engine::Widget>();
        if (widget == nullptr) {
            spdlog::warn("collect effect '{}': icon template '{}' has no widget",
                         sceneObject().name(), pending.icon.name);
            object.destroy();
            return;
        }
        // Never all on one spot: at least a third of the radius out, in any direction.
        const float angle = random.range(0.0f, 2.0f * std::numbers::pi_v<float>);
        const float distance = spreadRadius * random.range(0.35f, 1.0f);
        // The widget's size is recorded here at full scale, so this has to precede place, which
        // shrinks it. With the default timings the fourth icon (i = 3) departs at 0.22 + 3 * 0.05
        // = 0.37 seconds.
        Icon icon{&object,
                  widget,
                  pending.target,
                  target,
                  widget->size,
                  from,
                  from + distance * glm::vec2(std::cos(angle), std::sin(angle)),
                  spreadDuration + flightStagger * static_cast<float>(i),
                  0.0f};
        // Sets the opening position and size at age 0, as onFrame will not visit this icon until
        // the next frame.
        place(icon, layout);
        icons_.push_back(icon);
    }
}

bool CollectEffectManager::place(Icon& icon, Layout& layout) const {
    // These defaults serve the wait between the end of the spread and the departure: full size, at
    // rest on the spread point.
    glm::vec2 at = icon.spreadTo;
    float sizeShare = 1.0f;
    if (icon.age < spreadDuration) {
        const float k = easeOutCubic(icon.age / spreadDuration);
        at = glm::mix(icon.from, icon.spreadTo, k);
        sizeShare = popStartSize + (1.0f - popStartSize) * k;
    } else if (icon.age >= icon.departure) {
        // An icon departing at 0.32 is halfway at age 0.57, since 0.25 / 0.5 = 0.5. Without a
        // target widget it counts as arrived the moment it would depart.
        const float k = (icon.age - icon.departure) / flightDuration;
        if (k >= 1.0f || icon.targetWidget == nullptr) {
            return true;
        }
        at = glm::mix(icon.spreadTo, layout.targetCentre(*icon.targetWidget), easeInOutCubic(k));
    }
    // Size goes first because centreAt measures the rectangle with the size now set.
    icon.widget->size = icon.size * sizeShare;
    centreAt(*icon.widget, layout.within(icon), at);
    return false;
}

void PunchScale::punch() {
    if (widget_ == nullptr) {
        widget_ = sceneObject().getBehaviour<engine::Widget>();
        if (widget_ == nullptr) {
            return;
        }
    }
    // The resting size is taken only when idle. Taken in mid-swell it would be the enlarged size,
    // and quick arrivals would make the widget grow for good.
    if (!running_) {
        restSize_ = widget_->size;
        running_ = true;
    }
    elapsed_ = 0.0f;
}

void PunchScale::onFrame(float deltaTime) {
    if (!running_) {
        return;
    }
    elapsed_ += deltaTime;
    const float k = elapsed_ / duration;
    // Puts back the exact resting size, discarding any size set by others during the swell.
    if (k >= 1.0f) {
        widget_->size = restSize_;
        running_ = false;
        return;
    }
    // Half a sine wave: no change at either end and the peak at k = 0.5, where a width of 100
    // reaches 118 with the default amount.
    widget_->size = restSize_ * (1.0f + amount * std::sin(std::numbers::pi_v<float> * k));
}

}  // namespace raft::fx
