#pragma once

#include "app/options.hpp"

namespace raft::app {

// Runs the game, in a window or headless, until the script ends, --seconds of game time
// have passed, the window is closed, or a stop signal
// (stop_signals.hpp). Headless runs go at the fixed
// frame time as fast as the machine allows; a window paces them to the target frame rate.
// Returns the process exit code.
int runGame(const Options& options);

}  // namespace raft::app
