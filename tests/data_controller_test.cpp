/*
 * Pins how the game's saved state reads, repairs itself and reports trouble in the log. The
 * fixture puts an empty in-memory save behind a current device, and the DataController statics
 * work on whichever device is current. A test writes through those statics, or past them straight
 * into the store, then reads back through them and counts what the log captured. Warnings are part
 * of the behaviour tested: one problem is reported once, however many readers meet it. That memory
 * of reported problems outlives a single test, so it has to be cleared before the next one starts.
 */
#include "game/state/data_controller.hpp"

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "device/device.hpp"
#include "log_capture.hpp"

namespace raft::game {
namespace {

using device::Value;
using device::ValueType;
using namespace std::chrono_literals;

// A moment on a whole second, since the stored date-time text keeps no fraction.
const device::DateTime kNow =
    std::chrono::sys_days{std::chrono::year{2026} / 12 / 22} + 21h + 7min + 52s;

// Twenty entries of 100, the text a new game writes for an undamaged raft.
const std::string kIntactList =
    "100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100";

// Members are built in the order declared and torn down in reverse, and the constructor body runs
// after all of them, so the tests start with a current device, a pinned clock and a log that is
// already listening.
class DataControllerTest : public ::testing::Test {
  protected:
    DataControllerTest() {
        dev.clock().pin(kNow);
        // What earlier tests' saves reported must not keep this one's quiet.
        DataController::forgetReportedProblems();
    }

    // Looks at the raw save instead of going through a StoredValue, so a test sees exactly what
    // was written, with its type, and gets null for a key that is not there.
    const Value* stored(std::string_view key) { return dev.store().protectedValues().find(key); }
    std::string formatted(device::DateTime moment) const {
        return dev.culture().formatDateTime(moment);
    }

