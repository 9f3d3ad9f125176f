/*
 * Checks the arithmetic of the game's economy: what upgrades and repairs cost, how raft and net
 * levels raise the catch bonus, how damage lowers it, and how materials are compared with a price
 * and deducted. The functions under test take their levels, stocks and part health from the
 * current save, so a test sets those through DataController first and then asks for the result.
 * Most results are compared within a small relative tolerance; exact comparison is kept for zeros,
 * limits and places where the precision itself is the point.
 */
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "device/device.hpp"
#include "game/state/data_controller.hpp"

namespace raft::game {
namespace {

// The prices and bonuses are single-precision results; six significant digits is what
// the player can ever see of them.
constexpr double kRelativeTolerance = 5e-6;

// The tolerance scales with the expected value: for 7888.25 it is about 0.04. An expected 0 leaves
// none, so the result has to be exactly 0. Rounding a number to six significant digits shifts it
// by at most 5 parts in a million, so the rounded values in the tables fit.
void expectClose(double actual, double expected, const char* what) {
    EXPECT_NEAR(actual, expected, std::abs(expected) * kRelativeTolerance) << what;
}

void expectCost(const Cost& actual, const Cost& expected) {
    expectClose(actual.wood, expected.wood, "wood");
    expectClose(actual.plastic, expected.plastic, "plastic");
    expectClose(actual.metal, expected.metal, "metal");
}

class EconomyTest : public ::testing::Test {
  protected:
    // Runs after dev and scope are built, so the list lands in this test's own save.
    EconomyTest() { repairAll(); }

    // Writes the whole list anew, which also wipes any damage an earlier case left behind.
    static void repairAll() {
        std::string intact = "100";
        for (int i = 1; i < DataController::raftItemCount; ++i) {
            intact += ",100";
        }
        DataController::raftItemsHealth = intact;
    }

    static void setLevels(int boat, int catchNet) {
        DataController::boatLevel = boat;
        DataController::catchLevel = catchNet;
    }
    static void setStock(double wood, double plastic, double metal) {
        DataController::wood = wood;
        DataController::plastic = plastic;
        DataController::metal = metal;
    }

