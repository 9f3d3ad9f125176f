#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/single_instance.hpp"

namespace raft::engine {
class SceneObject;
}

namespace raft::game {

// The raft under attack: it shakes the rafts while a shark bites, takes a few percent off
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
    float attackInterval = 0.0f;
    // What one damage tick takes off each shown part, in percent, both ends drawn.
    int leastBite = 0;
    int mostBite = 0;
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
