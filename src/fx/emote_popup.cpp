#include "fx/emote_popup.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/canvas.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"
#include "engine/widget.hpp"

namespace raft::fx {

namespace {

constexpr glm::vec2 canvasSize{100.0f, 100.0f};

// The pop: a damped spring that overshoots to about 1.2 a third of the way in and lands on
// exactly 1, over a fifth of the life (never more than a third of a second, so a long
// emote does not swell slowly). The exit pulls in a touch before it drops to nothing.
constexpr float swellShare = 0.2f;
constexpr float swellMax = 0.35f;
constexpr float shrinkShare = 0.18f;
constexpr float shrinkMax = 0.3f;
constexpr float springDamping = 4.5f;
constexpr float springTurns = 1.25f;  // half-waves of the wobble: cos reaches 0 at the end
constexpr float anticipation = 1.70158f;

// A slow bob, high enough to catch the eye, low enough not to look like a jump.
constexpr float bobHeight = 0.06f;
constexpr float bobsPerSecond = 1.4f;

float swell(float x) {
    return 1.0f - std::exp(-springDamping * x) *
                      std::cos(2.0f * std::numbers::pi_v<float> * springTurns * x);
}

float shrink(float y) {
    return 1.0f - ((anticipation + 1.0f) * y * y * y - anticipation * y * y);
}

}  // namespace

bool EmotePopup::show(std::string_view name) {
    const auto found = std::find_if(emotes.begin(), emotes.end(),
                                    [name](const Emote& e) { return e.name == name; });
    if (found == emotes.end()) {
        return false;
    }
    removeBubble();

    auto& bubble = sceneObject().createChild("EmoteBubble");
    auto& canvas = bubble.addBehaviour<engine::Canvas>();
    canvas.mode = engine::Canvas::Mode::World;
    canvas.size = canvasSize;
    auto& picture = bubble.createChild("Picture");
    picture.addBehaviour<engine::Widget>().anchorTo(engine::Anchor::Stretch).size = {0.0f, 0.0f};
    picture.addBehaviour<engine::Sprite>().spriteName = found->spriteName;

    bubble_ = &bubble;
    bubbleId_ = bubble.id();
    canvas_ = &canvas;
    age_ = 0.0f;
    place();
    return true;
}

void EmotePopup::onFrame(float deltaTime) {
    if (bubble_ == nullptr) {
        return;
    }
    if (!bubbleAlive()) {
        bubble_ = nullptr;
        canvas_ = nullptr;
        return;
    }
    age_ += deltaTime;
    if (age_ >= lifetime) {
        removeBubble();
        return;
    }
    place();
}

void EmotePopup::onDestroyed() {
    // The bubble is a child and goes with the character.
    bubble_ = nullptr;
    canvas_ = nullptr;
}

// Something else may have cleared the character's children; then the bubble is gone (or
// going) and must not be touched. A character has a handful of children, so the look costs
// little, and only while a bubble is up.
bool EmotePopup::bubbleAlive() const {
    const auto& children = sceneObject().children();
    return std::any_of(children.begin(), children.end(), [this](const auto& child) {
        return child->id() == bubbleId_ && !child->isDestroyed();
    });
}

void EmotePopup::removeBubble() {
    if (bubble_ != nullptr && bubbleAlive()) {
        bubble_->destroy();
    }
    bubble_ = nullptr;
    canvas_ = nullptr;
}

void EmotePopup::place() {
    const float life = std::max(lifetime, 1e-3f);
    const float swellTime = std::min(life * swellShare, swellMax);
    const float shrinkTime = std::min(life * shrinkShare, shrinkMax);
    float scale = 1.0f;
    if (age_ < swellTime) {
        scale = swell(age_ / swellTime);
    } else if (age_ > life - shrinkTime) {
        scale = shrink(std::clamp((age_ - (life - shrinkTime)) / shrinkTime, 0.0f, 1.0f));
    }
    scale = std::max(scale, 0.0f);
    canvas_->worldUnitsPerUnit = worldUnitsPerUnit * scale;
    // It grows up out of the speaker rather than about its own middle: at full size it
    // sits at `offset`, smaller it sinks toward its foot.
    const float rise = (scale - 1.0f) * 0.5f * canvasSize.y * worldUnitsPerUnit;
    const float bob = bobHeight * std::sin(2.0f * std::numbers::pi_v<float> * bobsPerSecond * age_);
    bubble_->transform().setLocalPosition(offset + glm::vec3(0.0f, rise + bob, 0.0f));
}

}  // namespace raft::fx
