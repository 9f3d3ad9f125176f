#pragma once

namespace raft::app {

// Every signal that would end the process by default, and that a program may catch, asks
// the run to stop at its next frame instead, so it ends as any run does: the save
// committed and folded in, exit code 0. That is SIGINT and SIGTERM, SIGHUP (the terminal
// closed), SIGQUIT, the user and timer signals and the real-time ones. SIGPIPE (the log
// going to a pipe that closed) and SIGXFSZ (a file-size limit reached) are ignored, so the
// write fails with an error the game handles as it handles a full disk. Faults (SIGSEGV
// and the like) keep their default. Installed first thing in main(), before any option is
// read, so no signal slips in before the handlers.
void installStopSignals();

// Whether a stop signal has arrived since the start.
bool stopSignalled();

}  // namespace raft::app
