#pragma once

#include <memory>

namespace raft::engine {
class Engine;
}

namespace raft::render {

// The game's sound through SDL2_mixer. The clips the scenes name ("bgm", "sfx") are
// synthesised at start-up, so nothing has to be downloaded. Each frame, every audio source
// that is playing and active is heard, and the others are silent.
class Audio {
  public:
    // Without an audio device the game simply runs silent (one log line).
    Audio();
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    void update(const engine::Engine& engine);
    bool available() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace raft::render
