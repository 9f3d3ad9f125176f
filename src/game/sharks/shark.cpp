/*
 * Gives sharks a countdown that removes their object, and the passing kind a looping animation to
 * swim by with until then.
 */
#include "game/sharks/shark.hpp"

#include "engine/animation.hpp"
#include "engine/scene_object.hpp"

namespace raft::game {

bool Shark::countDownLifetime(float deltaTime) {
    // Zero or less means no countdown, so a lifetime of 0 never expires. With 0.05 left, a 0.1
    // second frame gives -0.05: the object is destroyed once, and later calls stop here.
    if (!(autoDestroyDT > 0.0f)) {
        return false;
    }
    autoDestroyDT -= deltaTime;
    if (autoDestroyDT > 0.0f) {
        return false;
    }
    sceneObject().destroy();
    return true;
}

void Shark_NPC::Initialise(SharkType type) {
    currentSharkType = type;
    if (auto* anim = sceneObject().getBehaviour<engine::AnimationPlayer>()) {
        anim->wrapMode = engine::AnimationPlayer::WrapMode::Loop;
    }
    currentStatus = SharkStatus::NPC_Moving;
    autoDestroyDT = lifetime;
}

void Shark_NPC::onFrame(float deltaTime) {
    countDownLifetime(deltaTime);
}

}  // namespace raft::game
