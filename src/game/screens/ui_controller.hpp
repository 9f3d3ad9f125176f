#pragma once

#include "engine/single_instance.hpp"

namespace raft::engine {
class Label;
}

namespace raft::game {

// Which panels are open: each screen closes them all and opens its own set. Also writes
// the raft level.
class UIController : public engine::SingleInstance<UIController> {
  public:
    engine::Label* levelLabel = nullptr;

    void onFrame(float deltaTime) override;

    void CloseAll();
    void ShowInGameUI();
    void ShowRepairUI();
    void ShowIslandUI();
};

}  // namespace raft::game
