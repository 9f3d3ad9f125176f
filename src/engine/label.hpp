#pragma once

#include <string>

#include "engine/behaviour.hpp"
#include "engine/colour.hpp"

namespace raft::engine {

// A UI text element. The presentation draws it; the game only sets its fields.
class Label : public Behaviour {
  public:
    std::string text;
    Colour colour = Colour::white();
    float scale = 1.0f;
};

}  // namespace raft::engine
