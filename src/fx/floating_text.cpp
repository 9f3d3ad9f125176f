/*
 * Each added text becomes its own scene object with a world canvas and a label, driven by one
 * record in texts_. add makes room, builds the object and appends the record; onFrame then ages
 * the records and either removes one or has place work out its height and opacity from its age.
 * Records stay in the order they were added, which is how add finds the oldest at the front.
 */
#include "fx/floating_text.hpp"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/canvas.hpp"
#include "engine/label.hpp"
#include "engine/scene_object.hpp"
#include "engine/widget.hpp"

namespace raft::fx {

namespace {

// Room for "+1,234.5K" at the largest font the styles use.
constexpr glm::vec2 canvasSize{320.0f, 80.0f};

}  // namespace

const FloatingTextManager::Style& FloatingTextManager::styleNamed(std::string_view name) {
    static const Style builtIn{"default"};
    for (const Style& style : styles) {
        if (style.name == name) {
            return style;
        }
    }
    // Remembers just the last unknown name: one name asked for again and again warns once, while
    // two unknown names taking turns warn each time.
    if (name != lastUnknownStyle_) {
        lastUnknownStyle_ = std::string(name);
        spdlog::warn("floating text: no style named '{}'; using '{}'", name,
                     styles.empty() ? builtIn.name : styles.front().name);
    }
    return styles.empty() ? builtIn : styles.front();
}

void FloatingTextManager::add(std::string text, const glm::vec3& worldPosition,
                              std::string_view style) {
    // A burst of catches must not pile up texts without end.
    while (!texts_.empty() && texts_.size() >= std::max<std::size_t>(maxLiveTexts, 1)) {
        texts_.front().object->destroy();
        texts_.erase(texts_.begin());
    }

    Text entry{nullptr, nullptr, styleNamed(style), worldPosition, 0.0f};
    auto& object = sceneObject().createChild("FloatingText");
    auto& canvas = object.addBehaviour<engine::Canvas>();
    canvas.mode = engine::Canvas::Mode::World;
    canvas.size = canvasSize;
    canvas.worldUnitsPerUnit = entry.style.worldUnitsPerUnit;

    auto& textObject = object.createChild("Text");
    textObject.addBehaviour<engine::Widget>().anchorTo(engine::Anchor::Stretch).size = {0.0f, 0.0f};
    auto& label = textObject.addBehaviour<engine::Label>();
    label.text = std::move(text);
    label.fontSize = entry.style.fontSize;
    label.bold = entry.style.bold;
    label.colour = entry.style.colour;
    label.outline = entry.style.outline;

    entry.object = &object;
    entry.label = &label;
    // Applies the pose and opacity for age 0 now, so the text does not wait for the next onFrame
    // to reach its start.
    place(entry);
    texts_.push_back(entry);
}

void FloatingTextManager::onFrame(float deltaTime) {
    for (std::size_t i = 0; i < texts_.size();) {
        Text& text = texts_[i];
        text.age += deltaTime;
        if (text.age >= text.style.lifetime) {
            text.object->destroy();
            // The erase moves the next record into slot i and leaves `text` stale, so the loop
            // goes on without using `text` or advancing i.
            texts_.erase(texts_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        place(text);
        ++i;
    }
}

void FloatingTextManager::place(Text& text) {
    const Style& style = text.style;
    const float life = std::clamp(text.age / std::max(style.lifetime, 1e-3f), 0.0f, 1.0f);
    // Quick off the water, slowing as it goes; readable in full before it fades.
    const float rise = 1.0f - (1.0f - life) * (1.0f - life);
    text.object->transform().setPosition(text.start + glm::vec3(0.0f, style.rise * rise, 0.0f));
    // With holdShare 0.35 the style's full alpha lasts until life 0.35; at life 0.675 the factor
    // is 1 - 0.325 / 0.65 = 0.5. The cap at 0.99 keeps the divisor above zero.
    const float hold = std::clamp(style.holdShare, 0.0f, 0.99f);
    const float fade = life <= hold ? 1.0f : 1.0f - (life - hold) / (1.0f - hold);
    text.label->colour.a = style.colour.a * fade;
}

}  // namespace raft::fx