    device::Device dev{device::SaveStore::openInMemory(), *device::Culture::named("en-US")};
    // Declared after dev, which it refers to, so that it is built later and destroyed first.
    device::CurrentDevice scope{dev};
};

TEST_F(EconomyTest, RaftUpgradeAndRepairCostsByRaftLevel) {
    struct Case {
        int level;
        Cost upgrade;
        Cost repairPerPercent;
    };
    // The repair cost does not rise steadily: wood goes from 3 at level 1 down to the floor of 1
    // at level 2, then up to 6.86712 at level 3. The upgrade cost climbs throughout.
    const std::vector<Case> cases = {
        {0, {30, 20, 10}, {3, 2, 1}},
        {1, {230, 220, 210}, {3, 2, 1}},
        // Every repair amount is below one at level 2 and raised to it.
        {2, {7888.25, 7040, 6269.98}, {1, 1, 1}},
        {3, {62380.1, 53460, 45720.8}, {6.86712, 6.12868, 5.45834}},
        {4, {270541, 225280, 187203}, {50.0751, 42.9146, 36.702}},
        {5, {844257, 687500, 558692}, {205.032, 170.73, 141.873}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("raft level " + std::to_string(c.level));
        setLevels(c.level, 0);
        expectCost(DataController::GetBoatUpgradeCost(tuning::Tuning::defaults()), c.upgrade);
        expectCost(DataController::GetOnePrecentRepairCost(tuning::Tuning::defaults()),
                   c.repairPerPercent);
    }
}

// Compared exactly on purpose. Around 7888 neighbouring floats lie about 0.0005 apart, and the
// double-precision result differs by less than that, so the usual tolerance of 0.04 would accept
// either one.
TEST_F(EconomyTest, RaftUpgradeIsTheSinglePrecisionProduct) {
    setLevels(2, 0);
    // A double-precision power would give 7888.2527...
    EXPECT_EQ(DataController::GetBoatUpgradeCost(tuning::Tuning::defaults()).wood,
              7888.25244140625);
}

TEST_F(EconomyTest, CatchNetUpgradeCostsByCatchLevel) {
    const std::vector<std::pair<int, Cost>> cases = {
        {0, {30, 40, 50}},
        {1, {295.475, 422.243, 565.685}},
        {2, {1126.22, 1675.99, 2338.27}},
        {3, {2910.18, 4457.22, 6400}},
        {4, {6077.46, 9518.27, 13975.4}},
        {5, {11092.3, 17691.9, 26454.5}},
    };
    for (const auto& [level, cost] : cases) {
        SCOPED_TRACE("catch level " + std::to_string(level));
        // The raft level plays no part in the catch-net price.
        setLevels(3, level);
        expectCost(DataController::GetCatchUpgradeCost(tuning::Tuning::defaults()), cost);
    }
}

TEST_F(EconomyTest, BaseCatchBonusByRaftAndCatchLevel) {
    // Rows are raft levels and columns are catch levels. Each entry is 1 + 3 x catch x (raft + 1):
    // raft 2 and catch 3 give 1 + 3 x 3 x 3 = 28. At catch level 0 the raft level makes no
    // difference.
    const float expected[6][6] = {
        {1, 4, 7, 10, 13, 16},   {1, 7, 13, 19, 25, 31},  {1, 10, 19, 28, 37, 46},
        {1, 13, 25, 37, 49, 61}, {1, 16, 31, 46, 61, 76}, {1, 19, 37, 55, 73, 91},
    };
    for (int boat = 0; boat <= 5; ++boat) {
        for (int catchNet = 0; catchNet <= 5; ++catchNet) {
            SCOPED_TRACE("L " + std::to_string(boat) + ", C " + std::to_string(catchNet));
            setLevels(boat, catchNet);
            EXPECT_EQ(DataController::GetResourceScaling(), 300.0f * static_cast<float>(boat + 1));
            expectClose(DataController::GetBaseCatchBonus(), expected[boat][catchNet], "base");
            // All parts intact: nothing comes off.
            EXPECT_EQ(DataController::GetTotalCatchPenalty(), 0.0f);
            EXPECT_EQ(DataController::GetCatchBonus(), DataController::GetBaseCatchBonus());
        }
    }
}

TEST_F(EconomyTest, DamagedPartsLowerTheCatchBonus) {
    struct Case {
        std::string name;
        int boat;
        int catchNet;
        std::vector<std::pair<int, int>> health;  // part, percent
        double penalty;
        double bonus;
    };
    // A part loses the bonus a 500th of its base for each percent missing. At raft 2 and catch 3
    // the base is 28, so one part at 50 takes 28 x 50 / 500 = 2.8 and leaves 25.2. At raft 1 and
    // catch 1 the base is 7, and 20 + 10 percent missing take 0.42.
    const std::vector<Case> cases = {
        {"one part at half", 2, 3, {{0, 50}}, 2.8, 25.2},
        {"two parts scratched", 1, 1, {{0, 80}, {1, 90}}, 0.42, 6.58},
        // Every entry of the list counts, not only the seven part types.
        {"last entry", 0, 0, {{19, 50}}, 0.1, 0.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed in each round, because the loop below changes just the parts a case lists and the
        // damage of the case before would otherwise still count.
        repairAll();
        setLevels(c.boat, c.catchNet);
        for (const auto& [part, percent] : c.health) {
            DataController::SetRaftItemHealth(part, percent);
        }
        expectClose(DataController::GetTotalCatchPenalty(), c.penalty, "total penalty");
        expectClose(DataController::GetCatchBonus(), c.bonus, "catch bonus");

        const auto [firstPart, firstPercent] = c.health.front();
        // The base ignores damage, so it can be read after the parts were hurt and still serve to
        // work out what one part takes.
        const double base = DataController::GetBaseCatchBonus();
        expectClose(DataController::GetPartCatchPenalty(firstPart),
                    base / 500.0 * (100 - firstPercent), "part penalty");
    }
}

// Health as a save may hold it, from before it stopped at 0 or edited by hand, and damage
// heavy enough that the catch bonus rests on its floor of a tenth.
TEST_F(EconomyTest, HealthReadsWithinRangeAndTheCatchBonusKeepsATenth) {
    struct Case {
        std::string name;
        int boat;
        int catchNet;
        std::vector<std::pair<int, std::string>> health;  // part, stored text
        double penalty;                                   // as the upgrade panel shows it
        double bonus;
        double firstPartGain;  // what mending the first part listed gives back
    };
    // The total penalty is capped at nine tenths of the base, and the repair gain is the change in
    // the capped bonus, not the part's own penalty. With seven parts at 0 on a base of 1, mending
    // one takes the raw penalty from 1.4 to 1.2, both over the cap, so the gain is 0 although that
    // part alone counts for 0.2.
    const std::vector<Case> cases = {
        // Base bonus 16: each part at 0 takes 3.2.
        {"old save far below zero",
         4,
         1,
         {{0, "-1499"}, {1, "-1499"}, {2, "-1499"}},
         9.6,
         6.4,
         3.2},
        {"32-bit extremes", 0, 0, {{0, "-2147483648"}, {1, "2147483647"}}, 0.2, 0.8, 0.2},
        {"overhealed", 0, 0, {{0, "150"}}, 0.0, 1.0, 0.0},
        // Seven parts at 0 would take 1.4 times the bonus; mending one still leaves 1.2.
        {"seven wrecked",
         0,
         0,
         {{0, "0"}, {1, "0"}, {2, "0"}, {3, "0"}, {4, "0"}, {5, "0"}, {6, "0"}},
         0.9,
         0.1,
         0.0},
        // Five at 0 take all of it; one mended lifts the bonus from the floor to 0.2.
        {"five wrecked", 0, 0, {{0, "0"}, {1, "0"}, {2, "0"}, {3, "0"}, {4, "0"}}, 0.9, 0.1, 0.1},
        // Base 7: 4 x 1.4 + 0.63 off leaves 0.77, just over the floor of 0.7.
        {"just above the floor",
         1,
         1,
         {{0, "0"}, {1, "0"}, {2, "0"}, {3, "0"}, {4, "55"}},
         6.23,
         0.77,
         1.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setLevels(c.boat, c.catchNet);
        // The list is put together as text because SetRaftItemHealth clamps what it is given, so
        // values such as -1499 could not get into the save that way.
        std::vector<std::string> entries(DataController::raftItemCount, "100");
        for (const auto& [part, text] : c.health) {
            entries[static_cast<std::size_t>(part)] = text;
        }
        std::string list = entries[0];
        for (std::size_t i = 1; i < entries.size(); ++i) {
            list += "," + entries[i];
        }
        DataController::raftItemsHealth = list;

        expectClose(DataController::GetTotalCatchPenalty(), c.penalty, "total penalty");
        expectClose(DataController::GetCatchBonus(), c.bonus, "catch bonus");
        expectClose(DataController::GetPartRepairGain(c.health.front().first), c.firstPartGain,
                    "repair gain");
        const float base = DataController::GetBaseCatchBonus();
        EXPECT_GE(DataController::GetCatchBonus(), base * 0.1f);
        // A part at 0 takes a fifth of the base, and even a stored -2147483648 may take no more.
        // The small factor leaves room for single-precision rounding.
        EXPECT_LE(DataController::GetPartCatchPenalty(c.health.front().first),
                  base / 5.0f * 1.000001f);
        EXPECT_EQ(DataController::raftItemsHealth.get(), list) << "reading rewrites nothing";
    }
}

TEST_F(EconomyTest, UnreadableHealthEntriesTakeNothingOff) {
    setLevels(0, 0);
    // With a base of 1, only the 50 takes anything: 50 / 500 = 0.1. The " 7" at the end is
    // unreadable because of its space; read as 7 it would add another 0.186. Index 30 lies past
    // the end of the list and costs nothing.
    DataController::raftItemsHealth = std::string("50,abc,,100, 7");
    expectClose(DataController::GetTotalCatchPenalty(), 0.1, "total penalty");
    EXPECT_EQ(DataController::GetPartCatchPenalty(1), 0.0f);
    EXPECT_EQ(DataController::GetPartCatchPenalty(30), 0.0f);
}

TEST_F(EconomyTest, SharkMaxLifeScalesWithSharkLevel) {
    for (const int level : {1, 2, 7}) {
        DataController::sharkLevel = level;
        EXPECT_EQ(DataController::GetSharkMaxLife(tuning::Tuning::defaults()),
                  level * tuning::compiledWhole("sharkAttack.lifePerLevel"));
    }
}

TEST_F(EconomyTest, EnoughResourceNeedsEveryMaterial) {
    const Cost price{30, 20, 10};
    struct Case {
        std::string name;
        double wood, plastic, metal;
        bool enough;
    };
    // The stocks are compared as doubles. The largest double below 30 would round to 30 in single
    // precision and wrongly pass, which is what the rows short by a hair guard against. Having
    // exactly the price is enough.
    const std::vector<Case> cases = {
        {"exactly the price", 30, 20, 10, true},
        {"plenty", 1e9, 1e9, 1e9, true},
        {"wood short by a hair", std::nextafter(30.0, 0.0), 20, 10, false},
        {"plastic short by a hair", 30, std::nextafter(20.0, 0.0), 10, false},
        {"metal short by a hair", 30, 20, 9.999, false},
        {"nothing", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setStock(c.wood, c.plastic, c.metal);
        EXPECT_EQ(DataController::playerHasEnoughResource(price), c.enough);
    }
}

// Metal starts at 5 with 10 to pay, so the price is not covered, yet wood and plastic are still
// taken in full. A caller that must not overspend has to ask playerHasEnoughResource first.
TEST_F(EconomyTest, DeductTakesEachMaterialWithoutChecking) {
    setStock(100.5, 50, 5);
    DataController::DeductPlayerResource(Cost{30, 20, 10});
    // Exact comparison works here because 100.5 and 70.5 are both exact in binary.
    EXPECT_EQ(DataController::wood.get(), 70.5);
    EXPECT_EQ(DataController::plastic.get(), 30.0);
    // Taken below nothing it reads as nothing: no stock is ever below 0.
    EXPECT_EQ(DataController::metal.get(), 0.0);
}

}  // namespace
}  // namespace raft::game
