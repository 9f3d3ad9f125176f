#pragma once

#include "engine/audio_source.hpp"
#include "engine/single_instance.hpp"

namespace raft::game {

// The sound switch: music and effects are heard while their objects are active.
class SoundController : public engine::SingleInstance<SoundController> {
  public:
    engine::AudioSource* BGM = nullptr;
    engine::AudioSource* SFX1 = nullptr;

    void toggleSound(bool soundOn);
    // The effect sound, from its start; silent while the sound is off.
    void playEffect();
    // Phones without a vibration motor are the norm for this game; nothing calls it.
    void vibrate() {}
};

}  // namespace raft::game
