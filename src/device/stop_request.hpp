#pragma once

namespace raft::device {

// Whether the process has been asked to stop (app/stop_signals.cpp asks on SIGTERM, SIGINT,
// SIGHUP and the like). It lives down here so that what waits on the outside world while
// the game starts (a pipe given as a file, file_io.hpp) can give up the moment it is asked.

// Safe to call from a signal handler: one lock-free store.
void requestStop() noexcept;
bool stopRequested() noexcept;

}  // namespace raft::device
