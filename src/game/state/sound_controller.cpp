/*
 * Turns sound on or off by activating the scene objects that hold the two audio sources, skipping
 * unset ones.
 */
#include "game/state/sound_controller.hpp"

#include "engine/scene_object.hpp"

namespace raft::game {

void SoundController::toggleSound(bool soundOn) {
    for (engine::AudioSource* source : {BGM, SFX1}) {
        if (source != nullptr) {
            source->sceneObject().setActive(soundOn);
        }
    }
}

}  // namespace raft::game
