#pragma once

#include <string>

namespace raft::app {

class GameApp;

// Every persistent value as the game reads it, the active scene and its active panels, the
// call-backs scheduled and the tuning in force: what a script's `dump` writes.
std::string dumpState(GameApp& app);

}  // namespace raft::app
