#pragma once

#include <vector>

#include "engine/behaviour.hpp"

namespace raft::engine {
class SceneObject;
}

namespace raft::game {

// Shows one of several looks, picked at random when the object starts: the others are
// hidden. The pick comes from the game's seeded source, so a run with the same seed shows
// the same looks.
class RandomEnable : public engine::Behaviour {
  public:
    std::vector<engine::SceneObject*> items;
    // The item to show, by its place in items, when it is set before the start (a look that
    // must come back as it was); otherwise one is drawn. After the start, the one shown.
    int pick = -1;

    void onStart() override;
};

}  // namespace raft::game
