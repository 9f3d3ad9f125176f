#pragma once

#include "engine/single_instance.hpp"
#include "game/state/signal.hpp"

namespace raft::engine {
class Label;
}

namespace raft::game {

// Which panels are open: each screen closes them all and opens its own set. It follows the
// voyage and the repair panel, which stand below it and do not know it. Also writes the
// raft level.
class UIController : public engine::SingleInstance<UIController> {
  public:
    engine::Label* levelLabel = nullptr;

    void onStart() override;
    void onFrame(float deltaTime) override;

    void CloseAll();
    void ShowInGameUI();
    void ShowRepairUI();
    void ShowIslandUI();

  private:
    void arrivedAtIsland();

    Signal<>::Connection arrivals_;
    Signal<>::Connection departures_;
    Signal<>::Connection repairWanted_;
    Signal<>::Connection repairDone_;
};

}  // namespace raft::game
