#pragma once

#include <string>

#include "engine/behaviour.hpp"

namespace raft::engine {

// A sound on a scene object. It is heard while its object is active and it is playing;
// the presentation layer does the playing.
class AudioSource : public Behaviour {
  public:
    std::string clip;
    bool loop = false;
    bool playOnAwake = false;
    float volume = 1.0f;

    bool isPlaying() const { return playing_ && isActiveAndEnabled(); }
    void play() { playing_ = true; }
    void stop() { playing_ = false; }

    void onCreated() override {
        if (playOnAwake) {
            playing_ = true;
        }
    }

  private:
    bool playing_ = false;
};

}  // namespace raft::engine
