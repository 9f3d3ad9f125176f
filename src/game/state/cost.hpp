#pragma once

namespace raft::game {

// A price in the three materials. Every price formula returns a fresh one.
struct Cost {
    double wood = 0.0;
    double plastic = 0.0;
    double metal = 0.0;
};

}  // namespace raft::game
