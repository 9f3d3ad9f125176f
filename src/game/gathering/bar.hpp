#pragma once

#include <cstdint>
#include <vector>

#include "engine/behaviour.hpp"
#include "engine/colour.hpp"

namespace raft::engine {
class Sprite;
}

namespace raft::game {

// A progress bar: the fill sprite's width follows a value smoothly over the background's
// full width, and its colour can step through bands.
class Bar : public engine::Behaviour {
  public:
    engine::Sprite* BG_Bar = nullptr;
    engine::Sprite* target_Bar = nullptr;
    std::int32_t maxBarWidth = 0;
    double maxValue = 1.0;
    double currentValue = 0.0;
    double targetValue = 0.0;
    double changeSpeed = 0.0;
    double changeSpeedScaling = 1.0;
    bool instantMove = false;
    bool changeColor = false;
    std::vector<engine::Colour> colors;
    // Lower threshold of each band, ascending, one per entry of `colors`.
    std::vector<std::int32_t> minValues;

    void onCreated() override;
    void onStart() override;
    void onFrame(float deltaTime) override;

    void setValue(double newTargetValue);
    void setValue(double newTargetValue, std::int32_t _changeSpeed);
    void setMaxValue(double newMaxValue);
    void refresh();

  private:
    bool warnedFullValue_ = false;
};

}  // namespace raft::game
