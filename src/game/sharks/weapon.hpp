#pragma once

#include <algorithm>
#include <cstdint>

namespace raft::game {

// The crew's weapons, by the stored weapon level.
class Weapon {
  public:
    enum class WeaponType : std::int32_t { Empty = 0, Rock = 1, Spear = 2, Bow = 3 };

    // The weapon a stored level stands for. A save can hold any number here (the debug
    // panel counts past the bow, a hand-edited save below 0): a level past the bow is the
    // bow, and one below nothing is no weapon, so every table indexed by it stays in range.
    static WeaponType fromLevel(std::int32_t level) {
        return static_cast<WeaponType>(std::clamp<std::int32_t>(level, 0, 3));
    }
    static std::int32_t levelOf(WeaponType type) { return static_cast<std::int32_t>(type); }
};

}  // namespace raft::game