    device::Device dev{device::SaveStore::openInMemory(), *device::Culture::named("en-US")};
    // Has to follow dev: it is handed a reference to it, so it must be made after dev and be gone
    // before dev is destroyed.
    device::CurrentDevice scope{dev};
    LogCapture log;
};

// "x0,100,x1,100,...": `bad` distinct entries that are not numbers between good ones.
std::string listWithUnreadableEntries(int bad) {
    // Entry i of the loop adds two list entries, so the bad ones sit at even indexes: for bad = 70
    // the list has 140 entries, from "x0" at 0 to "x69" at 138. The numbering makes each bad text
    // distinct.
    std::string list;
    for (int i = 0; i < bad; ++i) {
        // The first entry goes without a comma, since a leading one would add an empty entry and
        // shift the indexes the tests rely on.
        list += (i == 0 ? "x" : ",x") + std::to_string(i) + ",100";
    }
    return list;
}

// The names, types and stores are what existing saves were written with. A renamed key would leave
// the value in an old save unread, and a changed type would make it read as a value of the wrong
// type.
TEST_F(DataControllerTest, KeysAreTheSaveFormat) {
    struct Expected {
        std::string_view name;
        ValueType type;
        Store store;
    };
    // Kept in the order of allKeys, because the loop below pairs the two lists by index: a key
    // added there needs a row at the same place here. The last row is the one key that lives in
    // the plain store.
    const std::vector<Expected> expected = {
        {"hasSaveGame", ValueType::Bool, Store::Protected},
        {"gameVersion", ValueType::Float, Store::Protected},
        {"wood", ValueType::Double, Store::Protected},
        {"plastic", ValueType::Double, Store::Protected},
        {"metal", ValueType::Double, Store::Protected},
        {"offlineEarningPerMin", ValueType::Double, Store::Protected},
        {"boatLevel", ValueType::Int, Store::Protected},
        {"catchLevel", ValueType::Int, Store::Protected},
        {"weaponLevel", ValueType::Int, Store::Protected},
        {"raftItemsHealth", ValueType::Text, Store::Protected},
        {"lastPlayedTimeStamp", ValueType::Text, Store::Protected},
        {"lastPlayedTimeStampUtc", ValueType::Text, Store::Protected},
        {"attackSharkSpawnDT", ValueType::Float, Store::Protected},
        {"shop_2x_Income_RV_End_DateTime", ValueType::Text, Store::Protected},
        {"sharkLevel", ValueType::Int, Store::Protected},
        {"sharkCurrentLife", ValueType::Int, Store::Protected},
        {"sharkAttackCount", ValueType::Int, Store::Protected},
        {"islandArrivalCount", ValueType::Int, Store::Protected},
        {"islandLevel", ValueType::Int, Store::Protected},
        {"islandProgress", ValueType::Float, Store::Protected},
        {"raftSpeed", ValueType::Float, Store::Protected},
        {"travelStatus", ValueType::Int, Store::Protected},
        {"islandChestOpened", ValueType::Bool, Store::Protected},
        {"islandWeaponTaken", ValueType::Bool, Store::Protected},
        {"islandLook", ValueType::Int, Store::Protected},
        {"tutorialShown", ValueType::Text, Store::Protected},
        {"latestTutorialFinishedID", ValueType::Int, Store::Protected},
        {"soundOn", ValueType::Bool, Store::Protected},
        {"vibrateOn", ValueType::Bool, Store::Protected},
        {"isPlayingAd", ValueType::Bool, Store::Protected},
        {"isJustFinishedAd", ValueType::Bool, Store::Protected},
        {"hasRequestedReview", ValueType::Bool, Store::Protected},
        {"reviewRequested", ValueType::Bool, Store::Protected},
        {"loadingSceneName", ValueType::Text, Store::Plain},
    };
    const auto keys = DataController::allKeys();
    // An assertion that stops the test, because the loop runs over keys but indexes expected as
    // well; with more keys than rows it would read past the end.
    ASSERT_EQ(keys.size(), expected.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(keys[i].name, expected[i].name);
        EXPECT_EQ(keys[i].type, expected[i].type);
        EXPECT_EQ(keys[i].store, expected[i].store);
    }
}

// A saved number no game writes (edited by hand, or left by an older version's fault) reads
// as a sound one, with one warning, and is replaced in the save so it stays sound; so does
// a value of another type.
TEST_F(DataControllerTest, NumbersNoGameWritesReadAsSoundOnesWithOneWarning) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr float infF = std::numeric_limits<float>::infinity();
    struct Case {
        const char* key;
        Value stored;
        Value read;
    };
    // Two outcomes show here. A finite number out of range mostly goes to the nearest bound: 1e308
    // to 1e6, boat level 16 to 14, shark level 0 to 1. NaN, an infinity or a value of another type
    // goes to the key's default, so an infinite plastic reads 0 and not some large stock. The raft
    // speed is the exception among finite numbers: 1e-45f is above zero, yet it reads as the
    // default speed.
    const std::vector<Case> cases = {
        {"wood", nan, 0.0},
        {"wood", -34e6, 0.0},
        {"plastic", inf, 0.0},
        {"offlineEarningPerMin", nan, 20.0},
        {"offlineEarningPerMin", 1e308, 1e6},
        {"attackSharkSpawnDT", -infF, 0.0f},
        {"attackSharkSpawnDT", -3.4e38f, 0.0f},
        {"attackSharkSpawnDT", infF, 0.0f},
        {"raftSpeed", 1e-45f, DataController::defaultRaftSpeed},
        {"boatLevel", std::int32_t{-1}, std::int32_t{0}},
        {"catchLevel", std::numeric_limits<std::int32_t>::min(), std::int32_t{0}},
        {"sharkLevel", std::int32_t{0}, std::int32_t{1}},
        {"boatLevel", std::string("7"), std::int32_t{0}},
        // Past the last of each level the game has: the raft, the catch net, the weapon,
        // the shark, the island's look.
        {"boatLevel", std::int32_t{15}, std::int32_t{14}},
        {"boatLevel", std::int32_t{16}, std::int32_t{14}},
        {"catchLevel", std::int32_t{1000000}, std::int32_t{10000}},
        {"weaponLevel", std::int32_t{4}, std::int32_t{3}},
        {"weaponLevel", std::numeric_limits<std::int32_t>::max(), std::int32_t{3}},
        {"sharkLevel", std::numeric_limits<std::int32_t>::max(), std::int32_t{2147483}},
        {"islandLook", std::int32_t{3}, std::int32_t{2}},
        {"islandLook", std::int32_t{-1}, std::int32_t{0}},
        // Of another type.
        {"islandLook", std::string("2"), std::int32_t{0}},
        {"islandChestOpened", std::int32_t{1}, false},
        {"sharkLevel", 2.0, std::int32_t{1}},
    };
    // The return type is spelled out because the branches yield double, float, int and bool, which
    // have to meet in one Value. A key without a branch falls through to sharkLevel, so a new key
    // in the table needs its own line here.
    const auto readBack = [](std::string_view key) -> Value {
        if (key == "wood")
            return DataController::wood.get();
        if (key == "plastic")
            return DataController::plastic.get();
        if (key == "offlineEarningPerMin")
            return DataController::passiveIncomePerMin.get();
        if (key == "attackSharkSpawnDT")
            return DataController::attackSharkSpawnDT.get();
        if (key == "raftSpeed")
            return DataController::raftSpeed.get();
        if (key == "boatLevel")
            return DataController::boatLevel.get();
        if (key == "catchLevel")
            return DataController::catchLevel.get();
        if (key == "weaponLevel")
            return DataController::weaponLevel.get();
        if (key == "islandLook")
            return DataController::islandLook.get();
        if (key == "islandChestOpened")
            return DataController::islandChestOpened.get();
        return DataController::sharkLevel.get();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        log.clear();
        // Written straight to the store, since a typed StoredValue could not take the rows that
        // hold a value of another type, such as the text "7" for a level.
        dev.store().protectedValues().set(c.key, c.stored);
        EXPECT_TRUE(device::sameBits(readBack(c.key), c.read));
        // The first read has already put the sound value into the save, so this one finds nothing
        // wrong. The counts are taken after both reads to show that the second added no warning.
        EXPECT_TRUE(device::sameBits(readBack(c.key), c.read)) << "and again";
        EXPECT_EQ(log.warnings(), 1) << log.text();
        // Together with the total of one above, this shows that the single warning is the one that
        // mentions the key.
        EXPECT_EQ(log.warnings(c.key), 1) << log.text();
    }
}

// The last of each level is one the game reaches, and reads as it is, without a word.
TEST_F(DataControllerTest, TheLastLevelsTheGameReachesReadAsTheyAre) {
    // The pointers are to const, yet the loop assigns through them: assigning to a StoredValue
    // writes to the current save and is allowed on a const object. The looks are numbered from 0,
    // so the last is one less than their count.
    const std::vector<std::pair<const StoredValue<std::int32_t>*, std::int32_t>> cases = {
        {&DataController::boatLevel, DataController::highestBoatLevel},
        {&DataController::catchLevel, DataController::highestCatchLevel},
        {&DataController::weaponLevel, DataController::highestWeaponLevel},
        {&DataController::sharkLevel, DataController::highestSharkLevel},
        {&DataController::islandLook, DataController::islandLookCount - 1},
    };
    for (const auto& [value, last] : cases) {
        SCOPED_TRACE(value->key());
        *value = last;
        EXPECT_EQ(value->get(), last);
    }
    // Stands outside the table because it is a float and the table holds whole numbers. The bound
    // itself belongs to the range, so it has to come back exactly and without a warning.
    DataController::attackSharkSpawnDT = DataController::maxAttackSharkSpawnDT;
    EXPECT_EQ(DataController::attackSharkSpawnDT.get(), DataController::maxAttackSharkSpawnDT);
    EXPECT_EQ(log.warnings(), 0) << log.text();
}

// A value once found is kept between reads; it must still follow a change of save, a
// write past the StoredValue, and saves made and dropped in turn (which often land where
// the last one was in memory).
TEST_F(DataControllerTest, ReadsFollowTheCurrentSave) {
    DataController::wood = 5.0;
    EXPECT_EQ(DataController::wood.get(), 5.0);
    {
        // While this block lasts the second device is the current one; when it ends the fixture's
        // device is current again, with its own wood of 5 untouched by the 7 written here.
        device::Device other{device::SaveStore::openInMemory(), *device::Culture::named("en-US")};
        const device::CurrentDevice otherScope{other};
        // A kept value that ignored the change of device would give 5 here.
        EXPECT_EQ(DataController::wood.get(), 0.0);
        DataController::wood = 7.0;
        EXPECT_EQ(DataController::wood.get(), 7.0);
    }
    EXPECT_EQ(DataController::wood.get(), 5.0);
    // This write does not pass through DataController::wood, so the read below has to notice by
    // other means that the 5 it found before is out of date.
    dev.store().protectedValues().setDouble("wood", 6.0);
    EXPECT_EQ(DataController::wood.get(), 6.0);
    // Each round's device is destroyed before the next is built, quite possibly at the same
    // address. Round 1 must therefore read 0, not the 1 that round 0 stored, which telling saves
    // apart by address alone could not ensure.
    for (int i = 0; i < 4; ++i) {
        device::Device fresh{device::SaveStore::openInMemory(), *device::Culture::named("en-US")};
        const device::CurrentDevice freshScope{fresh};
        EXPECT_EQ(DataController::wood.get(), 0.0) << "save " << i;
        DataController::wood = 1.0 + i;
        EXPECT_EQ(DataController::wood.get(), 1.0 + i) << "save " << i;
    }
    // Back on the fixture's save, which the four short-lived ones must not have changed.
    EXPECT_EQ(DataController::wood.get(), 6.0);
}

// Nothing is written first, so these are the values a missing key reads as: false, zero and empty
// text.
TEST_F(DataControllerTest, FreshInstallReadsZeroValues) {
    EXPECT_FALSE(DataController::hasSaveGame);
    EXPECT_FALSE(DataController::reviewRequested);
    EXPECT_EQ(DataController::wood.get(), 0.0);
    EXPECT_EQ(DataController::raftItemsHealth.get(), "");
}

// Compares the raw save and not the reads, because a read can fill in or correct a value and so
// hide one that was left out or written with the wrong type.
TEST_F(DataControllerTest, NewGameWritesEveryValueWithItsType) {
    DataController::setupNewGameVariables(tuning::Tuning::defaults());

    // The shark's life equals the tuned life per level because a new game starts at shark level 1,
    // and the maximum is the level times that amount.
    const std::vector<std::pair<std::string_view, Value>> expected = {
        {"hasSaveGame", true},
        {"gameVersion", DataController::currentGameVersion},
        {"wood", 0.0},
        {"plastic", 0.0},
        {"metal", 0.0},
        {"offlineEarningPerMin", 20.0},
        {"boatLevel", 0},
        {"catchLevel", 0},
        {"weaponLevel", 0},
        {"raftItemsHealth", kIntactList},
        {"lastPlayedTimeStamp", formatted(kNow)},
        {"attackSharkSpawnDT", 0.0f},
        {"shop_2x_Income_RV_End_DateTime", std::string()},
        {"sharkLevel", 1},
        {"sharkCurrentLife", tuning::compiledWhole("sharkAttack.lifePerLevel")},
        {"sharkAttackCount", 0},
        {"islandArrivalCount", 0},
        {"islandLevel", 1},
        {"islandProgress", 0.0f},
        {"raftSpeed", DataController::defaultRaftSpeed},
        {"travelStatus", 0},
        {"islandChestOpened", false},
        {"islandWeaponTaken", false},
        {"islandLook", 0},
        {"tutorialShown", std::string()},
        {"latestTutorialFinishedID", -1},
        {"soundOn", true},
        {"vibrateOn", true},
        {"isPlayingAd", false},
        {"isJustFinishedAd", false},
        {"hasRequestedReview", false},
    };
    for (const auto& [key, value] : expected) {
        SCOPED_TRACE(key);
        const Value* actual = stored(key);
        // Stops the test on a missing key, as the pointer is dereferenced on the next line.
        ASSERT_NE(actual, nullptr);
        EXPECT_EQ(*actual, value);
    }
    // Every written value is readable through its declared type.
    for (const StoredKey& key : DataController::allKeys()) {
        // Keys that a new game leaves unwritten are passed over here; some of them are checked for
        // absence below.
        if (const Value* actual = stored(key.name); actual != nullptr) {
            EXPECT_EQ(device::typeOf(*actual), key.type) << key.name;
        }
    }

    // Twenty entries of three digits and nineteen commas make 60 + 19 = 79 characters. The length
    // matters because a missing entry also reads as 100, so the loop below would pass on a list
    // cut short.
    EXPECT_EQ(kIntactList.size(), 79u);
    for (int i = 0; i < DataController::raftItemCount; ++i) {
        EXPECT_EQ(DataController::GetRaftItemHealth(i), 100) << "part " << i;
    }
    // The member is called passiveIncomePerMin but saves under offlineEarningPerMin; nothing may
    // appear under the member's own name.
    EXPECT_EQ(stored("passiveIncomePerMin"), nullptr);
    EXPECT_EQ(stored("reviewRequested"), nullptr);
    EXPECT_FALSE(dev.store().plain().has("loadingSceneName"));
}

// A new game writes hasRequestedReview back to false but leaves reviewRequested alone, so the
// answer survives starting over on the same save.
TEST_F(DataControllerTest, NewGameKeepsTheRatingAnswer) {
    DataController::reviewRequested = true;
    DataController::setupNewGameVariables(tuning::Tuning::defaults());
    EXPECT_TRUE(DataController::reviewRequested);
}

// The clock stays pinned and moves by hand, from 21:07:52 to 22:37:52. The parse at the end shows
// that the saved text gives back the very same moment, which holds because the pinned time has no
// fraction of a second.
TEST_F(DataControllerTest, LastPlayedTimeStampFollowsTheClock) {
    dev.clock().advance(90min);
    DataController::updateLastPlayedTimeStamp();
    EXPECT_EQ(DataController::lastPlayedTimeStamp.get(), formatted(kNow + 90min));
    EXPECT_EQ(dev.culture().parseDateTime(DataController::lastPlayedTimeStamp.get()), kNow + 90min);
}

// A write clamps the health to 0..100 and replaces one entry, leaving the text of the others as it
// was. Where the index lies past the end of the list, the gap is filled with 100s up to that index
// and no further.
TEST_F(DataControllerTest, SetRaftItemHealthReplacesOneEntry) {
    struct Case {
        std::string list;
        int type;
        int health;
        std::string expected;
    };
    // For "100,100" and index 4, entries 2 and 3 are added as 100 and entry 4 becomes 30, which
    // gives five entries and not a full twenty. Empty text counts as no entries at all, so writing
    // index 0 gives "57" without a stray comma.
    const std::vector<Case> cases = {
        {kIntactList, 2, 57,
         "100,100,57,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100"},
        // An attack that bites a part at 2 leaves it at 0, not below; no part is more
        // than whole.
        {kIntactList, 0, -3,
         "0,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100"},
        {"100,100,100", 1, std::numeric_limits<int>::min(), "100,0,100"},
        {"100,100,100", 2, 250, "100,100,100"},
        // Entries that do not parse are not the caller's to repair; they stay as they are.
        {"100,abc,100", 0, 5, "5,abc,100"},
        // A list cut short is filled up with intact parts so the write lands...
        {"100,100", 4, 30, "100,100,100,100,30"},
        {"", 2, 57, "100,100,57"},
        {"", 0, 57, "57"},
        // ...but an index no part can have is ignored.
        {kIntactList, 20, 30, kIntactList},
        {kIntactList, -1, 30, kIntactList},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.list + "\" [" + std::to_string(c.type) +
                     "] = " + std::to_string(c.health));
        DataController::raftItemsHealth = c.list;
        DataController::SetRaftItemHealth(c.type, c.health);
        EXPECT_EQ(DataController::raftItemsHealth.get(), c.expected);
        // Rows whose list stays the same are left out, because an ignored index does not read back
        // what was passed in: index 20 reads 100, not 30.
        if (c.expected != c.list) {
            EXPECT_EQ(DataController::GetRaftItemHealth(c.type), std::clamp(c.health, 0, 100));
        }
    }
}

