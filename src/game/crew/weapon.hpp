#pragma once

#include <algorithm>
#include <cstdint>

#include "game/state/data_controller.hpp"

namespace raft::game {

// The crew's weapons, by the stored weapon level.
class Weapon {
  public:
    enum class WeaponType : std::int32_t { Empty = 0, Rock = 1, Spear = 2, Bow = 3 };

    // The weapon a stored level stands for. The save's check keeps the level within the
    // weapons, but a caller may hand in any number: a level past the bow is the bow, and one
    // below nothing is no weapon, so every table indexed by it stays in range.
    static WeaponType fromLevel(std::int32_t level) {
        return static_cast<WeaponType>(
            std::clamp<std::int32_t>(level, 0, DataController::highestWeaponLevel));
    }
    static std::int32_t levelOf(WeaponType type) { return static_cast<std::int32_t>(type); }
};

static_assert(static_cast<std::int32_t>(Weapon::WeaponType::Bow) ==
              DataController::highestWeaponLevel);

}  // namespace raft::game
