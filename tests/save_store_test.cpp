/*
 * Checks the save store mostly through real files: values go in through the plain or the protected
 * view, a commit or the store's destructor writes them, and a second store or a raw SQLite
 * connection then reads what is on disk. Reopening matters, because a store answers from memory
 * and would hide a write that never arrived. The damage tests put a step between closing and
 * reopening that edits, replaces or removes files. The log is part of the contract too, so many
 * tests count its messages and clear it once the setup is done.
 */
#include "device/save_store.hpp"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "save_fixture.hpp"

namespace raft::device {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace raft::device::save_test;

// One key with the value to store under it. The alternative held by the value decides the stored
// type, so true and 1 would be different cases.
struct Case {
    const char* key;
    Value value;
};

// Built once and returned by reference, so the writing loop, the reading loop and the final size
// check see the same list. The values are picked for what a careless encoding loses: the ends of
// the int range, the sign of -0.0, NaN, an empty text and one of 100000 characters. The text with
// a NUL inside is built with its length of 3, since a plain C string would stop after the "a".
const std::vector<Case>& roundTripCases() {
    static const std::vector<Case> cases = {
        {"boolTrue", Value(true)},
        {"boolFalse", Value(false)},
        {"intMin", Value(std::numeric_limits<std::int32_t>::min())},
        {"intMax", Value(std::numeric_limits<std::int32_t>::max())},
        {"floatTenth", Value(0.1f)},
        {"floatNegativeZero", Value(-0.0f)},
        {"floatNaN", Value(std::numeric_limits<float>::quiet_NaN())},
        {"doubleHuge", Value(1e300)},
        {"doubleNegative", Value(-2.5)},
        {"textEmpty", Value(std::string())},
        {"textUnicode", Value(std::string("Ünïcødé raft 🐟"))},
        {"textWithNul", Value(std::string("a\0b", 3))},
        {"textLong", Value(std::string(100000, 'w'))},
    };
    return cases;
}

// The first store lives only in the inner block, so everything checked afterwards was read back
// from disk by a second one. Both views get the same keys, which also shows that neither
// overwrites the other.
TEST_F(SaveStoreTest, EveryTypeRoundTripsAcrossReopenInBothViews) {
    {
        auto store = SaveStore::open(dir_);
        for (StoreView* view : {&store->plain(), &store->protectedValues()}) {
            for (const Case& c : roundTripCases()) {
                view->set(c.key, c.value);
            }
            // The last write of a key wins, whatever type it had before.
            view->setInt("changesType", 5);
            view->setText("changesType", "now text");
        }
        // An assertion and not an expectation, because the reads below mean nothing if the values
        // never reached the file.
        ASSERT_TRUE(store->commit());
    }
    auto store = SaveStore::open(dir_);
    for (const StoreView* view : {&store->plain(), &store->protectedValues()}) {
        SCOPED_TRACE(view->isProtected() ? "protected" : "plain");
        for (const Case& c : roundTripCases()) {
            SCOPED_TRACE(c.key);
            // Looks the value up with find because the typed getters give zero for a missing key,
            // which could not be told from a stored false or an empty text.
            const Value* stored = view->find(c.key);
            ASSERT_NE(stored, nullptr);
            // Ordinary comparison would fail for NaN, which is unequal to itself, and would accept
            // 0.0 in place of -0.0.
            EXPECT_TRUE(sameBits(*stored, c.value));
        }
        EXPECT_EQ(view->getInt("intMin"), INT_MIN);
        EXPECT_EQ(view->getFloat("floatTenth"), 0.1f);
        EXPECT_EQ(view->getDouble("doubleHuge"), 1e300);
        EXPECT_TRUE(view->getBool("boolTrue"));
        EXPECT_EQ(view->getText("textUnicode"), "Ünïcødé raft 🐟");
        // Reading a missing text also gives "", so only has() shows that the empty string was
        // really stored.
        EXPECT_TRUE(view->has("textEmpty"));
        EXPECT_EQ(view->getText("changesType"), "now text");
        // The key holds text now, so reading it as an int gives zero and not the 5 it held first.
        EXPECT_EQ(view->getInt("changesType"), 0);
        // Thirteen cases and "changesType" make 14. The key written twice counts once, and a stray
        // extra key would show here.
        EXPECT_EQ(view->values().size(), roundTripCases().size() + 1);
    }
    EXPECT_EQ(log_.count("warning") + log_.count("error"), 0) << log_.text();
}

// Pins down what a getter returns when it has nothing to give: the zero of its own type, with no
// conversion between types and no error. It needs no directory, since the store is in memory and
// has an empty database path.
TEST(SaveStoreValues, NeverWrittenAndWrongTypeReadAsZero) {
    auto store = SaveStore::openInMemory();
    EXPECT_TRUE(store->databasePath().empty());
    StoreView& view = store->protectedValues();
    view.setInt("boatLevel", 7);
    view.setText("name", "Driftwood");

    for (const char* key : {"neverWritten", "boatLevel", "name"}) {
        SCOPED_TRACE(key);
        // A key is left out of the one getter that matches its stored type, where a real value
        // would come back: 7 for "boatLevel" here and "Driftwood" for "name" below.
        if (std::string_view(key) != "boatLevel") {
            EXPECT_EQ(view.getInt(key), 0);
        }
        if (std::string_view(key) != "name") {
            EXPECT_EQ(view.getText(key), "");
        }
        // These three getters match none of the stored types, so they must give zero for every
        // key. The int 7 is read neither as true nor as 7.0.
        EXPECT_FALSE(view.getBool(key));
        EXPECT_EQ(view.getFloat(key), 0.0f);
        EXPECT_EQ(view.getDouble(key), 0.0);
    }
    EXPECT_FALSE(view.has("neverWritten"));
    EXPECT_EQ(view.find("neverWritten"), nullptr);
    // The mismatched reads above must not have converted or replaced the stored value.
    EXPECT_EQ(typeOf(*view.find("boatLevel")), ValueType::Int);
    EXPECT_FALSE(store->plain().has("boatLevel"));  // the two views do not share keys

    // A store without a file still keeps track of pending writes, so callers can treat both kinds
    // alike.
    EXPECT_TRUE(store->hasPendingWrites());
    EXPECT_TRUE(store->commit());
    EXPECT_FALSE(store->hasPendingWrites());
    // The reference to the view was taken before the commit and is still good after it, with the
    // value in place.
    EXPECT_EQ(view.getInt("boatLevel"), 7);
}

TEST_F(SaveStoreTest, WritesReachTheFileOnlyAtCommitAndTheDestructorCommits) {
    auto store = SaveStore::open(dir_);
    // Ten rounds rewrite the same two keys, as a game does frame by frame. Only the last values,
    // 1.0 and 10, are left to be written.
    for (int i = 1; i <= 10; ++i) {
        store->protectedValues().setFloat("islandProgress", static_cast<float>(i) / 10.0f);
        store->plain().setInt("frame", i);
    }
    {
        // A second connection sees only what has been committed to the file, whatever the running
        // store holds in memory. Its block ends before the commit, so it is not in the way of that
        // write.
        RawDb other(db(), RawDb::whileRunning);
        EXPECT_EQ(other.count("SELECT count(*) FROM protected"), 0);
        EXPECT_EQ(other.count("SELECT count(*) FROM plain"), 0);
    }
    EXPECT_TRUE(store->hasPendingWrites());
    ASSERT_TRUE(store->commit());
    EXPECT_FALSE(store->hasPendingWrites());
    {
        RawDb other(db(), RawDb::whileRunning);
        // The value, the sealed list of the protected names, and the seals of their boxes.
        EXPECT_EQ(other.count("SELECT count(*) FROM protected"), 3);
        // The int is stored as four bytes, lowest first, so 10 is 0a 00 00 00. SQLite gives 1 for
        // a comparison that holds, hence the expected count.
        EXPECT_EQ(other.count("SELECT value = x'0a000000' FROM plain WHERE key = 'frame'"), 1);
    }
    // Writing back the value it already holds is not a write.
    store->plain().setInt("frame", 10);
    EXPECT_FALSE(store->hasPendingWrites());

    // No commit follows this write. Only the destructor, run by the reset, can bring the 4 to the
    // file.
    store->protectedValues().setInt("boatLevel", 4);
    store.reset();
    EXPECT_EQ(SaveStore::open(dir_)->protectedValues().getInt("boatLevel"), 4);
}

// A key that changes in nearly every frame would otherwise cause a disk write in each of them. The
// test walks through a series of frames and checks after each whether its write is still pending.
TEST_F(SaveStoreTest, AFrameOfOnlyADeferredKeyWaitsAFewFramesAndNoMore) {
    auto store = SaveStore::open(dir_);
    store->deferWhenAlone("islandProgress");
    store->protectedValues().setInt("boatLevel", 1);
    ASSERT_TRUE(store->commitFrame());
    // Opens a new connection for each call, so it counts what is in the file at that moment.
    const auto rows = [&] {
        return RawDb(db(), RawDb::whileRunning).count("SELECT count(*) FROM protected");
    };
    const int before = rows();  // the level and the sealed list of names
    struct Frame {
        const char* write;  // what the frame writes
        bool written;       // whether its commit reaches the file
    };
    // The first five frames wait and the sixth is written, after which the wait starts over. The
    // eighth also changes the level, so both keys go out together and the wait starts over again.
    // The ninth is left pending on purpose, for the explicit commit at the end.
    const std::vector<Frame> frames = {
        {"progress", false}, {"progress", false}, {"progress", false}, {"progress", false},
        {"progress", false}, {"progress", true},  // the sixth in a row is written
        {"progress", false}, {"level", true},     // another key takes the progress along
        {"progress", false},
    };
    float progress = 0.0f;
    for (const Frame& f : frames) {
        // The value has to differ in each frame, since writing back the value already held is not
        // a write and would leave nothing to defer.
        progress += 0.01f;
        store->protectedValues().setFloat("islandProgress", progress);
        if (std::string(f.write) == "level") {
            // In the eighth frame progress is about 0.08, which makes the level about 80. That
            // differs from the 1 stored before, so it counts as a write.
            store->protectedValues().setInt("boatLevel", static_cast<int>(progress * 1000));
        }
        // Deferring is not a failure: the call returns true in the waiting frames as well, and
        // only hasPendingWrites tells the two apart.
        ASSERT_TRUE(store->commitFrame());
        EXPECT_EQ(store->hasPendingWrites(), !f.written) << f.write;
    }
    EXPECT_GT(rows(), before);
    // An explicit commit (leaving the front, the end of the run) writes it at once.
    ASSERT_TRUE(store->commit());
    EXPECT_FALSE(store->hasPendingWrites());
    store.reset();
    // Nine steps of 0.01 give about 0.09. Finding that value shows that the ninth frame's write
    // was saved, not just the eighth's.
    EXPECT_FLOAT_EQ(SaveStore::open(dir_)->protectedValues().getFloat("islandProgress"), progress);
}

// Looks for the names and values as raw bytes on disk, both while the store is open and after it
// has closed.
TEST_F(SaveStoreTest, FileShowsNoProtectedNamesOrValues) {
    const std::string secretText = "MarlinCove-5521";
    auto store = SaveStore::open(dir_);
    store->protectedValues().setInt("boatLevel", 12);
    store->protectedValues().setDouble("offlineEarningPerMin", 1234.5);
    store->protectedValues().setText("lastPlayedTimeStamp", secretText);
    store->plain().setText("loadingSceneName", "VoyageScene");
    ASSERT_TRUE(store->commit());

    // The write-ahead log is searched as well, because SQLite can keep committed pages there
    // before they are copied into the database file.
    const auto fileText = [&] { return readFile(db()) + readFile(dir_ / "save.db-wal"); };
    // The elements of a braced list are evaluated from left to right. The first text is therefore
    // read with the store open, and the comma expression then closes the store before reading the
    // second.
    for (const std::string& text : {fileText(), (store.reset(), fileText())}) {
        // The plain view is in the clear, which shows the search itself works.
        EXPECT_THAT(text, HasSubstr("loadingSceneName"));
        EXPECT_THAT(text, HasSubstr("VoyageScene"));
        EXPECT_THAT(text, Not(HasSubstr("boatLevel")));
        EXPECT_THAT(text, Not(HasSubstr("offlineEarningPerMin")));
        EXPECT_THAT(text, Not(HasSubstr(secretText)));
    }
    EXPECT_THAT(log_.text(), Not(HasSubstr(secretText)));
}

// Each kind of tampering starts from a fresh save with two protected values, changes the boat's
// row behind the store's back, and reopens twice: once to see the row dropped, once to see that
// the repaired save gives no more warnings.
TEST_F(SaveStoreTest, ProtectedRowChangedOutsideTheGameReadsAsNeverWritten) {
    struct Tamper {
        const char* name;
        // The edit is given row ids, since the table does not show which row belongs to which key.
        std::function<void(RawDb&, const std::string& boatId, const std::string& weaponId)> edit;
    };
    const std::vector<Tamper> tampers = {
        {"byte of the box flipped",
         [](RawDb& raw, const std::string& boatId, const std::string&) {
             for (auto& [id, box] : raw.rows("SELECT id, box FROM protected")) {
                 if (id == boatId) {
                     // Flipping one bit with XOR is certain to change the byte, whatever it was,
                     // and keeps the length of the box.
                     box[box.size() / 2] = static_cast<char>(box[box.size() / 2] ^ 0x01);
                     raw.setBox(id, box);
                 }
             }
         }},
        {"box copied onto another row",
         [](RawDb& raw, const std::string& boatId, const std::string& weaponId) {
             for (auto& [id, box] : raw.rows("SELECT id, box FROM protected")) {
                 if (id == weaponId) {
                     // The copied box was made by the store itself and is intact. What gives it
                     // away is that it sits on a row it was not made for.
                     raw.setBox(boatId, box);
                 }
             }
         }},
    };
    for (const Tamper& tamper : tampers) {
        SCOPED_TRACE(tamper.name);
        fs::remove_all(dir_);
        log_.clear();
        std::string boatId;
        std::string weaponId;
        {
            auto store = SaveStore::open(dir_);
            // The two values are committed separately, so that comparing the table before and
            // after the second commit tells their rows apart.
            store->protectedValues().setInt("boatLevel", 7);
            ASSERT_TRUE(store->commit());
            const auto before =
                RawDb(db(), RawDb::whileRunning).rows("SELECT id, box FROM protected");
            store->protectedValues().setInt("weaponLevel", 3);
            ASSERT_TRUE(store->commit());
            // The new row is the weapon's; of those already there, the list of names and the
            // seals are rewritten for it, and the boat's is the one left as it was.
            for (const auto& row :
                 RawDb(db(), RawDb::whileRunning).rows("SELECT id, box FROM protected")) {
                // Rows are matched by id. An id that was not there before is the weapon's, an old
                // id with an unchanged box is the boat's, and an old id with a new box is one of
                // the two bookkeeping rows and is passed over.
                const auto old = std::find_if(before.begin(), before.end(),
                                              [&](const auto& b) { return b.first == row.first; });
                if (old == before.end()) {
                    weaponId = row.first;
                } else if (old->second == row.second) {
                    boatId = row.first;
                }
            }
            // With an empty id the edit would match no row and change nothing, so the test stops
            // here.
            ASSERT_FALSE(boatId.empty());
            ASSERT_FALSE(weaponId.empty());
        }
        {
            // The store above is closed by now, and this connection closes at the end of the
            // block, before the next store opens the file.
            RawDb raw(db());
            tamper.edit(raw, boatId, weaponId);
        }

        {
            auto store = SaveStore::open(dir_);
            EXPECT_FALSE(store->protectedValues().has("boatLevel"));
            EXPECT_EQ(store->protectedValues().getInt("boatLevel"), 0);
            // One bad row costs only itself; the value beside it is still read.
            EXPECT_EQ(store->protectedValues().getInt("weaponLevel"), 3);
            EXPECT_EQ(log_.count("warning", "failed their integrity check"), 1) << log_.text();
            // The warning must not give away the name of a protected key.
            EXPECT_THAT(log_.text(), Not(HasSubstr("boatLevel")));
            // The save as it was, bad row and all, is kept aside; the live one drops the row.
            const auto aside = filesStartingWith("save.db.corrupt-");
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_THAT(log_.text(), HasSubstr(aside[0].string()));
            // Two values, the list of names and the seals make four rows. The live file has three,
            // as the boat's is gone.
            EXPECT_EQ(RawDb(aside[0]).count("SELECT count(*) FROM protected"), 4);
            EXPECT_EQ(RawDb(db(), RawDb::whileRunning).count("SELECT count(*) FROM protected"), 3);
            // The block ends right after this, so the destructor commits it. The dropped key must
            // be usable again like a new one.
            store->protectedValues().setInt("boatLevel", 8);
        }
        log_.clear();
        auto store = SaveStore::open(dir_);
        EXPECT_EQ(store->protectedValues().getInt("boatLevel"), 8);
        EXPECT_EQ(log_.count("warning"), 0) << log_.text();
        // The boat's row is back, which makes four again.
        EXPECT_EQ(RawDb(db(), RawDb::whileRunning).count("SELECT count(*) FROM protected"), 4);
        EXPECT_EQ(filesStartingWith("save.db.corrupt-").size(), 1u) << "copied once only";
    }
}

TEST_F(SaveStoreTest, PlainRowThatCannotBeDecodedIsIgnoredAndTheRestLoads) {
    {
        // One commit each, so the bad row is not the last one read.
        auto store = SaveStore::open(dir_);
        for (const auto& [key, value] : {std::pair{"a", 1}, {"b", 2}, {"c", 3}}) {
            store->plain().setInt(key, value);
            ASSERT_TRUE(store->commit());
        }
    }
    // Only the type is changed and the value bytes stay as they were. The connection is a
    // temporary, closed at the end of this statement and so before the store opens.
    RawDb(db()).exec("UPDATE plain SET type = 9 WHERE key = 'b'");
    auto store = SaveStore::open(dir_);
    EXPECT_EQ(store->plain().getInt("a"), 1);
    EXPECT_FALSE(store->plain().has("b"));
    EXPECT_EQ(store->plain().getInt("c"), 3);
    EXPECT_EQ(log_.count("warning"), 1) << log_.text();
}

// Where the save as a whole cannot be used, it is renamed and kept, and an empty one takes its
// place. Each kind of damage is applied to a closed save, and the same checks then follow for all
// of them.
TEST_F(SaveStoreTest, UnusableSaveIsMovedAsideAndTheGameStartsFresh) {
    struct Damage {
        const char* name;
        std::function<void(const fs::path& dir)> apply;
        // True where a key file exists but does not fit the save, so it is moved aside too. It is
        // false where the key file is gone or where the damage is in the database.
        bool keyMovedToo;
    };
    const std::vector<Damage> damages = {
        {"garbage bytes",
         [](const fs::path& dir) { writeFile(dir / "save.db", std::string(5000, '\x5a')); }, false},
        {"damaged table page",
         [](const fs::path& dir) {
             // Every page but the first (the schema), whatever the page size in the header.
             std::string bytes = readFile(dir / "save.db");
             // An assertion inside this lambda only leaves the lambda, not the test. 100 bytes is
             // the length of the SQLite header, which holds the page size read next.
             ASSERT_GE(bytes.size(), 100u);
             // The header keeps the page size in bytes 16 and 17, high byte first: 0x10 0x00 is 16
             // * 256 + 0 = 4096. The casts keep a byte above 127 from turning negative where char
             // is signed.
             const std::size_t pageSize = static_cast<unsigned char>(bytes[16]) * 256u +
                                          static_cast<unsigned char>(bytes[17]);
             ASSERT_GT(bytes.size(), pageSize);
             // Leaving the first page whole keeps the header and schema readable, so the damage
             // shows only once the tables themselves are read.
             std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(pageSize), bytes.end(), '\xee');
             writeFile(dir / "save.db", bytes);
         },
         false},
        {"key file missing", [](const fs::path& dir) { fs::remove(dir / "save.key"); }, false},
        {"key file of the wrong length",
         [](const fs::path& dir) { writeFile(dir / "save.key", "short"); }, true},
        {"key file of another install",
         [](const fs::path& dir) { writeFile(dir / "save.key", std::string(32, '\x42')); }, true},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        fs::remove_all(dir_);
        {
            auto store = SaveStore::open(dir_);
            store->protectedValues().setInt("boatLevel", 9);
            store->plain().setText("loadingSceneName", "Voyage");
        }
        // If a write-ahead log were left, it could still hold good pages, and damaging save.db
        // alone would not be enough.
        ASSERT_FALSE(fs::exists(dir_ / "save.db-wal"));
        damage.apply(dir_);
        // Taken after the damage, so the check below can tell whether the file was moved as it was
        // or altered on the way.
        const std::string damagedBytes = readFile(db());
        log_.clear();

        {
            auto store = SaveStore::open(dir_);
            EXPECT_EQ(store->protectedValues().values().size(), 0u);
            // The plain values go too, even where only the key file was at fault: the save is set
            // aside as a whole.
            EXPECT_EQ(store->plain().values().size(), 0u);
            EXPECT_EQ(log_.count("error", "moved it to"), 1) << log_.text();

            const auto aside = filesStartingWith("save.db.corrupt-");
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_THAT(log_.text(), HasSubstr(aside[0].string()));
            EXPECT_EQ(readFile(aside[0]), damagedBytes);
            EXPECT_EQ(filesStartingWith("save.key.corrupt-").size(), damage.keyMovedToo ? 1u : 0u);
            // Whatever the damage was, a key file of the full length is in place for the new save.
            EXPECT_EQ(fs::file_size(key()), 32u);

            store->protectedValues().setInt("boatLevel", 1);
        }
        log_.clear();
        // The new save must open with the key beside it and without complaint, or the player would
        // lose progress at each start.
        EXPECT_EQ(SaveStore::open(dir_)->protectedValues().getInt("boatLevel"), 1);
        EXPECT_EQ(log_.count("error") + log_.count("warning"), 0) << log_.text();
    }
}