// Reading is strict about the whole entry and lenient about the result: text that is not entirely
// a number counts as an intact part, and a number out of range is brought into 0..100.
TEST_F(DataControllerTest, UnreadableHealthCountsAsIntactAndIsKept) {
    struct Case {
        std::string list;
        int type;
        int expected;
    };
    // A leading space or a trailing percent sign makes an entry unreadable, so " 57" and "57%"
    // give 100 and not 57. 99999999999 does not fit a 32-bit int and is unreadable too, while
    // 2147483647 does fit and is cut to 100. Both end at 100, but by different ways.
    const std::vector<Case> cases = {
        {"100,57,100", 1, 57},
        {"100,abc,100", 1, 100},
        {"100,,100", 1, 100},
        {"100, 57", 1, 100},
        {"100,57%", 1, 100},
        {"99999999999", 0, 100},
        {"100,50", 5, 100},
        {"100,50", -1, 100},
        {"", 0, 100},
        // A save from before health stopped at 0, or one edited by hand: read within
        // 0..100, and the text stays as it is.
        {"-3,100", 0, 0},
        {"-1499", 0, 0},
        {"-2147483648", 0, 0},
        {"150", 0, 100},
        {"2147483647", 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.list + "\" [" + std::to_string(c.type) + "]");
        DataController::raftItemsHealth = c.list;
        EXPECT_EQ(DataController::GetRaftItemHealth(c.type), c.expected);
        // Unlike the single numbers above, which are repaired in the save when read, this list is
        // left exactly as stored.
        EXPECT_EQ(DataController::raftItemsHealth.get(), c.list);
    }
}

