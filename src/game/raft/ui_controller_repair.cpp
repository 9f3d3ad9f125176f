/*
 * Settles a repair along two paths that meet in FullRepair: paid from the stock at once in
 * RepairRaftItem, or free through RV_OnClick and RV_Continue. The part is carried between these
 * steps in currentRepairType, which RepairRaftItem sets first and which the panel and the reward
 * read later. When the stock falls short, panelWanted only announces it, and the panel appears
 * once Open is called.
 */
#include "game/raft/ui_controller_repair.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/label.hpp"
#include "engine/scene_object.hpp"
#include "game/crew/human_controller.hpp"
#include "game/raft/all_level_raft_controller.hpp"
#include "game/raft/price_labels.hpp"
#include "game/raft/raft_item_collider.hpp"
#include "game/services/ad_controller.hpp"
#include "game/services/rewarded_offer.hpp"
#include "game/state/data_controller.hpp"
#include "game/state/other_utilities.hpp"
#include "game/state/panel_stack.hpp"
#include "tuning/tuning.hpp"

namespace raft::game {

void UIController_Repair::RepairRaftItem(RaftItem::ItemType type,
                                         RaftItemCollider& repairItemCollider) {
    currentRepairType = type;
    // The price has to be taken before FullRepair, because it is worked out from the missing
    // health and would be zero once the part is whole.
    const Cost cost = GetRepairCost(type, tuning::of(engine()));
    if (DataController::playerHasEnoughResource(cost)) {
        DataController::DeductPlayerResource(cost);
        FullRepair();
        // The part is already whole here, so the crew's work at the waypoint follows the repair
        // and does not bring it about. repairPoint is null if the collider found no waypoint
        // within its range.
        if (auto* crew = HumanController::instance(engine())) {
            crew->Repair(repairItemCollider.repairPoint);
        }
        return;
    }
    panelWanted.emit();
}

Cost UIController_Repair::GetRepairCost(RaftItem::ItemType type, const tuning::Tuning& tuning) {
    // In 64 bits and never below nothing, whatever the health reads: a repair price that
    // wrapped round or went negative would pass the stock check and credit the player.
    const std::int64_t missing =
        std::max<std::int64_t>(0, std::int64_t{DataController::intactHealth} -
                                      DataController::GetRaftItemHealth(static_cast<int>(type)));
    // The unit price is for one point of health: at 5 wood a point, a part missing 30 points costs
    // 150 wood, and a whole part costs nothing.
    const Cost unit = DataController::GetOnePrecentRepairCost(tuning);
    const auto times = static_cast<double>(missing);
    return Cost{unit.wood * times, unit.plastic * times, unit.metal * times};
}

void UIController_Repair::FullRepair() {
    DataController::SetRaftItemHealth(static_cast<int>(currentRepairType),
                                      DataController::intactHealth);
}

void UIController_Repair::Open() {
    if (UI != nullptr) {
        PanelStack::current().open(Panel::Repair);
        UI->setActive(true);
    }
    if (rewardedOffer != nullptr) {
        rewardedOffer->refresh();
    }
    // The labels are written at each opening because the part or its health may have changed since
    // the last one; nothing in this class updates them frame by frame.
    RefreshRepairCostUI();
    if (auto* rafts = AllLevelRaftController::instance(engine())) {
        rafts->ShowHideAllRiftParent(false);
    }
}

// Undoes the panel and its stack entry only; the rafts hidden by Open are still hidden after this
// call.
void UIController_Repair::Close() {
    if (UI != nullptr) {
        UI->setActive(false);
    }
    PanelStack::current().close(Panel::Repair);
}

void UIController_Repair::RefreshRepairCostUI() {
    const Cost cost = GetRepairCost(currentRepairType, tuning::of(engine()));
    if (repairItemName != nullptr) {
        repairItemName->text = std::string(RaftItem::nameOf(currentRepairType));
    }
    showPrice(cost, woodCost, plasticCost, metalCost, normalColor, noMoneyColor);
    if (restorePercentage != nullptr) {
        // What the upgrade panel's damage note would drop by, in its units.
        const float regained =
            DataController::GetPartRepairGain(static_cast<int>(currentRepairType)) * 100.0f;
        // The gain is a fraction until it is multiplied by 100, so 0.07 reads as 7%.
        restorePercentage->text =
            OtherUtilities::addCommaToValue(static_cast<double>(regained)) + "%";
    }
}

void UIController_Repair::RV_OnClick() {
    // The reward comes back to RV_Continue once the advertisement has run; a game without
    // advertisements grants it at once.
    if (auto* ads = AdController::instance(engine())) {
        // The callback holds this controller by bare pointer, so the controller must still exist
        // when the reward arrives. It repairs the part that currentRepairType names at that
        // moment, not at the tap.
        ads->showRewardAd(AdController::RewardType::RepairUI, [this] { RV_Continue(); });
    } else {
        RV_Continue();
    }
}

// Closes before it signals, so a listener to panelDone finds the panel already down on this path.
void UIController_Repair::RV_Continue() {
    FullRepair();
    Close();
    panelDone.emit();
}

// Unlike RV_Continue this only signals and does not call Close itself, so a listener to panelDone
// has to cope with a panel that is still up.
void UIController_Repair::CloseOnClick() {
    panelDone.emit();
}

}  // namespace raft::game
