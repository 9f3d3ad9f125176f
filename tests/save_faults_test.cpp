// The save under the faults a player's machine can throw at it: rows deleted or edited by
// hand, a database file lost beside its log, a damaged log, files of another user, a
// second game on the same directory, a full disk. For each: what the player keeps, and the
// one line that says what happened.

#include <signal.h>
#include <sodium.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <functional>
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/game_app.hpp"
#include "device/save_files.hpp"
#include "device/save_format.hpp"
#include "device/save_store.hpp"
#include "engine/engine.hpp"
#include "game/state/data_controller.hpp"
#include "run_command.hpp"
#include "save_fixture.hpp"

namespace raft::device {
namespace {

namespace fs = std::filesystem;
using namespace raft::device::save_test;
using ::testing::HasSubstr;

// The protected row id the store gives a key name, from the save's own key file.
std::string rowIdOf(const fs::path& keyFile, std::string_view name) {
    const std::string bytes = readFile(keyFile);
    save_format::MasterKey master{};
    EXPECT_EQ(bytes.size(), master.size());
    std::copy(bytes.begin(), bytes.end(), master.begin());
    const save_format::RowId id = save_format::Keys(master).rowIdOf(name);
    return std::string(id.begin(), id.end());
}

// A protected row's box as a game from before the nonce marks sealed it: under a nonce of
// plain random bytes.
std::string sealAsAnOlderGame(const fs::path& keyFile, std::string_view name, const Value& value) {
    const std::string bytes = readFile(keyFile);
    save_format::MasterKey master{};
    EXPECT_EQ(bytes.size(), master.size());
    std::copy(bytes.begin(), bytes.end(), master.begin());
    const save_format::Keys keys(master);
    std::array<unsigned char, save_format::nonceBytes> nonce{};
    randombytes_buf(nonce.data(), nonce.size());
    save_format::Bytes box;
    save_format::Bytes scratch;
    keys.seal(name, value, keys.rowIdOf(name), nonce.data(), box, scratch);
    return std::string(box.begin(), box.end());
}

void putRow(RawDb& raw, const std::string& id, const std::string& box) {
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw.get(), "INSERT OR REPLACE INTO protected VALUES (?1, ?2)", -1,
                                 &st, nullptr),
              SQLITE_OK);
    sqlite3_bind_blob(st, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(st, 2, box.data(), static_cast<int>(box.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
}

void deleteRow(const fs::path& db, const std::string& id) {
    RawDb raw(db);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(raw.get(), "DELETE FROM protected WHERE id = ?1", -1, &st, nullptr),
        SQLITE_OK);
    sqlite3_bind_blob(st, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    EXPECT_EQ(sqlite3_changes(raw.get()), 1);
    sqlite3_finalize(st);
}

class SaveFaults : public SaveStoreTest {
  protected:
    fs::path wal() const { return dir_ / "save.db-wal"; }

    // Opens the save in a child that runs as `player` (root reads everything, so a root run
    // becomes another user there): 0 when the open is refused with a message that names
    // `place` and the chown that fixes it, 1 when it opened anyway, 2 for another message.
    int openAs(uid_t player, const std::string& place) const {
        const pid_t child = ::fork();
        if (child < 0) {
            return -1;
        }
        if (child == 0) {
            if (::geteuid() != player && (::setgid(player) != 0 || ::setuid(player) != 0)) {
                ::_exit(3);
            }
            try {
                SaveStore::open(dir_);
            } catch (const SaveRefused& refused) {
                const std::string what = refused.what();
                ::_exit(what.find(place) != std::string::npos &&
                                what.find("chown") != std::string::npos
                            ? 0
                            : 2);
            }
            ::_exit(1);
        }
        int status = 0;
        if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
            return -1;
        }
        return WEXITSTATUS(status);
    }

    std::string boxOfAnOlderGame(std::string_view name, const Value& value) const {
        return sealAsAnOlderGame(key(), name, value);
    }

    // The progress of a player a few sessions in.
    void writeProgress(SaveStore& store) {
        store.protectedValues().setBool("hasSaveGame", true);
        store.protectedValues().setDouble("wood", 1234.5);
        store.protectedValues().setInt("boatLevel", 9);
        store.plain().setText("loadingSceneName", "Main");
        ASSERT_TRUE(store.commit());
    }

    // The save's files as a killed game leaves them: committed frames still in the log.
    struct Files {
        std::string database;
        std::string log;
    };
    Files filesOfARunningGame(const std::function<void(SaveStore&)>& play) {
        Files files;
        {
            auto store = SaveStore::open(dir_);
            play(*store);
            files = {readFile(db()), readFile(wal())};
        }
        writeFile(db(), files.database);
        writeFile(wal(), files.log);
        fs::remove(dir_ / "save.db-shm");
        return files;
    }
};

TEST_F(SaveFaults, RowDeletedOutsideTheGameIsNoticedLikeAnEditedOne) {
    for (const char* deleted : {"hasSaveGame", "wood"}) {
        SCOPED_TRACE(deleted);
        fs::remove_all(dir_);
        writeProgress(*SaveStore::open(dir_));
        deleteRow(db(), rowIdOf(key(), deleted));
        const int rowsAsFound = RawDb(db()).count("SELECT count(*) FROM protected");
        log_.clear();
        {
            auto store = SaveStore::open(dir_);
            EXPECT_FALSE(store->protectedValues().has(deleted));
            EXPECT_EQ(store->protectedValues().getInt("boatLevel"), 9);
            EXPECT_EQ(log_.count("warning", "failed their integrity check"), 1) << log_.text();
            const auto aside = filesStartingWith("save.db.corrupt-");
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_THAT(log_.text(), HasSubstr(aside[0].string()));
            EXPECT_EQ(RawDb(aside[0]).count("SELECT count(*) FROM protected"), rowsAsFound);
        }
        // The live save now lists what it holds: the next start is clean and copies nothing.
        log_.clear();
        EXPECT_EQ(SaveStore::open(dir_)->protectedValues().getInt("boatLevel"), 9);
        EXPECT_EQ(log_.count("warning") + log_.count("error"), 0) << log_.text();
        EXPECT_EQ(filesStartingWith("save.db.corrupt-").size(), 1u);
    }
}

TEST_F(SaveFaults, SaveFromBeforeTheListOfNamesOpensQuietlyAndGetsOne) {
    writeProgress(*SaveStore::open(dir_));
    deleteRow(db(), rowIdOf(key(), save_format::namesRowKey));
    RawDb(db()).exec("PRAGMA user_version = 1");
    log_.clear();
    EXPECT_DOUBLE_EQ(SaveStore::open(dir_)->protectedValues().getDouble("wood"), 1234.5);
    EXPECT_EQ(log_.count("warning") + log_.count("error"), 0) << log_.text();
    EXPECT_EQ(RawDb(db()).count("PRAGMA user_version"), 2);

    // From then on a deleted row is noticed.
    deleteRow(db(), rowIdOf(key(), "wood"));
    SaveStore::open(dir_);
    EXPECT_EQ(log_.count("warning", "failed their integrity check"), 1) << log_.text();
}

TEST_F(SaveFaults, DatabaseLostBesideItsLogIsMovedAsideAndRebuiltFromTheLog) {
    struct Loss {
        const char* name;
        bool removeDatabase;
    };
    for (const Loss loss : {Loss{"zero-length database", false}, Loss{"no database", true}}) {
        SCOPED_TRACE(loss.name);
        fs::remove_all(dir_);
        const Files found = filesOfARunningGame([&](SaveStore& store) { writeProgress(store); });
        ASSERT_FALSE(found.log.empty());
        if (loss.removeDatabase) {
            fs::remove(db());
        } else {
            writeFile(db(), "");
        }
        log_.clear();

        auto store = SaveStore::open(dir_);
        EXPECT_DOUBLE_EQ(store->protectedValues().getDouble("wood"), 1234.5) << log_.text();
        EXPECT_EQ(store->plain().getText("loadingSceneName"), "Main");
        EXPECT_EQ(log_.count("error", "rebuilt the save from the log"), 1) << log_.text();
        EXPECT_EQ(log_.count("error") + log_.count("warning"), 1) << log_.text();
        // Both files the player had are kept as they were found.
        const auto aside = filesStartingWith("save.db.corrupt-");
        const auto keptLog = std::find_if(aside.begin(), aside.end(), [](const fs::path& p) {
            return p.string().ends_with("-wal");
        });
        ASSERT_NE(keptLog, aside.end());
        EXPECT_EQ(readFile(*keptLog), found.log);
        EXPECT_EQ(aside.size(), loss.removeDatabase ? 1u : 2u);
        store->protectedValues().setInt("boatLevel", 10);
        store.reset();
        EXPECT_EQ(SaveStore::open(dir_)->protectedValues().getInt("boatLevel"), 10);
    }
}

TEST_F(SaveFaults, LogThatDoesNotHoldTheWholeSaveIsKeptAndANewGameStarts) {
    const Files found = filesOfARunningGame([&](SaveStore& store) {
        writeProgress(store);
        ASSERT_TRUE(store.checkpoint());
        store.protectedValues().setDouble("wood", 2000.0);
        ASSERT_TRUE(store.commit());
    });
    writeFile(db(), "");
    log_.clear();
    auto store = SaveStore::open(dir_);
    EXPECT_FALSE(store->protectedValues().has("wood"));
    EXPECT_EQ(log_.count("error", "a new game starts"), 1) << log_.text();
    const auto aside = filesStartingWith("save.db.corrupt-");
    ASSERT_EQ(aside.size(), 2u);
    for (const fs::path& file : aside) {
        EXPECT_EQ(readFile(file), file.string().ends_with("-wal") ? found.log : "");
    }
}

TEST_F(SaveFaults, DamagedLogIsReportedAndKeptAsItWas) {
    const Files found = filesOfARunningGame([&](SaveStore& store) {
        writeProgress(store);
        for (int frame = 1; frame <= 20; ++frame) {
            store.protectedValues().setDouble("wood", 1234.5 + frame);
            ASSERT_TRUE(store.commit());
        }
    });
    // A byte in the page of an early frame: SQLite reads the log only up to it.
    std::string damaged = found.log;
    const std::size_t pageSize = 1024;
    damaged[32 + 24 + pageSize + 24 + 100] ^= 0x20;
    writeFile(wal(), damaged);
    log_.clear();

    auto store = SaveStore::open(dir_);
    EXPECT_EQ(log_.count("error", "write-ahead log"), 1) << log_.text();
    EXPECT_THAT(log_.text(), HasSubstr("damaged"));
    const auto aside = filesStartingWith("save.db.corrupt-");
    ASSERT_EQ(aside.size(), 2u);
    for (const fs::path& file : aside) {
        EXPECT_EQ(readFile(file), file.string().ends_with("-wal") ? damaged : found.database);
    }
    // A log cut short at its end by a kill is normal and says nothing.
    store.reset();
    for (const auto& file : aside) {
        fs::remove(file);
    }
    const Files cut = filesOfARunningGame([&](SaveStore& s) {
        s.protectedValues().setDouble("wood", 3000.0);
        ASSERT_TRUE(s.commit());
    });
    writeFile(wal(), cut.log.substr(0, cut.log.size() - 300));
    log_.clear();
    SaveStore::open(dir_);
    EXPECT_EQ(log_.count("error") + log_.count("warning"), 0) << log_.text();
}

TEST_F(SaveFaults, SaveThatCannotBeUsedGoesAsideExactlyAsItWasFound) {
    struct Found {
        const char* name;
        std::function<void()> make;
    };
    const std::vector<Found> cases = {
        {"a save with its log, whose key file is gone",
         [this] {
             filesOfARunningGame([&](SaveStore& store) { writeProgress(store); });
             fs::remove(key());
         }},
        {"another program's database",
         [this] {
             RawDb raw(db());
             raw.exec("CREATE TABLE notes(text TEXT)");
             raw.exec("INSERT INTO notes VALUES ('shopping list')");
         }},
    };
    for (const Found& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        c.make();
        const std::string database = readFile(db());
        const std::string log = fs::exists(wal()) ? readFile(wal()) : "";
        log_.clear();
        SaveStore::open(dir_);
        EXPECT_EQ(log_.count("error", "moved it to"), 1) << log_.text();
        for (const fs::path& file : filesStartingWith("save.db.corrupt-")) {
            if (file.string().ends_with("-wal")) {
                EXPECT_EQ(readFile(file), log);
            } else if (!file.string().ends_with("-shm")) {
                EXPECT_EQ(readFile(file), database);
            }
        }
    }
}

TEST_F(SaveFaults, SecondGameOnTheSameSaveIsRefusedUntilTheFirstEnds) {
    auto first = SaveStore::open(dir_);
    writeProgress(*first);
    const std::string before = readFile(db()) + readFile(wal());
    try {
        SaveStore::open(dir_);
        ADD_FAILURE() << "a second game opened the save";
    } catch (const SaveRefused& refused) {
        EXPECT_THAT(refused.what(), HasSubstr("another copy of the game"));
        EXPECT_THAT(refused.what(), HasSubstr(dir_.string()));
    }
    EXPECT_EQ(readFile(db()) + readFile(wal()), before);
    first->protectedValues().setInt("boatLevel", 11);
    EXPECT_TRUE(first->commit());
    first.reset();
    EXPECT_EQ(SaveStore::open(dir_)->protectedValues().getInt("boatLevel"), 11);
}

// While the game runs it holds the save for itself; once it has stopped the save is one
// file again, which another SQLite program reads and writes, and the game then reads that.
TEST_F(SaveFaults, AClosedSaveIsOneFileThatAnotherSQLiteProgramOpens) {
    {
        auto store = SaveStore::open(dir_);
        writeProgress(*store);
        RawDb other(db());
        EXPECT_EQ(
            sqlite3_exec(other.get(), "SELECT count(*) FROM plain", nullptr, nullptr, nullptr) &
                0xff,
            SQLITE_BUSY)
            << "another program must not read the save from under a running game";
    }
    EXPECT_FALSE(fs::exists(wal()));
    EXPECT_FALSE(fs::exists(dir_ / "save.db-shm"));
    {
        RawDb other(db());
        EXPECT_EQ(other.count("SELECT value = CAST('Main' AS BLOB) FROM plain "
                              "WHERE key = 'loadingSceneName'"),
                  1);
        other.exec(
            "UPDATE plain SET value = CAST('Island' AS BLOB) WHERE key = 'loadingSceneName'");
    }
    auto store = SaveStore::open(dir_);
    EXPECT_EQ(store->plain().getText("loadingSceneName"), "Island");
    EXPECT_EQ(store->protectedValues().getInt("boatLevel"), 9);
    EXPECT_EQ(log_.count("warning") + log_.count("error"), 0) << log_.text();
}

// A game killed just after a commit keeps that frame, whichever way the commit went (one
// plain value alone, one protected value with the seals beside it, or both in one
// transaction), and loses only the frame it was in. Another SQLite program reads the
// killed game's last frame from the log it left, and so does the game.
TEST_F(SaveFaults, AKilledGameKeepsItsLastCommittedFrameAndLosesOnlyTheOneInProgress) {
    struct Case {
        const char* name;
        bool plain;
        bool isProtected;
    };
    const std::vector<Case> cases = {
        {"a plain value alone", true, false},
        {"a protected value alone", false, true},
        {"both in one frame", true, true},
    };
    constexpr int committed = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto store = SaveStore::open(dir_);
            store->protectedValues().setInt("boatLevel", 3);
            store->plain().setInt("frame", 0);
            store->protectedValues().setInt("frame", 0);
            if (!store->commit()) {
                ::_exit(1);
            }
            for (int frame = 1; frame <= committed + 1; ++frame) {
                if (c.plain) {
                    store->plain().setInt("frame", frame);
                }
                if (c.isProtected) {
                    store->protectedValues().setInt("frame", frame);
                }
                // The last frame is still in progress when the game is killed.
                if (frame <= committed && !store->commit()) {
                    ::_exit(1);
                }
            }
            ::kill(::getpid(), SIGKILL);
            ::_exit(2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        ASSERT_TRUE(fs::exists(wal()));

        // The frame as a saved Int's four little-endian bytes: 40 (0x28), or the first 0.
        static_assert(committed == 0x28);
        EXPECT_EQ(RawDb(db()).count(
                      c.plain ? "SELECT value = x'28000000' FROM plain WHERE key = 'frame'"
                              : "SELECT value = x'00000000' FROM plain WHERE key = 'frame'"),
                  1);
        auto store = SaveStore::open(dir_);
        EXPECT_EQ(store->plain().getInt("frame"), c.plain ? committed : 0);
        EXPECT_EQ(store->protectedValues().getInt("frame"), c.isProtected ? committed : 0);
        EXPECT_EQ(store->protectedValues().getInt("boatLevel"), 3);
        EXPECT_EQ(log_.count("warning") + log_.count("error"), 0) << log_.text();
    }
}

// A row put back from an older copy of the same install's save opens with the key, but it
// is not the box the save holds now: it reads as an edited row would, with one warning and
// the save as it was kept aside. So does putting back the seals themselves. Removing the
// seals, or the list of names, or both, does not switch that off: with the seals gone no
// box can be told from an older one, so every protected value reads as never written.
// Setting the format version back to the one before the list of names changes nothing.
TEST_F(SaveFaults, ARowPutBackFromAnOlderSaveReadsAsAnEditedOne) {
    struct Case {
        const char* name;
        std::vector<std::string_view> putBack;
        std::vector<std::string_view> removed;
        bool versionOne;
        int boatLevel;  // what is left of what the seals still vouch for
    };
    const std::string_view wood = "wood";
    const std::string_view names = save_format::namesRowKey;
    const std::string_view seals = save_format::sealsRowKey;
    const std::vector<Case> cases = {
        {"the wood's row put back", {wood}, {}, false, 4},
        {"the seals put back", {seals}, {}, false, 4},
        {"the seals removed", {}, {seals}, false, 0},
        {"the wood put back, the names removed", {wood}, {names}, false, 4},
        {"the wood put back, the seals removed", {wood}, {seals}, false, 0},
        {"the wood put back, both removed", {wood}, {names, seals}, false, 0},
        {"the wood put back, both removed, version 1", {wood}, {names, seals}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        std::vector<std::pair<std::string, std::string>> older;
        {
            auto store = SaveStore::open(dir_);
            store->protectedValues().setDouble("wood", 5000.0);
            store->protectedValues().setInt("boatLevel", 4);
            ASSERT_TRUE(store->commit());
            older = RawDb(db(), RawDb::whileRunning).rows("SELECT id, box FROM protected");
            store->protectedValues().setDouble("wood", 1.0);
            ASSERT_TRUE(store->commit());
        }
        for (const std::string_view row : c.putBack) {
            const std::string id = rowIdOf(key(), row);
            const auto old = std::find_if(older.begin(), older.end(),
                                          [&](const auto& r) { return r.first == id; });
            ASSERT_NE(old, older.end());
            RawDb(db()).setBox(id, old->second);
        }
        for (const std::string_view row : c.removed) {
            deleteRow(db(), rowIdOf(key(), row));
        }
        if (c.versionOne) {
            RawDb(db()).exec("PRAGMA user_version = 1");
        }
        log_.clear();
        {
            auto store = SaveStore::open(dir_);
            EXPECT_NE(store->protectedValues().getDouble("wood"), 5000.0);
            EXPECT_EQ(store->protectedValues().getInt("boatLevel"), c.boatLevel);
            EXPECT_EQ(log_.count("warning"), 1) << log_.text();
            EXPECT_EQ(log_.count("warning", "failed their integrity check"), 1) << log_.text();
            EXPECT_EQ(filesStartingWith("save.db.corrupt-").size(), 1u);
        }
        // What is left is sealed anew: the next start is clean.
        log_.clear();
        EXPECT_EQ(SaveStore::open(dir_)->protectedValues().getInt("boatLevel"), c.boatLevel);
        EXPECT_EQ(log_.count("warning") + log_.count("error"), 0) << log_.text();
    }
}

// The save of a game from before the nonce marks is taken as it is, once, whether it is a
// version 1 save with no list of names, one whose list names no seals, or one with the
// seals: from then on a box put back from before is caught, even with the list and the
// seals removed and the version set back to what it was.
TEST_F(SaveFaults, SaveOfAnOlderGameIsTakenOnceAndThenGuarded) {
    enum class Older { VersionOne, NoSeals, Sealed };
    for (const Older older : {Older::VersionOne, Older::NoSeals, Older::Sealed}) {
        SCOPED_TRACE(static_cast<int>(older));
        fs::remove_all(dir_);
        { SaveStore::open(dir_)->protectedValues().setInt("boatLevel", 4); }
        const std::string olderWood = boxOfAnOlderGame("wood", 5000.0);
        {
            RawDb raw(db());
            raw.exec("DELETE FROM protected");
            std::vector<std::pair<save_format::SealTag, save_format::SealTag>> seals;
            const auto put = [&](std::string_view name, const std::string& box) {
                const std::string id = rowIdOf(key(), name);
                putRow(raw, id, box);
                seals.emplace_back();
                std::copy_n(id.begin(), seals.back().first.size(), seals.back().first.begin());
                std::copy_n(box.begin(), seals.back().second.size(), seals.back().second.begin());
            };
            put("boatLevel", boxOfAnOlderGame("boatLevel", 4));
            put("wood", boxOfAnOlderGame("wood", 1.0));
            if (older == Older::VersionOne) {
                raw.exec("PRAGMA user_version = 1");
            } else {
                std::vector<std::string_view> names = {"boatLevel", "wood"};
                if (older == Older::Sealed) {
                    names.insert(names.begin(), save_format::sealsRowKey);
                }
                put(save_format::namesRowKey,
                    boxOfAnOlderGame(save_format::namesRowKey, save_format::encodeNames(names)));
            }
            if (older == Older::Sealed) {
                put(save_format::sealsRowKey,
                    boxOfAnOlderGame(save_format::sealsRowKey, save_format::encodeSeals(seals)));
            }
        }
        log_.clear();
        {
            auto store = SaveStore::open(dir_);
            EXPECT_DOUBLE_EQ(store->protectedValues().getDouble("wood"), 1.0);
            EXPECT_EQ(store->protectedValues().getInt("boatLevel"), 4);
            EXPECT_EQ(log_.count("warning") + log_.count("error"), 0) << log_.text();
        }

        RawDb(db()).setBox(rowIdOf(key(), "wood"), olderWood);
        deleteRow(db(), rowIdOf(key(), save_format::namesRowKey));
        deleteRow(db(), rowIdOf(key(), save_format::sealsRowKey));
        RawDb(db()).exec(older == Older::VersionOne ? "PRAGMA user_version = 1"
                                                    : "PRAGMA user_version = 2");
        log_.clear();
        auto store = SaveStore::open(dir_);
        EXPECT_NE(store->protectedValues().getDouble("wood"), 5000.0);
        EXPECT_EQ(log_.count("warning", "failed their integrity check"), 1) << log_.text();
    }
}

// Two data directories, one with a link to the other's save: whichever game starts second
// is refused, since both would write the one file behind the link.
TEST_F(SaveFaults, ASecondGameOnALinkedSaveIsRefusedWhicheverStartsFirst) {
    const fs::path owner = dir_ / "owner";
    const fs::path linked = dir_ / "linked";
    writeProgress(*SaveStore::open(owner));
    fs::create_directories(linked);
    fs::create_symlink(owner / "save.db", linked / "save.db");
    fs::copy_file(owner / "save.key", linked / "save.key");
    for (const auto& [first, second] : {std::pair{owner, linked}, std::pair{linked, owner}}) {
        auto running = SaveStore::open(first);
        try {
            SaveStore::open(second);
            ADD_FAILURE() << "a second game opened " << second;
        } catch (const SaveRefused& refused) {
            EXPECT_THAT(refused.what(), HasSubstr("another copy of the game"));
        }
        EXPECT_EQ(running->protectedValues().getInt("boatLevel"), 9);
    }
    EXPECT_EQ(SaveStore::open(linked)->protectedValues().getInt("boatLevel"), 9)
        << "alone, the game plays the save behind the link";
}

// A save left owned by root after a run with sudo: not corrupt, only not this user's.
// Root reads everything, so as root the game runs in a child as another user.
TEST_F(SaveFaults, FilesThisUserMayNotUseAreReportedAndLeftAlone) {
    writeProgress(*SaveStore::open(dir_));
    const bool root = ::geteuid() == 0;
    const uid_t player = root ? 65534 : ::geteuid();
    if (root) {
        ASSERT_EQ(::chown(dir_.c_str(), player, player), 0);
        ASSERT_EQ(::chmod(key().c_str(), 0600), 0);
    } else {
        ASSERT_EQ(::chmod(key().c_str(), 0), 0);
    }
    const std::string keyBytes = root ? readFile(key()) : "";
    EXPECT_EQ(openAs(player, (dir_ / "save.").string()), 0)
        << "1: opened anyway, 2: the message names no file or fix";
    EXPECT_TRUE(filesStartingWith("save.db.corrupt").empty());
    EXPECT_TRUE(filesStartingWith("save.key.corrupt").empty());
    if (root) {
        EXPECT_EQ(readFile(key()), keyBytes);
    }
}

// The data directory itself left root's own 0700 by a run with sudo: the game refuses to
// start with the fix, rather than play from memory and lose the run at exit.
TEST_F(SaveFaults, ADataDirectoryThisUserMayNotEnterIsReportedAndLeftAlone) {
    writeProgress(*SaveStore::open(dir_));
    const std::string before = readFile(db());
    const bool root = ::geteuid() == 0;
    ASSERT_EQ(::chmod(dir_.c_str(), root ? 0700 : 0), 0);
    const int opened = openAs(root ? 65534 : ::geteuid(), "save directory " + dir_.string());
    ASSERT_EQ(::chmod(dir_.c_str(), 0700), 0);
    EXPECT_EQ(opened, 0) << "1: opened anyway, 2: the message names no directory or fix";
    EXPECT_EQ(readFile(db()), before);
    EXPECT_TRUE(filesStartingWith("save.db.corrupt").empty());
}

// With a file-size limit of zero every write fails as on a full disk, for root too.
TEST_F(SaveFaults, FreshSaveOnAFullDiskSaysOnlyThatItCannotSave) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit full{0, limit.rlim_max};
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    {
        auto store = SaveStore::open(dir_ / "fresh");
        store->protectedValues().setInt("boatLevel", 1);
        EXPECT_FALSE(store->commit());
        EXPECT_EQ(store->protectedValues().getInt("boatLevel"), 1);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, previous);
    }
    EXPECT_EQ(log_.count("warning") + log_.count("error"), 1) << log_.text();
    EXPECT_EQ(log_.count("warning", "cannot save the game"), 1) << log_.text();
}

// A disk that is nearly full fails some commits and lets others through. That is one
// outage: one line when saving stops, and one when it works again, said once no commit has
// failed for a while (or at the close, when the last commit wrote everything). A later
// outage is a new one.
TEST_F(SaveFaults, ADiskFullOnAndOffIsOneLineWhenSavingStopsAndOneWhenItWorksAgain) {
    using namespace std::chrono_literals;
    constexpr auto frameTime = std::chrono::microseconds(16'667);
    auto store = SaveStore::open(dir_);
    SteppedClock clock;
    store->useSteadyClock(&SteppedClock::now);
    int frame = 0;
    const auto play = [&](bool diskFull) {
        std::optional<DiskFull> full;
        if (diskFull) {
            full.emplace();
        }
        ++frame;
        store->plain().setInt("frame", frame);
        store->protectedValues().setInt("frame", frame);
        EXPECT_EQ(store->commit(), !diskFull) << frame;
        clock.step(frameTime);
    };
    const auto said = [&](const char* level, const char* line) { return log_.count(level, line); };

    // 0.6 s with the disk full at every other frame, the last one among them.
    for (int i = 0; i < 36; ++i) {
        play(i % 2 == 1);
    }
    EXPECT_EQ(said("warning", "cannot save the game"), 1) << log_.text();
    EXPECT_EQ(said("info", "saving works again"), 0) << log_.text();
    // It works again once no commit has failed for workingAgainAfter, and it says so once.
    const auto working =
        std::chrono::duration_cast<std::chrono::microseconds>(SaveStore::workingAgainAfter);
    for (auto held = frameTime; held < working; held += frameTime) {
        play(false);
    }
    EXPECT_EQ(said("info", "saving works again"), 0) << log_.text();
    for (int i = 0; i < 120; ++i) {
        play(false);
    }
    EXPECT_EQ(said("info", "saving works again"), 1) << log_.text();

    // A later outage is a new one, and a close that writes everything ends it.
    play(true);
    play(false);
    play(true);
    EXPECT_EQ(said("warning", "cannot save the game"), 2) << log_.text();
    store->plain().setInt("frame", ++frame);
    store.reset();
    EXPECT_EQ(said("info", "saving works again"), 2) << log_.text();
    EXPECT_EQ(log_.count("warning") + log_.count("error"), 2) << log_.text();
    EXPECT_EQ(SaveStore::open(dir_)->plain().getInt("frame"), frame);
}

// A save left as a clean exit leaves it (no -wal, no -shm) on a disk that is full at the
// next start: a full disk is not a damaged save. The game plays on from what it read,
// moves nothing aside however often it retries, and saves once there is room again.
TEST_F(SaveFaults, ASaveOnADiskFullAtStartIsReadAndKeptUntilThereIsRoom) {
    {
        auto store = SaveStore::open(dir_);
        writeProgress(*store);
    }
    ASSERT_FALSE(fs::exists(wal()));
    const std::string before = readFile(db());
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit full{0, limit.rlim_max};
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    {
        auto store = SaveStore::open(dir_);
        const int read = store->protectedValues().getInt("boatLevel");
        store->protectedValues().setInt("boatLevel", 10);
        bool saved = false;
        for (int frame = 0; frame < 30; ++frame) {
            saved = saved || store->commit();
        }
        const auto asideWhileFull = filesStartingWith("save.db.corrupt");
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, previous);
        EXPECT_EQ(read, 9) << "the progress on disk is what the game plays on from";
        EXPECT_FALSE(saved);
        EXPECT_TRUE(asideWhileFull.empty()) << log_.text();
        EXPECT_EQ(readFile(db()), before);
        EXPECT_TRUE(store->commit()) << "room again: the retry saves";
    }
    EXPECT_TRUE(filesStartingWith("save.db.corrupt").empty()) << log_.text();
    EXPECT_EQ(log_.count("error"), 0) << log_.text();
    EXPECT_EQ(SaveStore::open(dir_)->protectedValues().getInt("boatLevel"), 10);
}

TEST_F(SaveFaults, SaveFilesArePrivateAndAnExistingDirectoryKeepsItsMode) {
    const fs::path fresh = dir_ / "data" / "raft";
    auto store = SaveStore::open(fresh);
    writeProgress(*store);
    const auto modeOf = [](const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 0777;
    };
    EXPECT_EQ(modeOf(fresh), 0700u);
    EXPECT_EQ(modeOf(dir_ / "data"), 0700u);
    for (const char* file : {"save.db", "save.db-wal", "save.db-shm", "save.key"}) {
        EXPECT_EQ(modeOf(fresh / file), 0600u) << file;
    }
    store.reset();

    const fs::path shared = dir_ / "shared";
    fs::create_directories(shared);
    ::chmod(shared.c_str(), 0755);
    SaveStore::open(shared);
    EXPECT_EQ(modeOf(shared), 0755u);
}

TEST_F(SaveFaults, GameCheckpointsWhenItLeavesTheFrontAndEveryMinuteOfPlay) {
    app::GameApp app(SaveStore::open(dir_), *Culture::named("en-US"), 1);
    const auto logSize = [&] {
        std::error_code ec;
        const auto size = fs::file_size(wal(), ec);
        return ec ? 0 : size;
    };
    app.frames(10);
    ASSERT_GT(logSize(), 0u);
    app.engine().setFocus(false);
    EXPECT_EQ(logSize(), 0u);
    app.engine().setFocus(true);

    game::DataController::wood = 1.0;
    app.frames(1);
    ASSERT_GT(logSize(), 0u);
    app.frames(3600);
    EXPECT_EQ(logSize(), 0u) << "a minute of play went by without a checkpoint";
}

// The started-game mark is one protected row like any other; losing it must not turn the
// rest of the player's progress into a new game.
TEST_F(SaveFaults, GameWhoseStartedMarkIsLostCarriesOnWithItsProgress) {
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> losses = {
        {"row deleted", [this](const std::string& id) { deleteRow(db(), id); }},
        {"row edited",
         [this](const std::string& id) {
             RawDb raw(db());
             for (auto& [rowId, box] : raw.rows("SELECT id, box FROM protected")) {
                 if (rowId == id) {
                     box[box.size() / 2] = static_cast<char>(box[box.size() / 2] ^ 0x01);
                     raw.setBox(rowId, box);
                 }
             }
         }},
    };
    for (const auto& [name, lose] : losses) {
        SCOPED_TRACE(name);
        fs::remove_all(dir_);
        writeProgress(*SaveStore::open(dir_));
        lose(rowIdOf(key(), "hasSaveGame"));
        log_.clear();

        app::GameApp app(SaveStore::open(dir_), *Culture::named("en-US"), 1);
        app.frames(5);
        EXPECT_TRUE(game::DataController::hasSaveGame);
        EXPECT_DOUBLE_EQ(game::DataController::wood, 1234.5);
        EXPECT_EQ(game::DataController::boatLevel, 9);
        // What the damaged save never held gets its new-game value.
        EXPECT_EQ(game::DataController::GetRaftItemHealth(19), 100);
        EXPECT_EQ(log_.count("warning", "continuing that game"), 1) << log_.text();
        EXPECT_EQ(filesStartingWith("save.db.corrupt-").size(), 1u);
    }
}

// The same, as a player meets it: a second game started beside a running one.
TEST_F(SaveFaults, SecondGameStartedBesideARunningOneSaysSoAndExitsWithOne) {
    const std::string game =
        std::string(RAFT_EXECUTABLE) + " --headless --data-dir '" + dir_.string() + "'";
    BackgroundProcess first(game);
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.waitForOutput("main scene started", std::chrono::seconds(60)))
        << first.output();
    const ProcessResult second = runCommand(game + " --seconds 1");
    first.signal(SIGTERM);
    EXPECT_EQ(first.wait(std::chrono::seconds(60)), 0) << "the first game did not save";
    EXPECT_EQ(second.exitCode, 1) << second.output;
    EXPECT_THAT(second.output, HasSubstr("another copy of the game is already playing the save"));
    EXPECT_EQ(std::count(second.output.begin(), second.output.end(), '\n'), 1) << second.output;
}

}  // namespace
}  // namespace raft::device