// The list is searched entry by entry. A plain text search would find 1 inside "13", and a search
// that skipped commas would find 35 in "3,5".
TEST_F(DataControllerTest, TutorialListMatchesWholeEntries) {
    struct Case {
        std::string list;
        int index;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"13", 1, false}, {"13", 13, true},   {"", 0, false},
        {"3,5", 5, true}, {"3,5", 35, false}, {"3,5", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.list + "\" has " + std::to_string(c.index));
        DataController::tutorialShown = c.list;
        EXPECT_EQ(DataController::getTutorialShown(c.index), c.shown);
    }
}

// A new index goes to the end, so the list keeps the order of marking and not numeric order: 1
// added to "13" gives "13,1". Marking an index that is already listed changes nothing.
TEST_F(DataControllerTest, SetTutorialShownAppendsOnce) {
    struct Case {
        std::string list;
        std::vector<int> marks;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"", {4, 4}, "4"},
        {"", {3, 5}, "3,5"},
        {"13", {1}, "13,1"},
        {"3,5", {5, 3}, "3,5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from \"" + c.list + "\" expecting \"" + c.expected + "\"");
        DataController::tutorialShown = c.list;
        for (const int index : c.marks) {
            DataController::setTutorialShown(index);
        }
        EXPECT_EQ(DataController::tutorialShown.get(), c.expected);
    }
}

