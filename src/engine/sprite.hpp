#pragma once

#include <string>

#include "engine/behaviour.hpp"
#include "engine/colour.hpp"

namespace raft::engine {

// A UI image from the game's sprite atlas, filling the rectangle of the Widget on its
// object, tinted by `colour`. Bars change the widget's width.
class Sprite : public Behaviour {
  public:
    std::string spriteName = "White";
    Colour colour = Colour::white();
};

}  // namespace raft::engine
