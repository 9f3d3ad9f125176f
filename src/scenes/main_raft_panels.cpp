// The raft's two panels on the heads-up canvas: the upgrade panel along the bottom edge,
// under the sea's lanes, and the repair panel that opens over everything when a damaged
// part is tapped without the materials to mend it.

#include <array>
#include <string>

#include <spdlog/spdlog.h>

#include "engine/panel.hpp"
#include "engine/scene.hpp"
#include "engine/widget.hpp"
#include "game/raft/ui_controller_repair.hpp"
#include "game/raft/ui_controller_upgrade.hpp"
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

// --- editor values: a 540 x 960 portrait screen ---------------------------------------

// Two cards side by side along the bottom, the raft on the left, the catch net on the
// right: 234 pixels of the screen, below where the materials are caught.
constexpr glm::vec2 cardSize{256.0f, 222.0f};
constexpr float cardCentreX = 134.0f;
constexpr float cardBottom = 12.0f;
constexpr glm::vec2 buyButtonSize{224.0f, 62.0f};
constexpr float priceColumnGap = 82.0f;
// Rows from the card's top edge, shared by both cards so their prices and buttons line up.
// The net card has one more line than the raft's, what a catch brings: the raft's one
// caption sits centred where the net has two.
constexpr float titleTop = -8.0f;
constexpr float levelTop = -32.0f;
constexpr float firstLineTop = -72.0f;
constexpr float secondLineTop = -92.0f;
constexpr float oneLineTop = -82.0f;
constexpr float lineHeight = 20.0f;
constexpr float pricesTop = -114.0f;
constexpr float pricesHeight = 30.0f;
constexpr float buyButtonTop = -150.0f;

constexpr const char* materialIcons[] = {"Wood", "Plastic", "Metal"};

// ---------------------------------------------------------------------------------------

// Three prices side by side, each after its material's icon; returns the three labels.
std::array<engine::Label*, 3> priceRow(engine::SceneObject& row, float gap, float iconSize,
                                       int fontSize) {
    std::array<engine::Label*, 3> labels{};
    for (int i = 0; i < 3; ++i) {
        const float centre = (static_cast<float>(i) - 1.0f) * gap;
        auto& icon =
            child(row, materialIcons[i], engine::Anchor::Center,
                  {centre - gap * 0.5f + iconSize * 0.5f + 2.0f, 0.0f}, {iconSize, iconSize});
        addSprite(icon, materialIcons[i], engine::Colour::white());
        auto& amount = child(row, "Price", engine::Anchor::Center, {centre + iconSize * 0.5f, 0.0f},
                             {gap - iconSize - 4.0f, iconSize});
        labels[static_cast<std::size_t>(i)] =
            &addLabel(amount, "0", fontSize, tuning::of(row).colour("palette.foam"), Align::Left);
    }
    return labels;
}

// The note that stands where a card's price and button were once there is no next level.
engine::SceneObject& maxLevelNote(engine::SceneObject& card) {
    auto& note = text(card, "MaxLevel", {0, -120}, {240, 70}, "MAX LEVEL", 30,
                      tuning::of(card).colour("palette.sand"))
                     .sceneObject();
    note.setActive(false);
    return note;
}

