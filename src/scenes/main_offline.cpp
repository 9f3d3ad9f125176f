// The offline-earnings panel: opens over everything when the player comes back after a
// while, shows how long they were away and what the raft gathered, and pays it out.

#include <array>

#include <spdlog/spdlog.h>

#include "engine/panel.hpp"
#include "engine/scene.hpp"
#include "game/gathering/counting_display.hpp"
#include "game/offline/offline_controller.hpp"
#include "game/services/rewarded_offer.hpp"
#include "scenes/authoring.hpp"
#include "scenes/main_scene_parts.hpp"
#include "tuning/tuning.hpp"

namespace raft::scenes {

namespace {

using authoring::addLabel;
using authoring::addSprite;
using authoring::addWidget;
using authoring::button;
using authoring::child;
using authoring::text;
using Align = engine::Label::Align;

// --- editor values ----------------------------------------------------------------------

constexpr float stampRefreshSeconds = 2.0f;
constexpr glm::vec2 cardSize{450.0f, 560.0f};
constexpr float rowGap = 64.0f;
// Rows sit 196, 260 and 324 below the card's top. At 56 tall with a step of 64 they leave 8
// between them. A fourth row would land at 388, on top of the ad button placed at 394.
constexpr float firstRowTop = 196.0f;
// Each entry is both the row's object name and its icon's sprite name, and its position is the
// index the rows are built with.
constexpr const char* materialIcons[] = {"Wood", "Plastic", "Metal"};

// ---------------------------------------------------------------------------------------

// An amount that rolls up from 0 when the panel opens.
game::CountingDisplay& earnedRow(engine::SceneObject& card, int index) {
    // The index is not checked, so it must be 0 to 2. Offsets from a top anchor run downwards as
    // negatives: index 2 gives -(196 + 64 * 2) = -324.
    auto& row = child(card, materialIcons[index], engine::Anchor::Top,
                      {0.0f, -(firstRowTop + rowGap * static_cast<float>(index))}, {300, 56});
    addSprite(row, "Panel", tuning::of(card).colour("palette.navy"));
    addSprite(child(row, "Icon", engine::Anchor::Left, {32, 0}, {44, 44}), materialIcons[index],
              engine::Colour::white());
    auto& amount = child(row, "Amount", engine::Anchor::Stretch, {30, 0}, {-90, 0});
    addLabel(amount, "0", 28, tuning::of(card).colour("palette.foam"), Align::Left);
    auto& counter = amount.addBehaviour<game::CountingDisplay>();
    counter.addComma = true;
    counter.prefix = "+";
    // The same palette entry the label was given above, so change both together.
    counter.normalColor = tuning::of(card).colour("palette.foam");
    return counter;
}

}  // namespace

// The heads-up canvas is looked up by name, so whatever creates it has to run before this.
void buildOfflinePanel(engine::Scene& scene) {
    engine::SceneObject* canvas = scene.findByName("HUDCanvas");
    if (canvas == nullptr) {
        spdlog::error("main scene: no heads-up canvas; the offline panel is left out");
        // Leaving here, before anything is created, means a scene without the canvas gets no
        // offline controller either, not one with unset panel and label pointers.
        return;
    }
    // The controller keeps the stamp fresh and hears focus changes while the panel is
    // closed, so it lives beside the panel, not on it.
    auto& offline = scene.createObject("OfflineController").addBehaviour<game::OfflineController>();
    auto& panel = canvas->createChild("OfflineUI");
    addWidget(panel, engine::Anchor::Stretch, {}, {});
    panel.addBehaviour<engine::Panel>();
    offline.offlineUI = &panel;
    offline.updateInterval = stampRefreshSeconds;
    const auto& t = tuning::of(scene);
    // The tuning values are copied into the controller once, while the scene is built.
    offline.minimumSecondsAway = static_cast<double>(t.number("offline.minimumAway"));
    offline.maximumPaidSeconds = static_cast<double>(t.number("offline.longestPaid"));
    offline.payDivisor = static_cast<double>(t.number("offline.payDivisor"));
    offline.minimumDraw = t.number("offline.draw.least");
    offline.maximumDraw = t.number("offline.draw.most");
    offline.adMultiplier = static_cast<double>(t.number("offline.adMultiplier"));

    // Made ahead of the card so that it lies behind it and darkens the rest of the screen.
    addSprite(child(panel, "Dim", engine::Anchor::Stretch, {}, {}), "White",
              tuning::of(scene).colour("palette.dimmer"));
    auto& card = child(panel, "Card", engine::Anchor::Center, {0, 20}, cardSize);
    addSprite(card, "Panel", tuning::of(scene).colour("palette.ink"));
    addSprite(child(card, "Clock", engine::Anchor::Top, {0, -18}, {72, 72}), "Clock",
              engine::Colour::white());
    text(card, "Heading", {0, -96}, {420, 32}, "WHILE YOU WERE AWAY", 24,
         tuning::of(scene).colour("palette.sand"));
    offline.offlineTimeLabel = &text(card, "offlineTimeLabel", {0, -132}, {420, 34}, "", 26,
                                     tuning::of(scene).colour("palette.foam"));

    // The indices follow the order of materialIcons; swapping two would put an amount beside
    // another material's icon.
    offline.woodEarntLabel = &earnedRow(card, 0);
    offline.plasticEarntLabel = &earnedRow(card, 1);
    offline.metalEarntLabel = &earnedRow(card, 2);

    auto& triple = button(card, "offlineAdButton", engine::Anchor::Top, {0, -394}, {330, 80},
                          "Button", tuning::of(scene).colour("palette.buyGreen"));
    // The lambda refers to the controller itself, not to this function's local name for it, so it
    // stays valid after the build for as long as the controller exists.
    triple.onClick = [&offline] { offline.RV_OnClick(); };
    auto& icon =
        addSprite(child(triple.sceneObject(), "Icon", engine::Anchor::Left, {18, 0}, {46, 46}),
                  "Play", engine::Colour::white());
    // This wording is fixed, while the multiplier comes from offline.adMultiplier, so a new value
    // there needs a new caption here.
    text(triple.sceneObject(), "Text", {26, -10}, {250, 36}, "TRIPLE IT", 28,
         engine::Colour::white());
    auto& note = text(triple.sceneObject(), "Sub", {26, -44}, {250, 22}, "watch an ad", 16,
                      engine::Colour::white());
    offline.RV_Button = &triple.sceneObject();
    // The offer is given the button together with its icon and small note, so all three have to be
    // built first.
    offline.rewardedOffer = &rewardedOffer(triple, icon, note);

    auto& collect = button(card, "offlineCloseButton", engine::Anchor::Top, {0, -484}, {240, 60},
                           "Button", tuning::of(scene).colour("palette.sand"));
    // Closing goes through the controller instead of hiding the panel directly, so it can act on
    // the close.
    collect.onClick = [&offline] { offline.closeOfflineUIOnClick(); };
    text(collect.sceneObject(), "Text", {0, -10}, {230, 40}, "COLLECT", 26,
         tuning::of(scene).colour("palette.navy"));

    // Hidden last, once everything is built and wired. The controller is not under the panel, so
    // it stays active.
    panel.setActive(false);
}

}  // namespace raft::scenes