// Asking whether the bonus runs also tidies the save: an end that has passed or cannot be parsed
// is replaced by empty text, while one still ahead stays as written.
TEST_F(DataControllerTest, IncomeBonusRunsUntilItsEndAndStaleDatesAreCleared) {
    struct Case {
        std::string name;
        std::string endText;
        bool active;
        std::string storedAfter;
    };
    const std::string future = formatted(kNow + 1h);
    // The end has to be later than now. An end equal to the pinned moment already counts as over,
    // as the third row shows.
    const std::vector<Case> cases = {
        {"none", "", false, ""},
        {"ended", formatted(kNow - 1h), false, ""},
        {"ends this second", formatted(kNow), false, ""},
        {"running", future, true, future},
        {"garbage", "next tuesday", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataController::shop_2x_Income_RV_End_DateTime = c.endText;
        EXPECT_EQ(DataController::IsIncomeBonusActive(), c.active);
        // Has to come after the call above, since it is that call which clears a stale date.
        EXPECT_EQ(DataController::shop_2x_Income_RV_End_DateTime.get(), c.storedAfter);
    }
}

TEST_F(DataControllerTest, ManyUnreadableEntriesAreOneWarningOnce) {
    // More distinct broken entries than the old memory of 64 messages held.
    DataController::raftItemsHealth = listWithUnreadableEntries(70);

    // The first reader to meet the list goes through all of it, so the one warning can give the
    // full count of 70 and quote the first bad entry.
    EXPECT_EQ(DataController::GetTotalCatchPenalty(), 0.0f);
    EXPECT_EQ(log.warnings(), 1) << log.text();
    EXPECT_EQ(log.warnings("raftItemsHealth has 70 entries that are not numbers, the first at "
                           "index 0: \"x0\"; those parts count as intact"),
              1)
        << log.text();

    // Every reader, again and again, says nothing more about the same list.
    log.clear();
    // These readers share one memory of what was reported, so a list already described by the
    // penalty stays quiet for the bonus and for single parts too.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(DataController::GetTotalCatchPenalty(), 0.0f);
        EXPECT_EQ(DataController::GetCatchBonus(), DataController::GetBaseCatchBonus());
        EXPECT_EQ(DataController::GetRaftItemHealth(0), 100);
        EXPECT_EQ(DataController::GetRaftItemHealth(1), 100);
        // Index 138 holds the last bad entry, "x69". It is far past the parts a raft has, but the
        // list is long enough to hold it, so it is read as an entry and not as a missing one.
        EXPECT_EQ(DataController::GetRaftItemHealth(69 * 2), 100);
        EXPECT_EQ(DataController::GetPartCatchPenalty(2), 0.0f);
    }
    EXPECT_EQ(log.text(), "");
}

