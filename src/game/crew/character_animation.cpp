#include "game/crew/character_animation.hpp"

#include <cstddef>

#include <spdlog/spdlog.h>

#include "engine/animation.hpp"
#include "engine/scene_object.hpp"
#include "fx/emote_popup.hpp"

namespace raft::game {

void CharacterAnimation::onCreated() {
    animator = sceneObject().getBehaviour<engine::Animator>();
}

void CharacterAnimation::playAnimationByIndex(std::int32_t index) {
    if (animator == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < animationNames.size(); ++i) {
        animator->setBool(animationNames[i], index >= 0 && static_cast<std::size_t>(index) == i);
    }
}

void CharacterAnimation::playCheerAnimation() {
    playAnimationByIndex(10);
    // Looked up at each cheer rather than held: cheers are rare and a bubble package added
    // later to the figure is picked up.
    if (auto* emote = sceneObject().getBehaviour<fx::EmotePopup>()) {
        emote->show("Happy");
    } else if (!warnedNoEmote_) {
        warnedNoEmote_ = true;
        spdlog::warn("'{}' cheers but has no emote pop-up; it cheers without the Happy emote",
                     sceneObject().name());
    }
}

engine::SceneObject* CharacterAnimation::GetCharacterObject() const {
    return animator != nullptr ? &animator->sceneObject() : nullptr;
}

}  // namespace raft::game
