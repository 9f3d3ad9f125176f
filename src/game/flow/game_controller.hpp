#pragma once

#include "engine/single_instance.hpp"

namespace raft::game {

// Brings the main scene's controllers into their first state, in a fixed order, when the
// scene starts.
class GameController : public engine::SingleInstance<GameController> {
  public:
    void onStart() override;
    // True once the start-up sequence has run: from then on the save holds what a tool
    // writes into it, as the new-game set-up is behind us.
    bool hasStartedUp() const { return startedUp_; }

  private:
    bool startedUp_ = false;
};

}  // namespace raft::game