// A single bad entry has a wording of its own, with its index and text and no count. Two different
// readers still produce one line between them.
TEST_F(DataControllerTest, OneUnreadableEntryIsNamedWithItsIndex) {
    DataController::raftItemsHealth = std::string("100,57%,100");
    EXPECT_EQ(DataController::GetRaftItemHealth(1), 100);
    EXPECT_EQ(DataController::GetTotalCatchPenalty(), 0.0f);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"warning|raftItemsHealth entry 1 is \"57%\", not a "
                                       "number; that part counts as intact"});
}

// Each mending writes a new list text, so a memory keyed on the whole list would warn fifty more
// times here. The problem has to be recognised by the broken entry, which stays the same.
TEST_F(DataControllerTest, MendingAGoodPartDoesNotRepeatTheWarning) {
    DataController::raftItemsHealth = std::string("50,abc,100");
    DataController::GetTotalCatchPenalty();
    EXPECT_EQ(log.warnings("\"abc\""), 1) << log.text();

    log.clear();
    for (int health = 51; health <= 100; ++health) {
        DataController::SetRaftItemHealth(0, health);
        DataController::GetTotalCatchPenalty();
    }
    EXPECT_EQ(DataController::raftItemsHealth.get(), "100,abc,100");
    EXPECT_EQ(log.text(), "");

    // A different broken entry is a different problem.
    DataController::raftItemsHealth = std::string("100,abd,100");
    DataController::GetTotalCatchPenalty();
    EXPECT_EQ(log.warnings("\"abd\""), 1) << log.text();
}

