#pragma once

namespace raft::engine {
class Engine;
}

namespace raft::game {

// After something outside the game's own play wrote levels or health into the save (a
// script's set, a test, a benchmark): the upgrade panel and the raft it shows follow the
// new values at once, as they would at the next frame, and the damage counts the parts of
// the raft now shown.
// Works on whatever part of the main scene is awake in that engine; does nothing outside it.
void followSave(engine::Engine& engine);

}  // namespace raft::game
