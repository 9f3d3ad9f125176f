#pragma once

#include <filesystem>
#include <memory>

#include "app/options.hpp"

namespace raft::device {
class SaveStore;
}  // namespace raft::device

namespace raft::app {

// Runs the game, in a window or headless, until the script ends, --seconds of game time
// have passed, the window is closed, or a stop signal
// (stop_signals.hpp). Headless runs go at the fixed
// frame time as fast as the machine allows; a window paces them to the target frame rate.
// Returns the process exit code.
int runGame(const Options& options);

// The save in a data directory, or nullptr with the reason logged: a save that another
// game holds, or that belongs to another user, stops a run before anything is played.
std::unique_ptr<device::SaveStore> openSave(const std::filesystem::path& dataDir);

#if defined(__EMSCRIPTEN__)
class GameApp;
// The game the page's frames play, or nullptr before it runs and once it has ended.
GameApp* pageGame();
#endif

}  // namespace raft::app
