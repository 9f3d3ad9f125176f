#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/single_instance.hpp"

namespace raft::game {

class Shark;
class Shark_Attack;

// The register of spawned sharks, the attacking shark's name, and the crew's side of an
// attack: it switches the crew into its stance and lands the crew's hits on the shark.
class SharkController : public engine::SingleInstance<SharkController> {
  public:
    std::vector<Shark*> sharks;
    Shark_Attack* currentAttackingShark = nullptr;
    float damageDT = 0.0f;
    float damageInterval = 0.0f;
    // Seconds between the crew's hits, and the life each hit takes, by weapon level 0 to 3.
    std::array<float, 4> weaponDamageIntervals{};
    std::array<std::int32_t, 4> weaponHitDamage{};
    bool debugTenTimesDamage = false;

    void Initialise();
    void AddShark(Shark& newShark);
    std::string GetSharkName() const;
    void SharkAttackStart();
    void SharkAttackEnd();

    // The registered attacker while its object still exists.
    Shark_Attack* attackingShark() const;

    void onFrame(float deltaTime) override;

  private:
    // The objects of the registered sharks and of the attacker, so a destroyed one reads
    // as gone.
    std::vector<std::uint64_t> sharkIds_;
    std::uint64_t attackingSharkId_ = 0;
};

}  // namespace raft::game