// With twenty parts and two entries, eighteen parts are missing, and three rounds make 54 reads
// past the end. The one line names part 2, the first that was missing.
TEST_F(DataControllerTest, AShortListIsReportedOnceNotPerMissingPart) {
    DataController::raftItemsHealth = std::string("100,50");
    for (int round = 0; round < 3; ++round) {
        for (int part = 0; part < DataController::raftItemCount; ++part) {
            DataController::GetRaftItemHealth(part);
        }
    }
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"warning|raftItemsHealth has 2 entries, none for part 2; "
                                       "the parts past its end count as intact"});
}

TEST_F(DataControllerTest, TheMemoryOfProblemsIsBoundedAndDoesNotRepeat) {
    // Far more distinct problems than the memory holds: each list has one broken entry of
    // its own.
    constexpr int kProblems = 300;
    // Two readers look at every list, yet a list adds one problem, not two, since both meet the
    // same broken entry.
    const auto readAll = [] {
        for (int i = 0; i < kProblems; ++i) {
            DataController::raftItemsHealth = "100,bad" + std::to_string(i);
            DataController::GetRaftItemHealth(1);
            DataController::GetTotalCatchPenalty();
        }
    };
    readAll();
    const std::vector<std::string> lines = log.lines();
    // Stops the test here, as lines.back() further down needs at least one line.
    ASSERT_FALSE(lines.empty());
    // The exact size of the memory is left open; it is enough that it fills before all 300
    // problems are through. The last line logged has to be the one saying that further problems
    // are not reported.
    EXPECT_LT(lines.size(), static_cast<std::size_t>(kProblems));
    EXPECT_EQ(log.warnings("further ones are not"), 1) << log.text();
    EXPECT_NE(lines.back().find("further ones are not"), std::string::npos) << lines.back();
    // What was said first is still remembered once the memory is full...
    EXPECT_EQ(log.warnings("\"bad0\""), 1);

    // ...and neither the same problems nor new ones are logged again.
    log.clear();
    readAll();
    // Three kinds of new trouble follow on a full memory: an unseen broken entry, a part past the
    // end of the list and a write to a negative index. None of them may add a line.
    DataController::raftItemsHealth = std::string("100,brand new");
    DataController::GetTotalCatchPenalty();
    DataController::GetRaftItemHealth(7);
    DataController::SetRaftItemHealth(-5, 1);
    EXPECT_EQ(log.text(), "");
}

