#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/single_instance.hpp"

namespace raft::engine {
class SceneObject;
}

namespace raft::game {

// The raft under attack: it shakes the rafts while a shark bites, takes 3 or 4 percent off
// every shown part at each damage tick, and hides the rafts behind full-screen panels.
class AllLevelRaftController : public engine::SingleInstance<AllLevelRaftController> {
  public:
    enum class Status : std::int32_t { WaitingToMove = 0, MovingLeft = 1, RestoringPosition = 2 };

    Status currentStatus = Status::WaitingToMove;
    engine::SceneObject* allLevelRafts = nullptr;
    engine::SceneObject* allRaftsParent = nullptr;
    std::vector<engine::SceneObject*> raftItemsHealth;
    bool attackStarted = false;
    float startDuration = 0.0f;
    float waitDuration = 0.0f;
    float shakeDT = 0.0f;
    float moveDuration = 0.0f;
    float moveSpeed = 0.0f;
    float attackDT = 0.0f;
    float attackInterval = 1.0f;
    std::string debugItemsHealth;

    void onFrame(float deltaTime) override;

    void AttackStarted();
    void AttackStopped();
    void SearchRaftItemsHealth();
    void RefreshRaftItemsDamage();
    void ShowHideAllRiftParent(bool show);

  private:
    void HandleShaking();
};

}  // namespace raft::game
