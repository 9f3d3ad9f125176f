#pragma once

#include <cstdint>

namespace raft::engine {

// The clock of the game loop. deltaTime is scaled by timeScale; the unscaled values are
// what the loop really advanced.
struct Time {
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
    double time = 0.0;  // scaled seconds since the engine started
    double unscaledTime = 0.0;
    int targetFrameRate = -1;  // -1: as fast as the loop goes
    std::uint64_t frameCount = 0;

    void advance(float unscaledDelta) {
        unscaledDeltaTime = unscaledDelta;
        deltaTime = unscaledDelta * timeScale;
        time += deltaTime;
        unscaledTime += unscaledDelta;
        ++frameCount;
    }
};

}  // namespace raft::engine
