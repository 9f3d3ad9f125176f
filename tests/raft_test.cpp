#include <gtest/gtest.h>

#include "game_fixture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "app/game_app.hpp"
#include "app/script.hpp"
#include "app/state_dump.hpp"
#include "engine/button.hpp"
#include "engine/engine.hpp"
#include "engine/label.hpp"
#include "engine/sprite.hpp"
#include "engine/widget.hpp"
#include "game/flow/follow_save.hpp"
#include "game/motion/auto_rotate.hpp"
#include "game/raft/all_level_raft_controller.hpp"
#include "game/raft/keep_ship_sink.hpp"
#include "game/raft/raft_item.hpp"
#include "game/raft/ship_wheel.hpp"
#include "game/raft/ui_controller_repair.hpp"
#include "game/raft/ui_controller_upgrade.hpp"
#include "game/raft/upgrade_controller.hpp"
#include "game/state/data_controller.hpp"
#include "scenes/raft_models.hpp"

using raft::app::GameApp;
using raft::engine::Colour;
using raft::engine::SceneObject;
using raft::game::AllLevelRaftController;
using raft::game::DataController;
using raft::game::RaftItem;
using raft::game::UIController_Repair;
using raft::game::UIController_Upgrade;
using raft::game::UpgradeController;
using ItemType = RaftItem::ItemType;

namespace {

constexpr int lastLevel = raft::scenes::raftLevelCount - 1;

// The whole game from a fresh install, run until the main scene has started.
struct RaftTest : ::testing::Test {
    GameApp app{raft::device::SaveStore::openInMemory(), *raft::device::Culture::named("en-US"), 7,
                raft::test::kitsWithAdUnits()};
    UIController_Upgrade* panel = nullptr;
    UpgradeController* rafts = nullptr;
    AllLevelRaftController* damage = nullptr;
    UIController_Repair* repair = nullptr;

    RaftTest() {
        raft::test::runUntilMainScene(app);
        app.frames(2);
        panel = UIController_Upgrade::instance(app.engine());
        rafts = UpgradeController::instance(app.engine());
        damage = AllLevelRaftController::instance(app.engine());
        repair = UIController_Repair::instance(app.engine());
    }

    void runScript(const std::string& text) { raft::test::runScriptText(app, text); }
    void setStock(double wood, double plastic, double metal) {
        DataController::wood = wood;
        DataController::plastic = plastic;
        DataController::metal = metal;
    }
    // A level as a player reaches it: the raft of that level shown, its parts collected.
    void goToLevel(int level) {
        DataController::boatLevel = level;
        raft::game::followSave(app.engine());
        app.frames(1);
    }
    std::vector<std::string> activePanels() {
        const auto dump = nlohmann::json::parse(raft::app::dumpState(app));
        return dump["activePanels"].get<std::vector<std::string>>();
    }
    bool panelOpen(const std::string& name) {
        const auto panels = activePanels();
        return std::find(panels.begin(), panels.end(), name) != panels.end();
    }
    std::vector<std::size_t> shownRafts() const {
        std::vector<std::size_t> shown;
        for (std::size_t i = 0; i < rafts->rafts.size(); ++i) {
            if (rafts->rafts[i]->activeSelf()) {
                shown.push_back(i);
            }
        }
        return shown;
    }
    bool animationShown() const {
        return std::any_of(rafts->upgradeAnimations.begin(), rafts->upgradeAnimations.end(),
                           [](const SceneObject* a) { return a->activeSelf(); });
    }
    RaftItem* display(ItemType type) {
        for (SceneObject* o : app.engine().findAllWithTag("DamageDisplay")) {
            if (auto* item = o->getBehaviour<RaftItem>(); item != nullptr && item->type == type) {
                return item;
            }
        }
        return nullptr;
    }
};

}  // namespace

TEST_F(RaftTest, StartUpShowsTheRaftOfTheSavedLevelAndNothingElse) {
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(rafts, nullptr);
    ASSERT_EQ(rafts->rafts.size(), static_cast<std::size_t>(raft::scenes::raftLevelCount));
    ASSERT_EQ(rafts->upgradeAnimations.size(), rafts->rafts.size() - 1);
    EXPECT_EQ(shownRafts(), std::vector<std::size_t>{0});
    EXPECT_FALSE(animationShown());
    EXPECT_TRUE(rafts->Lv0Group->activeSelf());
    EXPECT_FALSE(rafts->Lv1AboveGroup->activeSelf());
    EXPECT_TRUE(panelOpen("UpgradeUI"));
    EXPECT_FALSE(panelOpen("RepairUI"));
    EXPECT_EQ(panel->boatLevelValueLabel->text, "Lv 1");
    EXPECT_EQ(panel->catchLevelValueLabel->text, "+0%");
    EXPECT_EQ(panel->catchPenaltyLabel->text, "");
}

