#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/colour.hpp"
#include "engine/single_instance.hpp"

namespace raft::engine {
class Label;
class SceneObject;
}  // namespace raft::engine

namespace raft::fx {

// The floating-text package: a text added at a world position rises and fades on its own
// and removes itself. Styles are named; the game uses "default".
class FloatingTextManager : public engine::SingleInstance<FloatingTextManager> {
  public:
    // How a style looks and moves. The text hangs on a small world canvas facing the camera.
    struct Style {
        std::string name;
        engine::Colour colour = engine::Colour::white();
        // Dark round the glyphs, so a white number reads on sunlit water and pale sky alike.
        engine::Colour outline{0.03f, 0.10f, 0.18f, 0.9f};
        int fontSize = 36;
        bool bold = true;
        float rise = 1.5f;        // world units over its life
        float lifetime = 1.0f;    // seconds
        float holdShare = 0.35f;  // share of the life before the fade starts
        float worldUnitsPerUnit = 0.025f;
    };

    // The styles by name; a name it does not know gets the first (or the built-in one).
    std::vector<Style> styles{Style{"default"}};
    // Texts alive at once; adding past it ends the oldest early.
    std::size_t maxLiveTexts = 24;

    void add(std::string text, const glm::vec3& worldPosition, std::string_view style = "default");
    std::size_t liveTexts() const { return texts_.size(); }

    void onFrame(float deltaTime) override;

  private:
    struct Text {
        engine::SceneObject* object;
        engine::Label* label;
        Style style;  // a copy: the list may change while it floats
        glm::vec3 start;
        float age;
    };

    const Style& styleNamed(std::string_view name);
    static void place(Text& text);

    std::vector<Text> texts_;
    std::string lastUnknownStyle_;
};

}  // namespace raft::fx
