#pragma once

#include <cstdint>

namespace raft::engine {

// The clock of the game loop. deltaTime is scaled by timeScale; the unscaled values are
// what the loop really advanced.
//
// Physics runs at a fixed step of game time, fixedDeltaTime, zero or more times a frame
// (after the frame hooks), so trigger contacts and what the stay hooks accumulate do not
// depend on the frame rate. While a step runs, inFixedStep is true and deltaTime reads
// fixedDeltaTime: a trigger hook reads its step's length where a frame hook reads the
// frame's. A frame longer than maximumDeltaTime (a hitch, a breakpoint) catches up at most
// that much physics time and drops the rest, so one slow frame cannot snowball.
struct Time {
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
    double time = 0.0;  // scaled seconds since the engine started
    double unscaledTime = 0.0;
    int targetFrameRate = -1;  // -1: as fast as the loop goes
    std::uint64_t frameCount = 0;

    // Scaled seconds per physics step. 0 or less steps once per frame with the frame's
    // delta time instead.
    float fixedDeltaTime = 1.0f / 50.0f;
    float maximumDeltaTime = 1.0f / 3.0f;
    bool inFixedStep = false;

    void advance(float unscaledDelta) {
        unscaledDeltaTime = unscaledDelta;
        deltaTime = unscaledDelta * timeScale;
        time += deltaTime;
        unscaledTime += unscaledDelta;
        ++frameCount;
    }
};

}  // namespace raft::engine