TEST_F(RaftTest, PricesAndTintsFollowTheStockAtThePriceBoundary) {
    // New game: the raft costs 30/20/10 and the net 30/40/50.
    struct Case {
        double wood, plastic, metal;
        bool raftAffordable, netAffordable;
        bool raftPlasticShort;
    };
    const Case cases[] = {
        {30, 40, 50, true, true, false},
        {30, 20, 10, true, false, false},
        {30, 19.999, 10, false, false, true},
        {0, 0, 0, false, false, true},
    };
    for (const Case& c : cases) {
        setStock(c.wood, c.plastic, c.metal);
        panel->Refresh();
        SCOPED_TRACE(c.plastic);
        EXPECT_EQ(panel->boatUpgradeBtnBG->colour,
                  c.raftAffordable ? panel->normalColor : panel->disableColor);
        EXPECT_EQ(panel->catchUpgradeBtnBG->colour,
                  c.netAffordable ? panel->normalColor : panel->disableColor);
        EXPECT_EQ(panel->boatPlasticUpgradeCostLabel->colour,
                  c.raftPlasticShort ? panel->shortPriceColor : panel->priceColor);
    }
    EXPECT_EQ(panel->boatWoodUpgradeCostLabel->text, "30");
    EXPECT_EQ(panel->catchMetalUpgradeCostLabel->text, "50");
}

