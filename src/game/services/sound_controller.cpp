/*
 * Switches music and effects by activating or deactivating the scene objects of their sources,
 * which is why playEffect checks for an active source before playing.
 */
#include "game/services/sound_controller.hpp"

#include "engine/scene_object.hpp"

namespace raft::game {

void SoundController::toggleSound(bool soundOn) {
    for (engine::AudioSource* source : {BGM, SFX1}) {
        if (source != nullptr) {
            source->sceneObject().setActive(soundOn);
        }
    }
}

void SoundController::playEffect() {
    if (SFX1 != nullptr && SFX1->isActiveAndEnabled()) {
        SFX1->play();
    }
}

}  // namespace raft::game
