#pragma once

#include <functional>

namespace raft::engine {
class Button;
class Engine;
}  // namespace raft::engine

namespace raft::app {

// Presses a button as a player would: a touch on its centre and a frame, the touch lifted
// and a frame, when nothing lies on top of it there; otherwise (a button under another
// panel, or on a world canvas) by its click and one frame. `frame` plays one frame.
void pressButton(engine::Engine& engine, engine::Button& button,
                 const std::function<void()>& frame);

}  // namespace raft::app
