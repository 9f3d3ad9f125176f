#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <type_traits>

#include "compat/numbers_text.hpp"

// Numbers from the command line and QA scripts: the whole text or nothing, no sign
// wrapping round, nothing infinite.
namespace raft::app {

// The longest stretch of game time one run or one `wait` may ask for: about 116 days.
inline constexpr double maxRunSeconds = 1e7;
// How far scripts may move the wall clock forward, in all: a century.
inline constexpr double maxClockSeconds = 100.0 * 365.25 * 24.0 * 3600.0;

template <class T>
std::optional<T> parseNumber(std::string_view s) {
    T value{};
    const auto* end = s.data() + s.size();
    auto [ptr, ec] = compat::fromChars(s.data(), end, value);
    if (ec != std::errc() || ptr != end || s.empty()) {
        return std::nullopt;
    }
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) {
            return std::nullopt;
        }
    }
    return value;
}

}  // namespace raft::app