TEST_F(DataControllerTest, AWarningDoesNotQuoteTheWholeList) {
    // 16,000 broken entries, one of them 100,000 bytes long: one line, of bounded length.
    std::string list = std::string(100000, 'w');
    // Starts at 1 because the long run of 'w' is already the first entry, which makes 16,000
    // entries in all, the count the message must carry.
    for (int i = 1; i < 16000; ++i) {
        list += ",x";
    }
    DataController::raftItemsHealth = list;
    DataController::GetTotalCatchPenalty();
    DataController::GetRaftItemHealth(5);
    const std::vector<std::string> lines = log.lines();
    // The log is cut to 1,000 characters in the failure text, so that a warning which did quote
    // the list would not flood the test output. Stopping here also protects lines[0] below.
    ASSERT_EQ(lines.size(), 1u) << log.text().substr(0, 1000);
    EXPECT_LT(lines[0].size(), 250u) << lines[0];
    EXPECT_NE(lines[0].find("16000 entries"), std::string::npos) << lines[0];
}

TEST_F(DataControllerTest, SavedTextIsEscapedInTheLog) {
    // The hex escape ends at the bracket, which is not a hex digit, so this holds a single ESC
    // character followed by "[2J".
    const std::string forged = "\n[error] forged\x1b[2J";
    // The backslashes are real characters here: this is the visible text the log has to show in
    // place of the newline and the ESC.
    const std::string escaped = "\\n[error] forged\\x1b[2J";

    DataController::raftItemsHealth = "100," + forged + ",100";
    EXPECT_EQ(DataController::GetRaftItemHealth(1), 100);
    EXPECT_EQ(DataController::GetTotalCatchPenalty(), 0.0f);

    // The same text goes in as a date, since the warning about an unreadable end date is built
    // separately from the one about the health list and has to escape what it quotes as well.
    DataController::shop_2x_Income_RV_End_DateTime = forged;
    EXPECT_FALSE(DataController::IsIncomeBonusActive());

    // Two messages, two lines: no raw newline forged a third, and no ESC reached the log.
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 2u) << log.text();
    EXPECT_EQ(log.text().find('\x1b'), std::string::npos);
    for (const std::string& line : lines) {
        EXPECT_TRUE(line.starts_with("warning|")) << line;
        EXPECT_NE(line.find(escaped), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace raft::game
