#pragma once

#include "engine/behaviour.hpp"

namespace raft::game {

// The parrot on the raft faces the other way every turnInterval seconds.
class Raft_Parrot : public engine::Behaviour {
  public:
    float DT = 0.0f;            // seconds since the last turn
    float turnInterval = 0.0f;  // seconds

    void onFrame(float deltaTime) override;
};

}  // namespace raft::game
