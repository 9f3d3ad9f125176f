// The one-time rating prompt: a card over everything once the raft has grown a little,
// asking for a rating in the store.

#include <spdlog/spdlog.h>

#include "engine/panel.hpp"
#include "engine/scene.hpp"
#include "game/services/rating_controller.hpp"
#include "scenes/authoring.hpp"
#include "scenes/main_scene_parts.hpp"
#include "tuning/tuning.hpp"

namespace raft::scenes {

namespace {

using authoring::addSprite;
using authoring::addWidget;
using authoring::button;
using authoring::child;
using authoring::text;

// --- editor values ----------------------------------------------------------------------

// A check every five seconds: soon enough that the prompt follows the upgrade that earned
// it, rarely enough to cost nothing.
constexpr float checkSeconds = 5.0f;
constexpr glm::vec2 cardSize{440.0f, 400.0f};
constexpr glm::vec2 answerSize{190.0f, 72.0f};
constexpr float answerGap = 16.0f;  // between the two answers

// ---------------------------------------------------------------------------------------

}  // namespace

void buildRatingPanel(engine::Scene& scene) {
    engine::SceneObject* canvas = scene.findByName("HUDCanvas");
    if (canvas == nullptr) {
        spdlog::error("main scene: no heads-up canvas; the rating prompt is left out");
        return;
    }
    // The controller checks while the panel is closed, so it is not on the panel.
    auto& rating = scene.createObject("RatingController").addBehaviour<game::RatingController>();
    rating.checkInterval = checkSeconds;

    auto& panel = canvas->createChild("RatingUI");
    addWidget(panel, engine::Anchor::Stretch, {}, {});
    panel.addBehaviour<engine::Panel>();
    rating.UI = &panel;

    addSprite(child(panel, "Dim", engine::Anchor::Stretch, {}, {}), "White",
              tuning::of(scene).colour("palette.dimmer"));
    auto& card = child(panel, "Card", engine::Anchor::Center, {0, 20}, cardSize);
    addSprite(card, "Panel", tuning::of(scene).colour("palette.ink"));
    addSprite(child(card, "Face", engine::Anchor::Top, {0, -22}, {84, 84}), "Emote_Happy",
              engine::Colour::white());
    text(card, "Question", {0, -120}, {420, 40}, "Enjoying the raft?", 32,
         tuning::of(scene).colour("palette.sand"));
    text(card, "Stars", {0, -170}, {420, 44}, "\u2605\u2605\u2605\u2605\u2605", 36,
         tuning::of(scene).colour("palette.sand"));
    text(card, "Ask", {0, -228}, {420, 28}, "Would you rate it in the store?", 22,
         tuning::of(scene).colour("palette.foam"));
    text(card, "Thanks", {0, -258}, {420, 26}, "It helps the crew a lot.", 18,
         tuning::of(scene).colour("palette.foam"));

    const float answerX = (answerSize.x + answerGap) * 0.5f;
    auto& no = button(card, "ratingNoButton", engine::Anchor::Bottom, {-answerX, 24}, answerSize,
                      "Button", tuning::of(scene).colour("palette.greyedOut"));
    no.onClick = [&rating] { rating.NoOnClick(); };
    text(no.sceneObject(), "Text", {0, -18}, {180, 36}, "NO THANKS", 24, engine::Colour::white());
    auto& yes = button(card, "ratingYesButton", engine::Anchor::Bottom, {answerX, 24}, answerSize,
                       "Button", tuning::of(scene).colour("palette.buyGreen"));
    yes.onClick = [&rating] { rating.YesOnClick(); };
    text(yes.sceneObject(), "Text", {0, -18}, {180, 36}, "RATE IT", 26, engine::Colour::white());

    panel.setActive(false);
}

}  // namespace raft::scenes
