#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace raft::render::synth {

inline constexpr int sampleRate = 44100;
inline constexpr int channels = 2;

// Interleaved stereo 16-bit PCM at `sampleRate`.
struct Pcm {
    std::vector<std::int16_t> samples;
    std::size_t frames() const { return samples.size() / channels; }
    double seconds() const { return static_cast<double>(frames()) / sampleRate; }
};

// The music ("bgm"): a calm 12 s loop of four chords with a soft pluck, a light beat and the
// sea underneath. Notes that ring past the end are folded onto the start, so the loop
// has no seam.
Pcm music();

// The same music a part at a time, for a caller with no thread to build it on: each step
// lays down one instrument, so the work spreads over as many frames as there are steps.
class MusicBuilder {
  public:
    MusicBuilder();
    ~MusicBuilder();
    MusicBuilder(MusicBuilder&&) noexcept;
    MusicBuilder& operator=(MusicBuilder&&) noexcept;

    bool done() const;
    void step();
    // The finished loop (any steps still to run are run first).
    Pcm take();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The catch ("sfx"): a short bright pluck with a splash, about 0.2 s.
Pcm catchSound();

// The PCM as a RIFF/WAVE file in memory, for SDL to load and convert to the device's format.
std::vector<std::uint8_t> wavFile(const Pcm& pcm);

}  // namespace raft::render::synth
