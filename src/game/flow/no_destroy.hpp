#pragma once

#include "engine/single_instance.hpp"

namespace raft::game {

// Keeps its scene object alive when the scene changes.
class NoDestroy : public engine::SingleInstance<NoDestroy> {
  public:
    void onStart() override;
};

}  // namespace raft::game
