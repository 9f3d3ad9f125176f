#pragma once

#include "engine/colour.hpp"

// The colours the panels share, so a panel never drifts from the heads-up display.
namespace raft::scenes::palette {

constexpr engine::Colour ink{0.03f, 0.16f, 0.26f, 1.0f};  // pills, cards and discs
constexpr engine::Colour foam{0.93f, 0.97f, 1.0f, 1.0f};  // text on ink
constexpr engine::Colour sand{0.98f, 0.82f, 0.45f, 1.0f};
constexpr engine::Colour navy{0.05f, 0.18f, 0.30f, 1.0f};  // text on sand
constexpr engine::Colour gainGreen{0.55f, 1.0f, 0.45f, 1.0f};
constexpr engine::Colour lossRed{1.0f, 0.42f, 0.38f, 1.0f};  // losses and what is short
constexpr engine::Colour buyGreen{0.30f, 0.72f, 0.33f, 1.0f};
constexpr engine::Colour greyedOut{0.42f, 0.46f, 0.50f, 1.0f};
constexpr engine::Colour dimmer{0.0f, 0.04f, 0.08f, 0.62f};

}  // namespace raft::scenes::palette
