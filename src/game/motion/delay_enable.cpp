/*
 * Deactivates target on creation, then activates it on the frame that uses up delay.
 */
#include "game/motion/delay_enable.hpp"

#include <spdlog/spdlog.h>

#include "engine/scene_object.hpp"

namespace raft::game {

void DelayEnable::onCreated() {
    if (target == nullptr) {
        spdlog::warn("delayed show on '{}' has no target; nothing is hidden or shown",
                     sceneObject().name());
        return;
    }
    target->setActive(false);
}

void DelayEnable::onFrame(float deltaTime) {
    // Once delay is used up this returns early, so the target is activated a single time; a NaN
    // delay also stops here.
    if (!(delay > 0.0f)) {
        return;
    }
    delay -= deltaTime;
    if (delay <= 0.0f && target != nullptr) {
        target->setActive(true);
    }
}

}  // namespace raft::game
