/*
 * Runs a timed scale animation: onStart sets the first scale and starts the clock, then onFrame
 * steps towards maxScale and later finalScale.
 */
#include "game/motion/appear_scale_change.hpp"

#include "engine/transform.hpp"

namespace raft::game {

void AppearScaleChange::onCreated() {
    currentStatus = Status::notStarted;
}

void AppearScaleChange::onStart() {
    transform().setLocalScale(startScale);
    DT = 0.0f;
    currentStatus = Status::toMax;
}

void AppearScaleChange::onFrame(float deltaTime) {
    switch (currentStatus) {
        case Status::toMax:
            transform().setLocalScale(
                engine::moveTowards(transform().localScale(), maxScale, speed * deltaTime));
            DT += deltaTime;
            // DT runs on through both phases: with a duration of 0.4 the target switches after 0.2
            // seconds, whether or not maxScale was reached.
            if (DT > duration * 0.5f) {
                currentStatus = Status::toFinal;
            }
            break;
        case Status::toFinal:
            transform().setLocalScale(
                engine::moveTowards(transform().localScale(), finalScale, speed * deltaTime));
            DT += deltaTime;
            // The scale stays where the last step left it, so speed must cover the way to
            // finalScale within the second half.
            if (DT > duration) {
                currentStatus = Status::done;
            }
            break;
        case Status::notStarted:
        case Status::done:
            break;
    }
    // Any other value (a bad editor value) leaves the scale alone.
}

}  // namespace raft::game
