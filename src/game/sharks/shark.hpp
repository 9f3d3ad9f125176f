#pragma once

#include <cstdint>

#include "engine/behaviour.hpp"

namespace raft::game {

enum class SharkType : std::int32_t { NPC_WalkPass = 0, AttackShark = 1 };

enum class SharkStatus : std::int32_t {
    NPC_Moving = 0,
    Attack_MovingToAttackPoint = 1,
    Attacking = 2,
    Leaving = 3,
    Dying = 4,
    Dead = 5,
};

// What both kinds of shark share: which kind it is, where it is in its life, and how long
// it has left before it is removed.
class Shark : public engine::Behaviour {
  public:
    SharkType currentSharkType = SharkType::NPC_WalkPass;
    SharkStatus currentStatus = SharkStatus::NPC_Moving;
    float autoDestroyDT = 0.0f;

  protected:
    // Counts the lifetime down; true in the frame it runs out, when the object has been
    // marked for removal at the end of the frame.
    bool countDownLifetime(float deltaTime);
};

// A passing shark: scenery that swims by on its template's own motion and is gone after
// its lifetime.
class Shark_NPC : public Shark {
  public:
    float lifetime = 0.0f;

    void Initialise(SharkType type);
    void onFrame(float deltaTime) override;
};

}  // namespace raft::game
