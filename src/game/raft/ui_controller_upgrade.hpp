#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/colour.hpp"
#include "engine/single_instance.hpp"
#include "game/state/store_follower.hpp"

namespace raft::engine {
class Label;
class SceneObject;
class Sprite;
}  // namespace raft::engine

namespace raft::game {

// Where materials are spent: the raft and the catch net side by side, each with its level,
// the price of its next step and a buy button tinted by whether the stock covers it, and
// under the catch net what damage costs of the catch bonus. It follows the store itself:
// whoever changes a stock, a level or a part's health need not tell it.
class UIController_Upgrade : public engine::SingleInstance<UIController_Upgrade>,
                             public StoreFollower {
  public:
    engine::SceneObject* upgradePanelUI = nullptr;
    engine::Label* boatLevelValueLabel = nullptr;
    engine::Label* boatWoodUpgradeCostLabel = nullptr;
    engine::Label* boatPlasticUpgradeCostLabel = nullptr;
    engine::Label* boatMetalUpgradeCostLabel = nullptr;
    engine::Label* catchLevelValueLabel = nullptr;
    engine::Label* catchWoodUpgradeCostLabel = nullptr;
    engine::Label* catchPlasticUpgradeCostLabel = nullptr;
    engine::Label* catchMetalUpgradeCostLabel = nullptr;
    engine::Label* catchPenaltyLabel = nullptr;
    engine::Colour normalColor;
    engine::Colour disableColor;
    engine::Sprite* boatUpgradeBtnBG = nullptr;
    engine::Sprite* catchUpgradeBtnBG = nullptr;
    engine::SceneObject* boatUpgradeButton = nullptr;

    // So the player sees why a button is greyed: a price the stock does not cover is
    // written in the warning colour. And at the last raft what the next raft brings and
    // costs gives way to a note that there is no bigger raft; at the net's last level its
    // price and button give way to the same note.
    engine::Colour priceColor = engine::Colour::white();
    engine::Colour shortPriceColor = engine::Colour::white();
    engine::SceneObject* boatNextRaft = nullptr;
    engine::SceneObject* boatMaxLevelNote = nullptr;
    engine::SceneObject* catchNextLevel = nullptr;
    engine::SceneObject* catchMaxLevelNote = nullptr;
    // The net's bonus is a percentage the raft's level multiplies; what one catch brings
    // now, damage and all, is the number the player can check against the floating "+70".
    engine::Label* catchValueLabel = nullptr;

    void Initialise();
    void Open();
    void Close();
    void Refresh();
    void BoatUpgradeOnClick();
    void CatchUpgradeOnClick();

    void onFrame(float deltaTime) override;
    // Refreshes when the store has changed since the last look.
    void followStore() override;

  private:
    // What the panel shows follows from these alone; a refresh that finds them as they
    // were (every frame of an attack, between its damage ticks) leaves the labels be.
    struct Shown {
        std::int32_t boatLevel;
        std::int32_t catchLevel;
        double wood, plastic, metal;
        float penalty;
        float catchBonus;
        std::size_t rafts;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    std::optional<Shown> shown_;
    std::optional<std::uint64_t> seenChanges_;

    void rewrite();
};

}  // namespace raft::game
