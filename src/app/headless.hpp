#pragma once

#include "app/options.hpp"

namespace raft::app {

// Runs the game without a window at the fixed frame time, as fast as the machine allows,
// until the script ends, --seconds of game time have passed, or SIGINT/SIGTERM. Returns
// the process exit code.
int runHeadless(const Options& options);

}  // namespace raft::app
