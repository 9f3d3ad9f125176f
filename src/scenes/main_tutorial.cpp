// The first-run hints on the heads-up canvas, over the upgrade panel and the voyage meter
// and under the panels that open over play. None of them holds a button, so a press goes
// through a hand or a caption to the sea or the button under it.

#include <spdlog/spdlog.h>

#include "engine/panel.hpp"
#include "engine/scene.hpp"
#include "engine/widget.hpp"
#include "game/screens/tutorial_controller.hpp"
#include "scenes/authoring.hpp"
#include "scenes/main_scene_parts.hpp"
#include "tuning/tuning.hpp"

namespace raft::scenes {

namespace {

using authoring::addLabel;
using authoring::addSprite;
using authoring::addWidget;
using authoring::child;

// --- editor values: a 540 x 960 portrait screen, y up from the bottom edge --------------

// Every caption sits in one place: a sand pill over the sea just above the upgrade cards
// (whose tops are 234 up), where nothing drifts that a player needs to see.
constexpr glm::vec2 captionSize{390.0f, 42.0f};
constexpr float captionBottom = 248.0f;
constexpr int captionFontSize = 20;

// The hand points up with its fingertip near its top left; the fingertip is what a hint
// places.
constexpr glm::vec2 handSize{72.0f, 72.0f};
constexpr glm::vec2 fingertip{0.375f, 0.94f};  // of the hand's rectangle, from its lower left

// The sweep runs down the lane right of the raft, where materials pass a thumb's width
// from the first raft's edge (x 355), from below the counters to level with the stern.
constexpr glm::vec2 sweepFrom{405.0f, 660.0f};
constexpr glm::vec2 sweepTo{420.0f, 400.0f};
constexpr float sweepWave = 36.0f;
constexpr float sweepSeconds = 2.4f;
constexpr float sweepRest = 0.5f;
constexpr glm::vec2 touchRingSize{46.0f, 46.0f};

// The tapping hand lands on a buy button right of its word, so UPGRADE stays readable.
constexpr glm::vec2 buttonTouchOffset{84.0f, 16.0f};
constexpr float tapDepth = 14.0f;
constexpr float tapSeconds = 0.9f;
constexpr float repairShownSeconds = 12.0f;

// -------------------------------------------------------------------------------------

engine::SceneObject& hintGroup(engine::SceneObject& root, const char* name) {
    auto& group = root.createChild(name);
    addWidget(group, engine::Anchor::Stretch, {}, {});
    // A panel, so a QA dump lists the hint on screen.
    group.addBehaviour<engine::Panel>();
    group.setActive(false);
    return group;
}

engine::Label& caption(engine::SceneObject& group, const char* text) {
    auto& pill =
        child(group, "Caption", engine::Anchor::Bottom, {0.0f, captionBottom}, captionSize);
    addSprite(pill, "Panel", tuning::of(group).colour("palette.sand"));
    auto& line = child(pill, "Text", engine::Anchor::Stretch, {}, {});
    return addLabel(line, text, captionFontSize, tuning::of(group).colour("palette.navy"),
                    engine::Label::Align::Center);
}

engine::Widget& hand(engine::SceneObject& group) {
    auto& object = group.createChild("Hand");
    auto& widget = addWidget(object, engine::Anchor::BottomLeft, {}, handSize);
    widget.pivot = fingertip;
    addSprite(object, "Hand", engine::Colour::white());
    return widget;
}

}  // namespace

void buildTutorial(engine::Scene& scene) {
    engine::SceneObject* canvas = scene.findByName("HUDCanvas");
    if (canvas == nullptr) {
        spdlog::error("main scene: no heads-up canvas; the first-run hints are left out");
        return;
    }
    // The controller stays awake on an object of its own while every hint is hidden.
    auto& hints = scene.createObject("TutorialController").addBehaviour<game::TutorialController>();
    auto& root = canvas->createChild("Hints");
    addWidget(root, engine::Anchor::Stretch, {}, {});

    auto& sweep = hintGroup(root, "SweepHint");
    caption(sweep, "Hold and sweep to catch");
    // The ring under the finger while it holds, drawn before the hand so the hand is on top.
    auto& ring = sweep.createChild("Touch");
    addWidget(ring, engine::Anchor::BottomLeft, sweepFrom, touchRingSize).pivot = {0.5f, 0.5f};
    addSprite(ring, "Circle", tuning::of(scene).colour("palette.tutorial.touchRing"));
    hints.sweepHint = &sweep;
    hints.sweepTouch = &ring;
    hints.sweepHand = &hand(sweep);
    hints.sweepFrom = sweepFrom;
    hints.sweepTo = sweepTo;
    hints.sweepWave = sweepWave;
    hints.sweepSeconds = sweepSeconds;
    hints.sweepRest = sweepRest;

    auto& upgrade = hintGroup(root, "UpgradeHint");
    caption(upgrade, "Tap UPGRADE for a bigger raft");
    hints.upgradeHint = &upgrade;
    hints.upgradeHand = &hand(upgrade);
    hints.buttonTouchOffset = buttonTouchOffset;

    auto& repair = hintGroup(root, "RepairHint");
    caption(repair, "Tap a damaged part to repair it");
    hints.repairHint = &repair;
    hints.repairHand = &hand(repair);
    hints.repairShownSeconds = repairShownSeconds;

    hints.handSize = handSize;
    hints.tapDepth = tapDepth;
    hints.tapSeconds = tapSeconds;
}

}  // namespace raft::scenes
