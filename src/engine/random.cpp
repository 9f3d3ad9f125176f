/*
 * Turns raw 64-bit draws from one seeded generator into floats and integers within bounds, so
 * results depend on the seed and the order of calls.
 */
#include "engine/random.hpp"

namespace raft::engine {

float Random::value() {
    // 24 random bits cover every float step of [0, 1] and reach 1 exactly.
    constexpr std::uint64_t steps = (1u << 24) - 1u;
    // Shifting by 40 keeps the top 24 of 64 bits, so bits runs from 0 to 16777215.
    const std::uint64_t bits = generator_() >> 40;
    return static_cast<float>(static_cast<double>(bits) / static_cast<double>(steps));
}

float Random::range(float min, float max) {
    // Written as a negation so that a NaN bound also returns min.
    if (!(max > min)) {
        return min;
    }
    const float picked = min + (max - min) * value();
    return picked > max ? max : picked;
}

int Random::range(int min, int max) {
    if (max <= min) {
        return min;
    }
    // Widened first, since a span such as -2000000000 to 2000000000 overflows int.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Rejection keeps every integer equally likely.
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    std::uint64_t draw = generator_();
    while (draw >= limit) {
        draw = generator_();
    }
    return static_cast<int>(min + static_cast<std::int64_t>(draw % span));
}

}  // namespace raft::engine
