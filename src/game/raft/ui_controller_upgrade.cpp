/*
 * Keeps the upgrade panel in step with the store and carries out its two purchases. Each frame
 * followStore compares the store's change counter, Refresh then compares a snapshot of the values
 * that matter, and rewrite touches the labels only if that snapshot differs. A purchase checks the
 * level limit and the stock, pays, raises the level and refreshes, in that order. A raft purchase
 * also hands over to UpgradeController, which shows the new raft.
 */
#include "game/raft/ui_controller_upgrade.hpp"

#include <string>

#include "engine/label.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"
#include "game/gathering/resource_collect_controller.hpp"
#include "game/raft/price_labels.hpp"
#include "game/raft/upgrade_controller.hpp"
#include "game/scene_links.hpp"
#include "game/services/event_log_controller.hpp"
#include "game/state/data_controller.hpp"
#include "game/state/other_utilities.hpp"
#include "tuning/tuning.hpp"

namespace raft::game {

namespace {

void setColour(engine::Sprite* sprite, const engine::Colour& colour) {
    if (sprite != nullptr) {
        sprite->colour = colour;
    }
}

}  // namespace

void UIController_Upgrade::Initialise() {
    Refresh();
}

void UIController_Upgrade::Open() {
    setActive(upgradePanelUI, true);
    Refresh();
}

void UIController_Upgrade::Close() {
    setActive(upgradePanelUI, false);
}

void UIController_Upgrade::Refresh() {
    auto* presentation = UpgradeController::instance(engine());
    // A value that rewrite comes to depend on must be added to this snapshot too, or its changes
    // will not reach the labels. The raft count is here because it decides whether a next raft is
    // offered.
    const Shown now{DataController::boatLevel,
                    DataController::catchLevel,
                    DataController::wood,
                    DataController::plastic,
                    DataController::metal,
                    DataController::GetTotalCatchPenalty(),
                    DataController::GetCatchBonus(),
                    presentation == nullptr ? 0 : presentation->rafts.size()};
    // shown_ starts empty, which differs from any snapshot, so the first refresh always writes the
    // labels.
    if (shown_ != now) {
        shown_ = now;
        rewrite();
    }
}

void UIController_Upgrade::onFrame(float /*deltaTime*/) {
    followStore();
}

// The counter is the cheap first test: while it stands still, no snapshot is built. It also starts
// empty, so the first look refreshes. The panel need not be open for this.
void UIController_Upgrade::followStore() {
    const std::uint64_t changes = DataController::changes();
    if (seenChanges_ != changes) {
        seenChanges_ = changes;
        Refresh();
    }
}

void UIController_Upgrade::rewrite() {
    const std::int32_t level = DataController::boatLevel;
    // Stored levels count from 0 and shown ones from 1, so a stored 0 reads "Lv 1". The sum is
    // done in 64 bits so that the largest stored level cannot overflow.
    setText(boatLevelValueLabel, "Lv " + std::to_string(static_cast<std::int64_t>(level) + 1));

    const Cost cost = DataController::GetBoatUpgradeCost(tuning::of(engine()));
    showPrice(cost, boatWoodUpgradeCostLabel, boatPlasticUpgradeCostLabel,
              boatMetalUpgradeCostLabel, priceColor, shortPriceColor);
    setColour(boatUpgradeBtnBG,
              DataController::playerHasEnoughResource(cost) ? normalColor : disableColor);

    const auto* rafts = UpgradeController::instance(engine());
    const auto raftCount =
        rafts == nullptr ? std::int64_t{0} : static_cast<std::int64_t>(rafts->rafts.size());
    // With 3 rafts, levels 0 and 1 offer a next raft and level 2 shows the note. The count is
    // signed so that no rafts gives -1 rather than wrapping to a huge number; the note is then
    // shown at level 0 as well.
    const bool moreRafts = static_cast<std::int64_t>(level) < raftCount - 1;
    setActive(boatUpgradeButton, moreRafts);
    setActive(boatNextRaft, moreRafts);
    setActive(boatMaxLevelNote, !moreRafts);

    // The bonus is a product of scaling and level: a scaling of 10 at level 3 reads +30%.
    const float netBonus =
        DataController::GetResourceScaling() * static_cast<float>(DataController::catchLevel.get());
    setText(catchLevelValueLabel,
            "+" + OtherUtilities::addCommaToValue(static_cast<double>(netBonus)) + "%");

    const Cost netCost = DataController::GetCatchUpgradeCost(tuning::of(engine()));
    showPrice(netCost, catchWoodUpgradeCostLabel, catchPlasticUpgradeCostLabel,
              catchMetalUpgradeCostLabel, priceColor, shortPriceColor);
    // The net's limit comes from the save's highest level, whereas the raft's above comes from how
    // many rafts the scene has.
    const bool netCanRise = DataController::catchLevel < DataController::highestCatchLevel;
    setColour(catchUpgradeBtnBG, netCanRise && DataController::playerHasEnoughResource(netCost)
                                     ? normalColor
                                     : disableColor);
    setActive(catchNextLevel, netCanRise);
    setActive(catchMaxLevelNote, !netCanRise);

    const float penalty = DataController::GetTotalCatchPenalty();
    // The penalty is a fraction, so 0.25 reads (-25%); with no penalty the label is emptied.
    setText(
        catchPenaltyLabel,
        penalty != 0.0f
            ? "(-" + OtherUtilities::addCommaToValue(static_cast<double>(penalty * 100.0f)) + "%)"
            : std::string());

    // Credited as a catch credits it, single-precision product and all.
    const float perCatch =
        DataController::GetCatchBonus() * ResourceCollectController::catchMultiplier;
    setText(catchValueLabel,
            "a catch: " + OtherUtilities::addCommaToValue(static_cast<double>(perCatch)));
}

void UIController_Upgrade::BoatUpgradeOnClick() {
    // Taken while the old level still stands and kept for both the check and the payment, so the
    // player pays the price that was tested.
    const Cost cost = DataController::GetBoatUpgradeCost(tuning::of(engine()));
    // The button is hidden on the last raft; a call past it must not write a level the
    // save's check refuses.
    if (DataController::boatLevel >= DataController::highestBoatLevel ||
        !DataController::playerHasEnoughResource(cost)) {
        return;
    }
    DataController::DeductPlayerResource(cost);
    DataController::boatLevel = DataController::boatLevel.get() + 1;
    Refresh();
    // This must follow the new level, because StartUpgradeAnimation reads the stored level to
    // choose the animation and the raft.
    if (auto* presentation = UpgradeController::instance(engine())) {
        presentation->StartUpgradeAnimation();
    }
    // The purchase is complete by now, so a failure in event logging is swallowed rather than
    // passed to the click. The level logged is the stored one: the first upgrade logs 1 while the
    // panel reads "Lv 2".
    try {
        if (auto* events = SocialEventLogController::instance(engine())) {
            events->logLevelUpEvent(DataController::boatLevel.get());
        }
    } catch (...) {
    }
}

void UIController_Upgrade::CatchUpgradeOnClick() {
    const Cost cost = DataController::GetCatchUpgradeCost(tuning::of(engine()));
    // The grey tint is only a colour and does not stop a tap, so the limit and the stock are
    // tested again before anything is paid.
    if (DataController::catchLevel < DataController::highestCatchLevel &&
        DataController::playerHasEnoughResource(cost)) {
        DataController::DeductPlayerResource(cost);
        DataController::catchLevel = DataController::catchLevel.get() + 1;
        Refresh();
        try {
            if (auto* events = SocialEventLogController::instance(engine())) {
                events->logUnlockEvent("CatchNetLevel",
                                       std::to_string(DataController::catchLevel.get()));
            }
        } catch (...) {
        }
    }
    // Reached by a refused tap as well. After a purchase the snapshot already matches, so the
    // labels are left alone unless the store has moved since.
    Refresh();
}

}  // namespace raft::game
