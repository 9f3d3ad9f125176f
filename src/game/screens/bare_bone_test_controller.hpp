#pragma once

#include "engine/single_instance.hpp"

namespace raft::engine {
class Label;
}

namespace raft::game {

// A bare screen for trying the advertisement and notification flows by hand: its buttons
// only say what they would have done, and call neither service.
class BareBoneTestController : public engine::SingleInstance<BareBoneTestController> {
  public:
    engine::Label* resultLabel = nullptr;

    void RV_Onclick();
    void RV_Continue();
    void notificatio_Click();

  private:
    void show(const char* text);
};

}  // namespace raft::game
