#pragma once

#include <string>

#include "engine/behaviour.hpp"
#include "engine/colour.hpp"

namespace raft::engine {

// A UI text element, laid out by the Widget on its object. The presentation draws it;
// the game only sets its fields.
class Label : public Behaviour {
  public:
    enum class Align { Left, Center, Right };

    std::string text;
    Colour colour = Colour::white();
    float scale = 1.0f;
    int fontSize = 28;  // in canvas units, before `scale`
    Align align = Align::Center;
    bool bold = false;
    // A text too wide for the label's rectangle is drawn smaller, down to a floor; past
    // that, a label that may wrap breaks between words onto more lines.
    bool wrap = false;
    // Drawn round every glyph when not fully transparent (fading with the text), so the
    // text reads on any background.
    Colour outline{0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace raft::engine
