#pragma once

namespace raft::game {

// The game's one name: the window title, the loading screen and the reminders' title.
// The binary, the data directory and the code keep the working name "raft", so saves
// made before the name was settled are found where they always were.
inline constexpr const char* gameName = "Brinmoor";

}  // namespace raft::game
