#pragma once

#include <cstdint>
#include <vector>

#include "engine/behaviour.hpp"
#include "engine/single_instance.hpp"

namespace raft::engine {
class Animator;
class SceneObject;
}  // namespace raft::engine

namespace raft::game {

enum class HumanStatus : std::int32_t { Normal = 0, Panic = 1, Attack = 2 };

// The fighting figure of one raft level: its animator and the weapon props it holds.
class AttackHuman : public engine::Behaviour {
  public:
    engine::Animator* anim = nullptr;
    engine::SceneObject* rock = nullptr;
    engine::SceneObject* spear = nullptr;
    engine::SceneObject* bow = nullptr;
    engine::SceneObject* arrow = nullptr;

    void EnableWeapon();
    void HideAllWeapons();
};

// The crew's stance: its daily routine, or, while a shark bites, fighting with its weapon
// or panicking without one. Each raft level has a figure of the crew in each stance; the
// one of the current stance is shown where the routine figure stood. It also poses the
// crew member for a repair, at the point beside the part that a raft part's collider
// knows: the crew stands on the raft, so it is handed the place, not the part.
class HumanController : public engine::SingleInstance<HumanController> {
  public:
    HumanStatus currentStatus = HumanStatus::Normal;
    HumanStatus lastStatus = HumanStatus::Normal;
    // One entry per raft level.
    std::vector<engine::SceneObject*> normal;
    std::vector<engine::SceneObject*> panic;
    std::vector<engine::SceneObject*> attack;

    void StartAttack();
    void EndAttack() { currentStatus = HumanStatus::Normal; }
    engine::SceneObject* GetCurrentHuman() const;
    void Repair(const engine::SceneObject* repairPoint);

    void onFrame(float deltaTime) override;

  private:
    void switchStance();
};

}  // namespace raft::game
