#pragma once

namespace raft::engine {

// Red, green, blue and alpha, each 0 to 1.
struct Colour {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    friend bool operator==(const Colour&, const Colour&) = default;

    static constexpr Colour white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Colour black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
};

}  // namespace raft::engine
