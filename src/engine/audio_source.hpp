#pragma once

#include <cstdint>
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
    // Starts the clip from its beginning, also when it is sounding already.
    void play() {
        playing_ = true;
        ++plays_;
    }
    void stop() { playing_ = false; }
    // How often play() has been called: the presentation starts the clip over when it moves.
    std::uint64_t plays() const { return plays_; }

    void onCreated() override {
        if (playOnAwake) {
            play();
        }
    }

  private:
    bool playing_ = false;
    std::uint64_t plays_ = 0;
};

}  // namespace raft::engine
