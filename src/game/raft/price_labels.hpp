#pragma once

#include "engine/colour.hpp"
#include "game/state/cost.hpp"

namespace raft::engine {
class Label;
}

namespace raft::game {

// Writes a price into its wood, plastic and metal labels, each in `covered` when the stock
// of its material pays for it and in `shortColour` when it does not, so the player sees
// which material is missing. A label that is not there is skipped.
void showPrice(const Cost& price, engine::Label* wood, engine::Label* plastic, engine::Label* metal,
               const engine::Colour& covered, const engine::Colour& shortColour);

}  // namespace raft::game