// Something the game cannot read at all sits where the save goes (here a directory, which
// root cannot read as a database either). It must not be written over by the new game the
// player starts meanwhile.
TEST_F(SaveStoreTest, SaveThatCannotBeReadIsKeptAsideBeforeTheFirstWrite) {
    // Creates a directory under the very name of the database file.
    fs::create_directories(db());
    writeFile(db() / "inside", "kept");

    auto store = SaveStore::open(dir_);
    // Opening only warns. The obstacle is moved when the first commit needs its place.
    EXPECT_EQ(log_.count("warning"), 1) << log_.text();
    store->protectedValues().setInt("boatLevel", 1);
    EXPECT_TRUE(store->commit()) << log_.text();
    EXPECT_EQ(log_.count("error", "could not be read when the game started"), 1) << log_.text();
    const auto aside = filesStartingWith("save.db.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    // The directory was renamed with its contents, not emptied or deleted.
    EXPECT_EQ(readFile(aside[0] / "inside"), "kept");
    store.reset();
    EXPECT_EQ(SaveStore::open(dir_)->protectedValues().getInt("boatLevel"), 1);
}

TEST_F(SaveStoreTest, KeyFileIsPrivateAndOutlivesTheDatabase) {
    // The store is a temporary, so it is destroyed at the end of this statement, and that commits
    // the value.
    SaveStore::open(dir_)->protectedValues().setInt("boatLevel", 2);
    struct stat info {};
    ASSERT_EQ(::stat(key().c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string keyBytes = readFile(key());
    EXPECT_EQ(keyBytes.size(), 32u);
    // The prefix ends in a dot, so save.key itself does not match, but a name such as
    // save.key.something would.
    EXPECT_TRUE(filesStartingWith("save.key.").empty());  // no temporary left behind

    // A key with no database is the state of a kill between the two; it is used, not replaced.
    fs::remove(db());
    {
        auto store = SaveStore::open(dir_);
        EXPECT_FALSE(store->protectedValues().has("boatLevel"));
        store->protectedValues().setInt("boatLevel", 3);
    }
    // Had the key been replaced, the bytes would differ from those read before the database was
    // removed.
    EXPECT_EQ(readFile(key()), keyBytes);
    EXPECT_EQ(SaveStore::open(dir_)->protectedValues().getInt("boatLevel"), 3);
    EXPECT_TRUE(filesStartingWith("save.db.corrupt").empty());
}

// Another connection holding the write lock fails commits the way a full disk does, and
// unlike chmod it also fails them for root.
TEST_F(SaveStoreTest, FailedCommitKeepsWritesInMemoryAndRetries) {
    auto store = SaveStore::open(dir_);
    store->protectedValues().setInt("boatLevel", 1);
    ASSERT_TRUE(store->commit());

    // Time is stepped by hand, so the test need not really wait for workingAgainAfter to pass.
    SteppedClock clock;
    store->useSteadyClock(&SteppedClock::now);
    // Held by pointer so that the obstacle can be taken away in the middle of the test.
    auto blocker = std::make_unique<DiskFull>();
    store->protectedValues().setInt("boatLevel", 2);
    store->plain().setText("loadingSceneName", "Island");
    // A game would try again in every frame. Each try fails, but the log gets one warning and not
    // five.
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_FALSE(store->commit());
    }
    EXPECT_EQ(log_.count("warning"), 1) << log_.text();
    EXPECT_EQ(store->protectedValues().getInt("boatLevel"), 2);
    EXPECT_TRUE(store->hasPendingWrites());

    blocker.reset();
    // The good news is logged only when this much time has passed, so the clock must move before
    // the commit.
    clock.step(SaveStore::workingAgainAfter);
    EXPECT_TRUE(store->commit());
    EXPECT_EQ(log_.count("info", "saving works again"), 1) << log_.text();
    EXPECT_FALSE(store->hasPendingWrites());
    store.reset();

    store = SaveStore::open(dir_);
    EXPECT_EQ(store->protectedValues().getInt("boatLevel"), 2);
    EXPECT_EQ(store->plain().getText("loadingSceneName"), "Island");
}

TEST_F(SaveStoreTest, DirectoryThatCannotBeCreatedRunsFromMemoryUntilItCan) {
    const fs::path blocker = dir_ / "blocker";
    writeFile(blocker, "a file where the save directory should go");
    // The path leads through a regular file, so no directory can be made there, not even by root.
    const fs::path saveDir = blocker / "save";

    auto store = SaveStore::open(saveDir);
    SteppedClock clock;
    store->useSteadyClock(&SteppedClock::now);
    store->protectedValues().setInt("boatLevel", 5);
    for (int frame = 0; frame < 5; ++frame) {
        // The value changes in each round, so every commit has something new to write.
        store->plain().setInt("frame", frame);
        EXPECT_FALSE(store->commit());
    }
    EXPECT_EQ(store->protectedValues().getInt("boatLevel"), 5);
    EXPECT_EQ(log_.count("warning") + log_.count("error"), 1) << log_.text();

    // With the file gone the path can be created, and the next commit of the same store does it
    // without reopening.
    fs::remove(blocker);
    clock.step(SaveStore::workingAgainAfter);
    EXPECT_TRUE(store->commit());
    EXPECT_EQ(log_.count("info", "saving works again"), 1) << log_.text();
    store.reset();

    store = SaveStore::open(saveDir);
    EXPECT_EQ(store->protectedValues().getInt("boatLevel"), 5);
    // The loop ran from 0 to 4, so 4 is the last value kept in memory while nothing could be
    // saved.
    EXPECT_EQ(store->plain().getInt("frame"), 4);
}

TEST_F(SaveStoreTest, ReadOnlyDirectoryKeepsTheSaveAndRetries) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes through chmod; FailedCommitKeepsWritesInMemoryAndRetries "
                        "covers the same path";
    }
    {
        auto store = SaveStore::open(dir_);
        store->protectedValues().setInt("boatLevel", 6);
    }
    // Only the directory: files of the player's that the game may not write are refused
    // outright (FilesThisUserMayNotUseAreReportedAndLeftAlone).
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);

    auto store = SaveStore::open(dir_);
    SteppedClock clock;
    store->useSteadyClock(&SteppedClock::now);
    EXPECT_EQ(store->protectedValues().getInt("boatLevel"), 6) << log_.text();
    store->protectedValues().setInt("boatLevel", 7);
    EXPECT_FALSE(store->commit());
    EXPECT_FALSE(store->commit());
    EXPECT_EQ(store->protectedValues().getInt("boatLevel"), 7);
    EXPECT_EQ(log_.count("warning"), 1) << log_.text();
    // A save that cannot be written is not a damaged one and must stay in its place.
    EXPECT_TRUE(filesStartingWith("save.db.corrupt").empty());

    // The checks since the change are expectations, so this line is reached even when one fails,
    // and the directory can be cleaned up afterwards.
    fs::permissions(dir_, fs::perms::owner_all);
    clock.step(SaveStore::workingAgainAfter);
    EXPECT_TRUE(store->commit());
    EXPECT_EQ(log_.count("info", "saving works again"), 1) << log_.text();
    store.reset();
    EXPECT_EQ(SaveStore::open(dir_)->protectedValues().getInt("boatLevel"), 7);
}

}  // namespace
}  // namespace raft::device
