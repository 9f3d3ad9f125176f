#pragma once

#include "engine/colour.hpp"
#include "engine/single_instance.hpp"
#include "game/raft/raft_item.hpp"
#include "game/state/cost.hpp"
#include "game/state/signal.hpp"
#include "tuning/tuning.hpp"

namespace raft::engine {
class Label;
class SceneObject;
}  // namespace raft::engine

namespace raft::game {

class RaftItemCollider;
class RewardedOffer;

// Repairs one damaged part at a time, always back to whole: at once when the stock covers
// the price, otherwise through the repair panel, which names the part, shows the prices and
// what the repair gives back, and offers a free repair for watching an advertisement.
class UIController_Repair : public engine::SingleInstance<UIController_Repair> {
  public:
    engine::SceneObject* UI = nullptr;
    engine::Label* repairItemName = nullptr;
    engine::Label* woodCost = nullptr;
    engine::Label* plasticCost = nullptr;
    engine::Label* metalCost = nullptr;
    engine::Label* restorePercentage = nullptr;
    RaftItem::ItemType currentRepairType = RaftItem::ItemType::Pole;
    engine::Colour normalColor;
    engine::Colour noMoneyColor;
    RewardedOffer* rewardedOffer = nullptr;  // the free repair: live only while a break can play

    // For the screens, which arrange themselves round the panel: a repair the stock does
    // not cover wants the panel, and the panel is done with (repaired, or closed).
    Signal<> panelWanted;
    Signal<> panelDone;

    void RepairRaftItem(RaftItem::ItemType type, RaftItemCollider& repairItemCollider);
    static Cost GetRepairCost(RaftItem::ItemType type, const tuning::Tuning& tuning);
    void FullRepair();
    void Open();
    void Close();
    void RefreshRepairCostUI();
    void RV_OnClick();
    void RV_Continue();
    void CloseOnClick();
};

}  // namespace raft::game