void buildUpgradePanel(engine::SceneObject& canvas) {
    auto& panel = canvas.createChild("UpgradeUI");
    addWidget(panel, engine::Anchor::Stretch, {}, {});
    panel.addBehaviour<engine::Panel>();
    auto& upgrades = panel.addBehaviour<game::UIController_Upgrade>();
    upgrades.upgradePanelUI = &panel;
    upgrades.normalColor = tuning::of(canvas).colour("palette.buyGreen");
    upgrades.disableColor = tuning::of(canvas).colour("palette.greyedOut");
    upgrades.priceColor = tuning::of(canvas).colour("palette.foam");
    upgrades.shortPriceColor = tuning::of(canvas).colour("palette.lossRed");

    // The raft: its level, what the next one costs, and the button that buys it.
    auto& raft =
        child(panel, "RaftCard", engine::Anchor::Bottom, {-cardCentreX, cardBottom}, cardSize);
    addSprite(raft, "Panel", tuning::of(canvas).colour("palette.ink"));
    text(raft, "Title", {0, titleTop}, {240, 26}, "RAFT", 22,
         tuning::of(canvas).colour("palette.foam"));
    upgrades.boatLevelValueLabel = &text(raft, "boatLevelValue", {0, levelTop}, {240, 40}, "Lv 1",
                                         34, tuning::of(canvas).colour("palette.sand"));
    // What the next raft brings and costs, which the last raft has no more of.
    auto& nextRaft = child(raft, "NextRaft", engine::Anchor::Stretch, {}, {});
    text(nextRaft, "Caption", {0, oneLineTop}, {240, lineHeight}, "bigger raft, more catch", 16,
         tuning::of(canvas).colour("palette.foam"));
    auto& raftPrices =
        child(nextRaft, "Prices", engine::Anchor::Top, {0, pricesTop}, {248, pricesHeight});
    const auto boat = priceRow(raftPrices, priceColumnGap, 20.0f, 15);
    upgrades.boatWoodUpgradeCostLabel = boat[0];
    upgrades.boatPlasticUpgradeCostLabel = boat[1];
    upgrades.boatMetalUpgradeCostLabel = boat[2];
    upgrades.boatNextRaft = &nextRaft;
    auto& buyRaft = button(raft, "boatUpgradeButton", engine::Anchor::Top, {0, buyButtonTop},
                           buyButtonSize, "Button", tuning::of(canvas).colour("palette.buyGreen"));
    buyRaft.onClick = [&upgrades] { upgrades.BoatUpgradeOnClick(); };
    text(buyRaft.sceneObject(), "Text", {0, -10}, {220, 40}, "UPGRADE", 26,
         engine::Colour::white());
    upgrades.boatUpgradeButton = &buyRaft.sceneObject();
    upgrades.boatUpgradeBtnBG = buyRaft.sceneObject().getBehaviour<engine::Sprite>();
    upgrades.boatMaxLevelNote = &maxLevelNote(raft);

    // The catch net: the bonus it adds to every catch, what damage takes off it, what one
    // catch brings now, and its next step.
    auto& net =
        child(panel, "NetCard", engine::Anchor::Bottom, {cardCentreX, cardBottom}, cardSize);
    addSprite(net, "Panel", tuning::of(canvas).colour("palette.ink"));
    text(net, "Title", {0, titleTop}, {240, 26}, "CATCH NET", 22,
         tuning::of(canvas).colour("palette.foam"));
    upgrades.catchLevelValueLabel = &text(net, "catchLevelValue", {0, levelTop}, {240, 40}, "+0%",
                                          34, tuning::of(canvas).colour("palette.sand"));
    // The caption stands centred under the bonus, as the lines around it do; the loss to
    // damage hangs after it in red while there is one.
    text(net, "Caption", {0, firstLineTop}, {110, lineHeight}, "catch bonus", 16,
         tuning::of(canvas).colour("palette.foam"));
    upgrades.catchPenaltyLabel =
        &text(net, "catchPenalty", {88, firstLineTop}, {66, lineHeight}, "", 16,
              tuning::of(canvas).colour("palette.lossRed"), Align::Left);
    upgrades.catchValueLabel = &text(net, "catchValue", {0, secondLineTop}, {240, lineHeight},
                                     "a catch: 10", 16, tuning::of(canvas).colour("palette.sand"));
    // Its next step, which the last level has no more of.
    auto& nextLevel = child(net, "NextLevel", engine::Anchor::Stretch, {}, {});
    auto& netPrices =
        child(nextLevel, "Prices", engine::Anchor::Top, {0, pricesTop}, {248, pricesHeight});
    const auto catchNet = priceRow(netPrices, priceColumnGap, 20.0f, 15);
    upgrades.catchWoodUpgradeCostLabel = catchNet[0];
    upgrades.catchPlasticUpgradeCostLabel = catchNet[1];
    upgrades.catchMetalUpgradeCostLabel = catchNet[2];
    auto& buyNet = button(nextLevel, "catchUpgradeButton", engine::Anchor::Top, {0, buyButtonTop},
                          buyButtonSize, "Button", tuning::of(canvas).colour("palette.buyGreen"));
    buyNet.onClick = [&upgrades] { upgrades.CatchUpgradeOnClick(); };
    text(buyNet.sceneObject(), "Text", {0, -10}, {220, 40}, "UPGRADE", 26, engine::Colour::white());
    upgrades.catchUpgradeBtnBG = buyNet.sceneObject().getBehaviour<engine::Sprite>();
    upgrades.catchNextLevel = &nextLevel;
    upgrades.catchMaxLevelNote = &maxLevelNote(net);

    panel.setActive(false);
}

