#pragma once

#include <glm/glm.hpp>

namespace raft::engine {

class Button;
class Engine;

// Turns the pointer into UI clicks and world taps, once a frame before the behaviours
// run. A press on an active button holds it pressed and keeps the press from the world;
// its release on the same button is a click. A press elsewhere taps the collider under it.
class UiEvents {
  public:
    explicit UiEvents(Engine& engine) : engine_(engine) {}

    void process();
    // The topmost active, interactable button under a screen point, if any.
    Button* buttonAt(const glm::vec2& screenPoint) const;
    void forget(const Button& button);

  private:
    Engine& engine_;
    Button* pressed_ = nullptr;
};

}  // namespace raft::engine
