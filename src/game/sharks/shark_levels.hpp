#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "game/state/data_controller.hpp"

namespace raft::game::sharkLevels {

// The highest shark level whose life still fits a 32-bit integer.
inline constexpr std::int32_t highest = DataController::highestSharkLevel;

// The level a stored value stands for. Levels start at 1 and only grow, so a save with 0,
// a negative number or one past `highest` is a hand-edited one: the shark is then the
// first one, or the last, and nothing derived from the level wraps or divides by zero.
inline std::int32_t shown(std::int32_t stored) {
    return std::clamp<std::int32_t>(stored, 1, highest);
}

inline std::int32_t saturatingIncrement(std::int32_t value) {
    return value == std::numeric_limits<std::int32_t>::max() ? value : value + 1;
}

// One level up from the level shown, when a killed shark is removed.
void raise();

}  // namespace raft::game::sharkLevels