void buildRepairPanel(engine::SceneObject& canvas) {
    auto& panel = canvas.createChild("RepairUI");
    addWidget(panel, engine::Anchor::Stretch, {}, {});
    panel.addBehaviour<engine::Panel>();
    auto& repair = panel.addBehaviour<game::UIController_Repair>();
    repair.UI = &panel;
    repair.normalColor = tuning::of(canvas).colour("palette.foam");
    repair.noMoneyColor = tuning::of(canvas).colour("palette.lossRed");

    addSprite(child(panel, "Dim", engine::Anchor::Stretch, {}, {}), "White",
              tuning::of(canvas).colour("palette.dimmer"));
    auto& card = child(panel, "Card", engine::Anchor::Center, {0, 30}, {450, 456});
    addSprite(card, "Panel", tuning::of(canvas).colour("palette.ink"));
    text(card, "Heading", {0, -22}, {400, 28}, "REPAIR", 22,
         tuning::of(canvas).colour("palette.sand"));
    repair.repairItemName = &text(card, "PartName", {0, -52}, {400, 50}, "Pole", 40,
                                  tuning::of(canvas).colour("palette.foam"));
    text(card, "Short", {0, -108}, {400, 26}, "Not enough materials", 20,
         tuning::of(canvas).colour("palette.lossRed"));
    auto& prices = child(card, "Prices", engine::Anchor::Top, {0, -146}, {420, 44});
    const auto price = priceRow(prices, 138.0f, 36.0f, 22);
    repair.woodCost = price[0];
    repair.plasticCost = price[1];
    repair.metalCost = price[2];
    text(card, "GivesBack", {0, -212}, {400, 24}, "the repair gives back", 18,
         tuning::of(canvas).colour("palette.foam"));
    repair.restorePercentage = &text(card, "restorePercentage", {0, -238}, {400, 44}, "0%", 36,
                                     tuning::of(canvas).colour("palette.gainGreen"));
    text(card, "OfCatch", {0, -282}, {400, 24}, "of the catch bonus", 18,
         tuning::of(canvas).colour("palette.foam"));

    auto& free = button(card, "repairAdButton", engine::Anchor::Top, {0, -332}, {330, 92}, "Button",
                        tuning::of(canvas).colour("palette.buyGreen"));
    free.onClick = [&repair] { repair.RV_OnClick(); };
    auto& icon =
        addSprite(child(free.sceneObject(), "Icon", engine::Anchor::Left, {20, 4}, {50, 50}),
                  "Play", engine::Colour::white());
    text(free.sceneObject(), "Text", {30, -12}, {250, 36}, "FREE REPAIR", 28,
         engine::Colour::white());
    auto& note = text(free.sceneObject(), "Sub", {30, -48}, {250, 22}, "watch an ad", 16,
                      engine::Colour::white());
    repair.rewardedOffer = &rewardedOffer(free, icon, note);

    auto& close = button(card, "repairCloseButton", engine::Anchor::TopRight, {-12, -12}, {56, 56},
                         "Circle", tuning::of(canvas).colour("palette.greyedOut"));
    close.onClick = [&repair] { repair.CloseOnClick(); };
    addSprite(child(close.sceneObject(), "Icon", engine::Anchor::Center, {}, {40, 40}), "Cross",
              engine::Colour::white());

    panel.setActive(false);
}

}  // namespace

void buildRaftPanels(engine::Scene& scene) {
    engine::SceneObject* canvas = scene.findByName("HUDCanvas");
    if (canvas == nullptr) {
        spdlog::error("main scene: no heads-up canvas; the raft's panels are left out");
        return;
    }
    buildUpgradePanel(*canvas);
    buildRepairPanel(*canvas);
}

}  // namespace raft::scenes
