#pragma once

namespace raft::game {

// A view of stored values that keeps itself current: each frame it looks whether what it
// shows has changed in the store since it last drew, and draws again if so. Whoever writes
// into the store outside the game's frames (a script's set, a test, a benchmark) has every
// follower look at once through followStore(); nothing in play calls it, and no writer
// needs to know which views there are.
class StoreFollower {
  public:
    virtual ~StoreFollower() = default;
    virtual void followStore() = 0;
};

}  // namespace raft::game
