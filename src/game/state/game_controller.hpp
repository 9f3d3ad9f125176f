#pragma once

#include "engine/behaviour.hpp"

namespace raft::game {

// Brings the main scene's controllers into their first state, in a fixed order, when the
// scene starts.
class GameController : public engine::Behaviour {
  public:
    void onStart() override;
};

}  // namespace raft::game
