#pragma once

#include <cstdint>
#include <random>

namespace raft::engine {

// The game's one random source. Seeded once, so a headless run with the same seed and
// the same script plays out the same way.
class Random {
  public:
    explicit Random(std::uint64_t seed = 0) : generator_(seed), seed_(seed) {}

    void reseed(std::uint64_t seed) {
        generator_.seed(seed);
        seed_ = seed;
    }
    std::uint64_t seed() const { return seed_; }

    // A float from min to max, both ends included; min when max <= min.
    float range(float min, float max);
    // An integer from min to max, max excluded; min when max <= min.
    int range(int min, int max);
    // A float from 0 to 1, both ends included.
    float value();

  private:
    std::mt19937_64 generator_;
    std::uint64_t seed_;
};

}  // namespace raft::engine