TEST_F(RaftTest, TheRaftButtonGoesAtTheLastRaftAndOddLevelsShowTheNearestRaft) {
    struct Case {
        int level;
        bool button;
        std::size_t shown;
        bool sailing;
    };
    const Case cases[] = {{0, true, 0, false},
                          {1, true, 1, true},
                          {lastLevel - 1, true, lastLevel - 1, true},
                          {lastLevel, false, lastLevel, true},
                          {lastLevel + 6, false, lastLevel, true},
                          {-3, true, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        DataController::boatLevel = c.level;
        panel->Refresh();
        app.frames(2);
        EXPECT_EQ(panel->boatUpgradeButton->activeSelf(), c.button);
        EXPECT_EQ(panel->boatMaxLevelNote->activeSelf(), !c.button);
        EXPECT_EQ(shownRafts(), std::vector<std::size_t>{c.shown});
        EXPECT_EQ(rafts->Lv1AboveGroup->activeSelf(), c.sailing);
        // Showing a raft writes nothing; a level below 0 or past the last raft is one no
        // game writes, and reads as a new game's or the last raft's.
        EXPECT_EQ(DataController::boatLevel.get(), std::clamp(c.level, 0, lastLevel));
    }
}

// Whatever wrote the level, a script's set or a tool through the game's own follow-up, the
// damage then bites the parts of the raft on screen: none of a raft no longer shown, none
// missing of the one that is.
TEST_F(RaftTest, AfterALevelIsWrittenTheDamageHasThePartsOfTheRaftShown) {
    const auto partsOf = [](const SceneObject& raft) {
        std::vector<const SceneObject*> parts;
        std::vector<const SceneObject*> open{&raft};
        while (!open.empty()) {
            const SceneObject* object = open.back();
            open.pop_back();
            if (object->tag() == "DamageDisplay" && object->activeInHierarchy()) {
                parts.push_back(object);
            }
            for (const auto& child : object->children()) {
                open.push_back(child.get());
            }
        }
        std::sort(parts.begin(), parts.end());
        return parts;
    };
    // The first rafts have no parts to damage; the check must meet some that do.
    int levelsWithParts = 0;
    const auto checkParts = [&](int level, const char* how) {
        SCOPED_TRACE(testing::Message() << how << " " << level);
        const std::vector<std::size_t> shown = shownRafts();
        ASSERT_EQ(shown.size(), 1u);
        std::vector<const SceneObject*> damaged(damage->raftItemsHealth.begin(),
                                                damage->raftItemsHealth.end());
        std::sort(damaged.begin(), damaged.end());
        const auto expected = partsOf(*rafts->rafts[shown[0]]);
        EXPECT_EQ(damaged, expected);
        levelsWithParts += expected.empty() ? 0 : 1;
    };
    // Up and down the levels, so each write leaves the raft of the one before.
    for (const int level : {3, 1, lastLevel, 0, 5, 2}) {
        runScript("set boatLevel " + std::to_string(level) + "\n");
        checkParts(level, "set");
        const int other = (level + 2) % raft::scenes::raftLevelCount;
        DataController::boatLevel = other;
        raft::game::followSave(app.engine());
        checkParts(other, "followSave");
    }
    EXPECT_GE(levelsWithParts, 6);
}

// Whoever writes a stock, a level or a part's health tells no view: the panel and the raft
// it shows follow the store by themselves, by the next frame.
TEST_F(RaftTest, ThePanelAndTheRaftFollowAWriteNobodyToldThemOf) {
    struct Case {
        const char* name;
        void (*write)();
        void (*check)(const RaftTest&);
    };
    const Case cases[] = {
        {"a stock",
         [] {
             DataController::wood = 1e6;
             DataController::plastic = 1e6;
             DataController::metal = 1e6;
         },
         [](const RaftTest& t) {
             EXPECT_EQ(t.panel->boatUpgradeBtnBG->colour, t.panel->normalColor);
         }},
        {"a level", [] { DataController::boatLevel = 3; },
         [](const RaftTest& t) {
             EXPECT_EQ(t.panel->boatLevelValueLabel->text, "Lv 4");
             EXPECT_EQ(t.shownRafts(), std::vector<std::size_t>{3});
             EXPECT_TRUE(t.rafts->Lv1AboveGroup->activeSelf());
         }},
        {"a part's health", [] { DataController::SetRaftItemHealth(0, 50); },
         [](const RaftTest& t) { EXPECT_NE(t.panel->catchPenaltyLabel->text, ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        app.frames(1);
        c.check(*this);
    }
}

TEST_F(RaftTest, PenaltyLabelShowsWhatDamageCosts) {
    DataController::boatLevel = 2;
    DataController::catchLevel = 3;  // base catch bonus 28
    panel->Refresh();
    EXPECT_EQ(panel->catchPenaltyLabel->text, "");
    DataController::SetRaftItemHealth(0, 50);  // 2.8 of 28 lost
    panel->Refresh();
    EXPECT_EQ(panel->catchPenaltyLabel->text, "(-280%)");
    EXPECT_EQ(panel->catchLevelValueLabel->text, "+2,700%");
}

TEST_F(RaftTest, BuyingTheRaftPlaysItsAnimationThenShowsTheNewRaft) {
    setStock(30 + 1.5, 20, 10);  // exactly the price, and a little wood over
    runScript("click boatUpgradeButton\n");
    EXPECT_EQ(DataController::boatLevel.get(), 1);
    EXPECT_DOUBLE_EQ(DataController::wood.get(), 1.5);
    EXPECT_DOUBLE_EQ(DataController::plastic.get(), 0.0);
    EXPECT_DOUBLE_EQ(DataController::metal.get(), 0.0);
    EXPECT_TRUE(rafts->upgradeAnimations[0]->activeSelf());
    EXPECT_TRUE(shownRafts().empty()) << "no raft while the animation plays";

    // A catch during the animation refreshes the panel; the raft stays hidden.
    panel->Refresh();
    EXPECT_TRUE(shownRafts().empty());
    EXPECT_TRUE(rafts->Lv1AboveGroup->activeSelf()) << "the purchase's refresh set sail";

    const float length = rafts->animationLengths[0];
    app.frames(static_cast<int>(length * 60.0f) - 3);
    EXPECT_TRUE(rafts->upgradeAnimations[0]->activeSelf());
    app.frames(4);
    EXPECT_FALSE(animationShown());
    EXPECT_EQ(shownRafts(), std::vector<std::size_t>{1});

    // Unaffordable: nothing changes.
    setStock(0, 0, 0);
    runScript("click boatUpgradeButton\n");
    EXPECT_EQ(DataController::boatLevel.get(), 1);
    EXPECT_EQ(shownRafts(), std::vector<std::size_t>{1});
}

TEST_F(RaftTest, ASecondPurchaseDuringTheAnimationPlaysTheNextOne) {
    setStock(1e6, 1e6, 1e6);
    panel->BoatUpgradeOnClick();
    app.frames(10);
    panel->BoatUpgradeOnClick();
    EXPECT_EQ(DataController::boatLevel.get(), 2);
    EXPECT_FALSE(rafts->upgradeAnimations[0]->activeSelf());
    EXPECT_TRUE(rafts->upgradeAnimations[1]->activeSelf());
    EXPECT_FLOAT_EQ(rafts->upgradeAnimationDT, rafts->animationLengths[1]);
    app.frames(static_cast<int>(rafts->animationLengths[1] * 60.0f) + 2);
    EXPECT_EQ(shownRafts(), std::vector<std::size_t>{2});
}

TEST_F(RaftTest, CatchNetPurchaseRaisesTheBonusAndRefreshesEitherWay) {
    setStock(30, 40, 50);
    runScript("click catchUpgradeButton\n");
    EXPECT_EQ(DataController::catchLevel.get(), 1);
    EXPECT_EQ(panel->catchLevelValueLabel->text, "+300%");
    EXPECT_EQ(panel->catchWoodUpgradeCostLabel->text, "295");
    runScript("click catchUpgradeButton\n");  // short now: the level stays
    EXPECT_EQ(DataController::catchLevel.get(), 1);
    EXPECT_EQ(panel->catchUpgradeBtnBG->colour, panel->disableColor);
}

// At the last raft and the last catch-net level a purchase, however rich the player, buys
// nothing: the game never writes a level the save's check would take back.
TEST_F(RaftTest, AtTheLastLevelsAPurchaseBuysNothing) {
    struct Case {
        const char* name;
        int boatLevel;
        int catchLevel;
        void (*buy)(UIController_Upgrade&);
    };
    const Case cases[] = {
        {"raft", lastLevel, 0, [](UIController_Upgrade& p) { p.BoatUpgradeOnClick(); }},
        {"catch net", lastLevel, DataController::highestCatchLevel,
         [](UIController_Upgrade& p) { p.CatchUpgradeOnClick(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        goToLevel(c.boatLevel);
        DataController::catchLevel = c.catchLevel;
        setStock(1e300, 1e300, 1e300);
        panel->Refresh();
        EXPECT_EQ(panel->catchUpgradeBtnBG->colour, c.catchLevel < DataController::highestCatchLevel
                                                        ? panel->normalColor
                                                        : panel->disableColor);
        // At the net's last level its price and button give way to the note, as the raft's do.
        const bool lastNet = c.catchLevel == DataController::highestCatchLevel;
        EXPECT_EQ(panel->catchMaxLevelNote->activeSelf(), lastNet);
        EXPECT_EQ(panel->catchNextLevel->activeSelf(), !lastNet);
        c.buy(*panel);
        app.frames(1);
        EXPECT_EQ(DataController::boatLevel.get(), c.boatLevel);
        EXPECT_EQ(DataController::catchLevel.get(), c.catchLevel);
        EXPECT_EQ(DataController::wood.get(), 1e300);
    }
}

TEST_F(RaftTest, DamageTicksHitTheShownPartsOnlyAndTheShakeComesBackToRest) {
    goToLevel(5);  // Pole, Tent, Barrel and CampFire
    ASSERT_EQ(damage->raftItemsHealth.size(), 4u);
    const glm::vec3 rest = damage->allLevelRafts->transform().localPosition();
    damage->AttackStarted();
    app.frames(330);  // 5.5 s: five ticks of 1 s
    damage->AttackStopped();
    for (int part = 0; part < 4; ++part) {
        const int lost = 100 - DataController::GetRaftItemHealth(part);
        EXPECT_GE(lost, 15) << part;
        EXPECT_LE(lost, 20) << part;
    }
    for (int part = 4; part < DataController::raftItemCount; ++part) {
        EXPECT_EQ(DataController::GetRaftItemHealth(part), 100) << part;
    }
    EXPECT_NE(panel->catchPenaltyLabel->text, "");

    // Run the shake on to the end of a slide back: the raft is where it started.
    damage->AttackStarted();
    while (damage->currentStatus != AllLevelRaftController::Status::RestoringPosition) {
        app.frames(1);
    }
    while (damage->currentStatus == AllLevelRaftController::Status::RestoringPosition) {
        app.frames(1);
    }
    damage->AttackStopped();
    const glm::vec3 after = damage->allLevelRafts->transform().localPosition();
    EXPECT_NEAR(after.x, rest.x, 0.05f);
}

// A tick bites every shown part and stores the list once, in the text the game has always
// written: the bitten entries as plain numbers, the others exactly as they were.
TEST_F(RaftTest, ADamageTickWritesTheHealthListOnce) {
    struct Case {
        int level;
        std::string list;    // before the tick; empty for a new game's
        std::size_t shown;   // the parts that raft shows
        std::size_t bitten;  // more than shown: the displays repeated, up to the list's length
    };
    const Case cases[] = {
        {lastLevel, "", 7, 7},
        {lastLevel, "", 7, 20},
        // Odd but kept: a part below the floor, a padded number, one that is not a number
        // and entries past the shown parts.
        {5, "-1499,007,100,abc,x,,55", 4, 4},
        // Cut short: the bitten parts past its end are filled in.
        {5, "100,50", 4, 4},
    };
    const auto pieces = [](const std::string& list) {
        std::vector<std::string> out;
        std::size_t start = 0;
        for (std::size_t comma; (comma = list.find(',', start)) != std::string::npos;
             start = comma + 1) {
            out.push_back(list.substr(start, comma - start));
        }
        out.push_back(list.substr(start));
        return out;
    };
    const raft::device::StoreView& saved = app.device().store().protectedValues();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        damage->raftItemsHealth.clear();  // looked up again for this raft
        goToLevel(c.level);
        ASSERT_EQ(damage->raftItemsHealth.size(), c.shown);
        damage->raftItemsHealth.resize(c.bitten, damage->raftItemsHealth.front());
        if (!c.list.empty()) {
            DataController::raftItemsHealth = c.list;
        }
        std::vector<int> before;
        for (std::size_t part = 0; part < c.bitten; ++part) {
            before.push_back(DataController::GetRaftItemHealth(static_cast<int>(part)));
        }
        const std::vector<std::string> old = pieces(DataController::raftItemsHealth);

        const std::uint64_t changes = saved.changes();
        damage->attackDT = damage->attackInterval + 1.0f;
        damage->RefreshRaftItemsDamage();
        EXPECT_EQ(saved.changes() - changes, 1u);

        std::vector<std::string> expected = old;
        expected.resize(std::max(old.size(), c.bitten), "100");
        for (std::size_t part = 0; part < c.bitten; ++part) {
            const int health = DataController::GetRaftItemHealth(static_cast<int>(part));
            EXPECT_TRUE(before[part] - health == 3 || before[part] - health == 4 || health == 0)
                << part << ": " << before[part] << " to " << health;
            expected[part] = std::to_string(health);
        }
        EXPECT_EQ(pieces(DataController::raftItemsHealth), expected);
    }
}

TEST_F(RaftTest, HealthBarsAndFlamesFollowTheHealth) {
    goToLevel(3);
    struct Case {
        int health;
        bool bar;
        float width;
        bool fire;
    };
    const Case cases[] = {{100, false, 0, false}, {99, true, 99, false}, {50, true, 50, false},
                          {49, true, 49, true},   {0, true, 0, true},    {-2, true, 0, true}};
    RaftItem* tent = display(ItemType::Tent);
    ASSERT_NE(tent, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        DataController::SetRaftItemHealth(static_cast<int>(ItemType::Tent), c.health);
        app.frames(7);
        EXPECT_EQ(tent->_image->sceneObject().activeSelf(), c.bar);
        EXPECT_EQ(tent->_fireGroup->activeSelf(), c.fire);
        if (c.bar) {
            const auto* widget = tent->_image->sceneObject().getBehaviour<raft::engine::Widget>();
            EXPECT_FLOAT_EQ(widget->size.x, c.width);
            EXPECT_EQ(tent->_image->colour,
                      c.health < 50 ? (Colour{1, 0, 0, 1})
                                    : (Colour{0.0f, 248.0f / 255.0f, 30.0f / 255.0f, 1.0f}));
        }
    }
}

TEST_F(RaftTest, TappingADamagedPartRepairsItOrOpensTheRepairPanel) {
    goToLevel(5);
    // One percent costs 205.032, 170.73 and 141.873 at level 5.
    const auto unit = DataController::GetOnePrecentRepairCost(raft::tuning::Tuning::defaults());
    DataController::SetRaftItemHealth(static_cast<int>(ItemType::Tent), 60);
    setStock(unit.wood * 40, unit.plastic * 40 + 7, unit.metal * 40);
    runScript("tap-object Tent\n");
    EXPECT_EQ(DataController::GetRaftItemHealth(static_cast<int>(ItemType::Tent)), 100);
    EXPECT_NEAR(DataController::plastic.get(), 7.0, 1e-6);
    EXPECT_NEAR(DataController::wood.get(), 0.0, 1e-6);
    EXPECT_FALSE(panelOpen("RepairUI"));

    // Short of metal: nothing is paid and the panel names the part and its prices.
    DataController::SetRaftItemHealth(static_cast<int>(ItemType::Barrel), 60);
    DataController::SetRaftItemHealth(static_cast<int>(ItemType::CampFire), 70);
    setStock(1e9, 1e9, unit.metal * 40 - 0.01);
    runScript("tap-object Barrel\n");
    EXPECT_EQ(DataController::GetRaftItemHealth(static_cast<int>(ItemType::Barrel)), 60);
    EXPECT_DOUBLE_EQ(DataController::wood.get(), 1e9);
    EXPECT_TRUE(panelOpen("RepairUI"));
    EXPECT_FALSE(panelOpen("UpgradeUI"));
    EXPECT_FALSE(panelOpen("InGameUI"));
    EXPECT_FALSE(damage->allRaftsParent->activeSelf()) << "the rafts hide behind the panel";
    EXPECT_EQ(repair->repairItemName->text, "Barrel");
    EXPECT_EQ(repair->woodCost->colour, repair->normalColor);
    EXPECT_EQ(repair->plasticCost->colour, repair->normalColor);
    EXPECT_EQ(repair->metalCost->colour, repair->noMoneyColor);
    // Level 5, no net: base bonus 1, so 40 missing percent take 0.08 of it.
    EXPECT_EQ(repair->restorePercentage->text, "8%");

    // The free repair, once its advertisement has run, mends that part only and brings the
    // game back.
    raft::test::adReady(app);
    runScript("click repairAdButton\n");
    raft::test::watchAdToTheEnd(app);
    EXPECT_EQ(DataController::GetRaftItemHealth(static_cast<int>(ItemType::Barrel)), 100);
    EXPECT_EQ(DataController::GetRaftItemHealth(static_cast<int>(ItemType::CampFire)), 70);
    EXPECT_DOUBLE_EQ(DataController::wood.get(), 1e9);
    EXPECT_TRUE(panelOpen("UpgradeUI"));
    EXPECT_TRUE(damage->allRaftsParent->activeSelf());

    // Closing leaves the part as it was; a whole part does not answer a tap.
    setStock(1e9, 1e9, 0);
    runScript("tap-object CampFire\nclick repairCloseButton\n");
    EXPECT_FALSE(panelOpen("RepairUI"));
    EXPECT_EQ(DataController::GetRaftItemHealth(static_cast<int>(ItemType::CampFire)), 70);
    runScript("tap-object Barrel\n");
    EXPECT_FALSE(panelOpen("RepairUI"));
}

// A repair costs the missing percent as the game reads the health, never more than a whole
// part and never less than nothing. An edited part at -2147483600 once made the price wrap
// round to a negative amount, which passed the stock check and credited two billion of
// each material.
TEST_F(RaftTest, ARepairCostsAtMostAWholePartAndNeverCredits) {
    goToLevel(5);
    const auto unit = DataController::GetOnePrecentRepairCost(raft::tuning::Tuning::defaults());
    struct Case {
        const char* health;  // the pole's entry as the save holds it
        int missing;
    };
    const Case cases[] = {{"60", 40},           {"0", 100}, {"-2", 100},      {"-2147483600", 100},
                          {"-2147483648", 100}, {"100", 0}, {"2147483647", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        const std::string list = std::string(c.health) + ",100,100,100";
        DataController::raftItemsHealth = list;
        const auto cost =
            UIController_Repair::GetRepairCost(ItemType::Pole, raft::tuning::Tuning::defaults());
        EXPECT_DOUBLE_EQ(cost.wood, unit.wood * c.missing);
        EXPECT_DOUBLE_EQ(cost.plastic, unit.plastic * c.missing);
        EXPECT_DOUBLE_EQ(cost.metal, unit.metal * c.missing);

        // Nothing in stock: the panel opens (or a whole part ignores the tap); nothing is
        // paid and nothing credited. No material drifts by for the taps to catch.
        for (SceneObject* floating : app.engine().findAllWithTag("FloatObject")) {
            floating->destroy();
        }
        app.frames(1);
        setStock(0, 0, 0);
        runScript("tap-object Pole\n");
        EXPECT_EQ(panelOpen("RepairUI"), c.missing > 0);
        if (panelOpen("RepairUI")) {
            runScript("click repairCloseButton\n");
        }
        EXPECT_EQ(DataController::wood.get(), 0.0);
        EXPECT_EQ(DataController::plastic.get(), 0.0);
        EXPECT_EQ(DataController::metal.get(), 0.0);
        EXPECT_EQ(DataController::raftItemsHealth.get(), list);

        // A whole part's price in stock: the tap pays the price and no more.
        setStock(unit.wood * 100, unit.plastic * 100, unit.metal * 100);
        runScript("tap-object Pole\n");
        EXPECT_EQ(DataController::GetRaftItemHealth(static_cast<int>(ItemType::Pole)), 100);
        EXPECT_NEAR(DataController::wood.get(), unit.wood * (100 - c.missing), 1e-6);
        EXPECT_NEAR(DataController::metal.get(), unit.metal * (100 - c.missing), 1e-6);
    }
}

// The net's percentage is of a catch the raft's level scales, so a raft upgrade changes it
// without a purchase of the net; what one catch is worth now says both, and a real catch
// brings just that.
TEST_F(RaftTest, TheNetCardSaysWhatACatchIsWorth) {
    EXPECT_EQ(panel->catchValueLabel->text, "a catch: 10");
    setStock(30, 40, 50);
    runScript("click catchUpgradeButton\n");
    EXPECT_EQ(panel->catchLevelValueLabel->text, "+300%");
    EXPECT_EQ(panel->catchValueLabel->text, "a catch: 40");
    setStock(30, 20, 10);
    runScript("click boatUpgradeButton\n");
    EXPECT_EQ(panel->catchLevelValueLabel->text, "+600%");
    EXPECT_EQ(panel->catchValueLabel->text, "a catch: 70");

    // Half a part gone takes 0.7 of the bonus of 7 off.
    DataController::SetRaftItemHealth(0, 50);
    panel->Refresh();
    EXPECT_EQ(panel->catchPenaltyLabel->text, "(-70%)");
    EXPECT_EQ(panel->catchValueLabel->text, "a catch: 63");

    const auto stock = [] {
        return DataController::wood.get() + DataController::plastic.get() +
               DataController::metal.get();
    };
    setStock(0, 0, 0);
    runScript("hold-object FloatObject 4\n");
    const double perCatch = DataController::GetCatchBonus() * 10.0f;
    const double catches = stock() / perCatch;
    EXPECT_GE(catches, 1.0);
    EXPECT_NEAR(catches, std::round(catches), 1e-6);
    EXPECT_NEAR(perCatch, 63.0, 1e-4);
}

// A raft nobody mends: each attack with no weapon bites every shown part for some fifty
// points, and a save from before health stopped at 0 holds far less than that. Health stays
// at 0 or above, and a catch still brings materials.
TEST_F(RaftTest, TwoUnrepairedAttacksAndACatch) {
    if (!DataController::isDebugBuild) {
        GTEST_SKIP() << "set needs a development build";
    }
    // The fifth raft, its three parts already hurt: the two attacks bite them past 0.
    runScript(
        "set boatLevel 4\nset catchLevel 1\nset weaponLevel 0\n"
        "set raftItemsHealth "
        "40,40,40,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100\n"
        "set attackSharkSpawnDT 400\nwait 50\n"
        "set attackSharkSpawnDT 400\nwait 50\n");
    // Five levels in all: the rating prompt has come up over the game.
    if (panelOpen("RatingUI")) {
        runScript("click ratingNoButton\n");
    }
    EXPECT_EQ(DataController::sharkAttackCount.get(), 2);
    EXPECT_FALSE(damage->attackStarted);
    const std::size_t parts = damage->raftItemsHealth.size();
    ASSERT_EQ(parts, 3u);
    int wrecked = 0;
    for (std::size_t part = 0; part < parts; ++part) {
        const int health = DataController::GetRaftItemHealth(static_cast<int>(part));
        EXPECT_GE(health, 0) << part;
        wrecked += health == 0 ? 1 : 0;
    }
    EXPECT_EQ(wrecked, 3);
    EXPECT_EQ(DataController::raftItemsHealth.get().find('-'), std::string::npos);

    const auto catchAdds = [&] {
        setStock(0, 0, 0);
        runScript("wait 3\nhold-object FloatObject 4\n");
        return DataController::wood.get() + DataController::plastic.get() +
               DataController::metal.get();
    };
    EXPECT_GT(catchAdds(), 0.0);

    // A save from before the floor: three parts far below zero read as wrecked. Base bonus 16,
    // 3.2 off for each.
    runScript(
        "set raftItemsHealth "
        "-1499,-1499,-1499,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100\n");
    EXPECT_EQ(panel->catchPenaltyLabel->text, "(-960%)");
    EXPECT_EQ(panel->catchValueLabel->text, "a catch: 64");
    EXPECT_GT(catchAdds(), 0.0);
    EXPECT_NEAR(DataController::GetCatchBonus(), 6.4, 1e-5);
}

TEST_F(RaftTest, OddHealthListsNeverCrashAndAreNotRewritten) {
    struct Case {
        const char* list;
        int tentHealth;  // as the game reads it
    };
    const Case cases[] = {{"", 100},
                          {"50", 100},
                          {"100,a,100", 100},
                          {"100,40", 40},
                          {"x,y,z,w", 100},
                          {"100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,"
                           "100,100,100,100,100,100,30",
                           100}};
    goToLevel(lastLevel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        DataController::raftItemsHealth = std::string(c.list);
        app.frames(12);
        panel->Refresh();
        EXPECT_EQ(DataController::GetRaftItemHealth(static_cast<int>(ItemType::Tent)),
                  c.tentHealth);
        EXPECT_EQ(DataController::raftItemsHealth.get(), c.list) << "nothing the player did";
        RaftItem* tent = display(ItemType::Tent);
        ASSERT_NE(tent, nullptr);
        EXPECT_EQ(tent->_image->sceneObject().activeSelf(), c.tentHealth != 100);
    }
}

TEST(RaftScript, ASetOnTheFirstLineHoldsThroughStartUp) {
    // A game that has not started yet: the new-game set-up is still to come.
    GameApp fresh(raft::device::SaveStore::openInMemory(), *raft::device::Culture::named("en-US"),
                  3);
    auto parsed = raft::app::parseScript("set boatLevel 14\nset wood 5\nframes 2\n", true);
    ASSERT_TRUE(std::holds_alternative<raft::app::Script>(parsed));
    ASSERT_FALSE(raft::app::runScript(std::get<raft::app::Script>(parsed), fresh));
    EXPECT_EQ(DataController::boatLevel.get(), 14);
    EXPECT_DOUBLE_EQ(DataController::wood.get(), 5.0);
    const auto* shown = UpgradeController::instance(fresh.engine());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->rafts[14]->activeSelf());
}

namespace {

// A wheel on its own and a crew member who walks up to it and away again.
struct WheelTest : ::testing::Test {
    raft::engine::Engine engine{1};
    raft::game::ShipWheel* wheel = nullptr;
    raft::game::AutoRotate* spin = nullptr;
    SceneObject* human = nullptr;

    WheelTest() {
        engine.registerScene("Deck", [this](raft::engine::Scene& scene) {
            auto& w = scene.createObject("Wheel");
            spin = &w.addBehaviour<raft::game::AutoRotate>();
            spin->rotateSpeed = {0, 0, 90};
            spin->enabled = false;
            wheel = &w.addBehaviour<raft::game::ShipWheel>();
            wheel->autoRotate = spin;
            human = &scene.createObject("Crew");
            human->setTag("Human");
            human->transform().setLocalPosition({0.5f, 0, 0});
        });
        engine.loadScene("Deck");
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            engine.tick(1.0f / 60.0f);
        }
    }
};

}  // namespace

TEST_F(WheelTest, TurnsOnlyWhileTheCrewStandsAtIt) {
    run(7);  // the first test only finds the crew member
    EXPECT_EQ(wheel->human, human);
    EXPECT_FALSE(spin->enabled);
    run(7);
    EXPECT_TRUE(spin->enabled);
    EXPECT_FLOAT_EQ(wheel->currentHumanDistance, 0.5f);
    human->transform().setLocalPosition({3, 0, 0});
    run(3);
    EXPECT_TRUE(spin->enabled) << "between tests the wheel keeps what it was doing";
    run(5);
    EXPECT_FALSE(spin->enabled);
}

TEST_F(WheelTest, ASinkingShipHoldsTheTimeScale) {
    auto& sink = human->addBehaviour<raft::game::KeepShipSink>();
    sink.downSpeed = 1.2f;
    sink.scale = 0.5f;
    sink.trans = human;
    run(60);
    EXPECT_FLOAT_EQ(engine.time().timeScale, 0.5f);
    // The first frame ran at full speed; every one after at half.
    EXPECT_NEAR(human->transform().localPosition().y, -1.2f * (1.0f + 59.0f * 0.5f) / 60.0f, 1e-4f);
}
