#pragma once

#include "engine/behaviour.hpp"

namespace raft::engine {
class Label;
class Widget;
}  // namespace raft::engine

namespace raft::game {

// A UI element that floats up its canvas and fades out, then removes itself: the numbers
// that pop off a bitten shark.
class RiseAndFade : public engine::Behaviour {
  public:
    float rise = 0.0f;       // canvas units over its life
    float lifetime = 0.0f;   // seconds
    float holdShare = 0.4f;  // share of the life before the fade starts
    engine::Widget* widget = nullptr;
    engine::Label* label = nullptr;

    void onStart() override;
    void onFrame(float deltaTime) override;

  private:
    float age_ = 0.0f;
    float startY_ = 0.0f;
    float startAlpha_ = 1.0f;
};

}  // namespace raft::game
