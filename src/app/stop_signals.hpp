#pragma once

#include <filesystem>
#include <string_view>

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

// After the start has read `file` (given with `flag`): whether a stop signal has come, and
// if so the one line that says the start ends there and what that leaves (`outcome`). The
// read itself gives up on its wait at once when a stop comes (device/file_io.hpp), so a
// pipe that nobody writes to cannot keep a stopped game from ending.
bool stoppedWhileReading(std::string_view flag, const std::filesystem::path& file,
                         std::string_view outcome);

}  // namespace raft::app
