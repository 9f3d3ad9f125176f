#pragma once

#include <sodium.h>
#include <sqlite3.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <spdlog/spdlog.h>

#include "device/save_check.hpp"
#include "device/save_files.hpp"
#include "device/save_format.hpp"
#include "device/save_recovery.hpp"
#include "device/save_sqlite.hpp"
#include "device/save_store.hpp"

// The store's own state, shared by the files that make up SaveStore (save_store.cpp opens
// and commits, save_load.cpp reads a save into memory); nothing outside them includes it.
namespace raft::device {

struct SaveStore::Impl {
    using PendingSet = std::unordered_set<std::string_view>;

    std::filesystem::path directory;
    std::filesystem::path databasePath;
    std::filesystem::path keyPath;
    save_files::DirectoryLock lock;
    // When save.db is a link: the lock on the directory it leads to, so that a game on the
    // far end of the link is kept out as surely as one on the same directory.
    save_files::DirectoryLock linkedLock;

    // Declared before the statements so they are finalized before it closes.
    save_sqlite::Database db;
    save_check::CommitStatements statements;
    std::optional<save_format::Keys> keys;

    PendingSet pendingPlain;
    PendingSet pendingProtected;
    std::set<std::string, std::less<>> deferrable;
    int deferredFrames = 0;
    // The names the names row lists, sorted so it is written the same way each time.
    std::set<std::string, std::less<>> names;
    // Each protected row's id tag and the nonce tag of its current box: the seals row's text.
    // `sealed` says the save held a seals row that opened when it was loaded.
    save_format::SealList seals;
    bool sealed = false;
    bool sealsStale = false;
    // Something that is not a save file stood in the save's place at launch.
    bool unreadSave = false;
    // A warning about saving has been logged and saving has not been said to work again
    // since; when a write last failed, and whether a commit has written everything since.
    bool saveFailing = false;
    SaveStore::SteadyNow steadyNow = &std::chrono::steady_clock::now;
    std::chrono::steady_clock::time_point lastFailure{};
    bool savedSinceFailure = false;
    // Which of the save's -wal and -shm were there before SQLite opened it.
    save_recovery::Companions companions;
    // What the last load found: protected rows taken and those that failed (did not open
    // with the key, or opened and were not the box the save holds now), whether any row
    // opened with the key at all, whether it had a names row, and the names that row listed.
    // The rows taken whose boxes bear no nonce mark are sealed anew at load, and so are the
    // names and seals rows when `unmarkedBoxes` says one of them bears none.
    std::size_t protectedRowsOpened = 0;
    std::size_t protectedRowsFailed = 0;
    bool keyOpenedARow = false;
    bool unmarkedBoxes = false;
    std::vector<std::string> unmarkedRows;
    std::vector<save_format::Bytes> failedRowIds;
    std::optional<std::vector<std::string>> listedNames;

    save_format::Bytes valueBytes;
    save_format::Bytes scratch;
    // Random bytes for the boxes' nonces, drawn many nonces at a time: one system call
    // serves dozens of commits instead of two calls each. Only this process's store draws
    // from it, and every nonce is taken from it once.
    std::array<unsigned char, 64 * save_format::nonceBytes> noncePool{};
    std::size_t noncePoolLeft = 0;

    bool unavailable(const std::string& problem) {
        lastFailure = steadyNow();
        savedSinceFailure = false;
        if (!saveFailing) {
            spdlog::warn("cannot save the game ({}); playing on from memory and retrying", problem);
            saveFailing = true;
        }
        return false;
    }

    // A commit wrote everything: says that saving works again once no commit has failed for
    // workingAgainAfter, or at once when the store closes with nothing left unwritten.
    void noteSaved(bool closing);

    void noteCompanionsNow();
    bool moveAside(const std::string& problem, save_files::KeyFile& key);
    // The directory and the save's files are this game's to use: made private when new,
    // this user's, and held against a second game, through a link to the save too.
    bool claimFiles(bool loadExisting);
    // What stood in the save's place could not be read at launch, so the game has been
    // playing a new one in memory; writing that over it would lose it.
    bool setAsideUnreadSave(save_files::KeyFile& key);
    // What a killed game or an outside hand left at launch: a move aside cut short, a log
    // beside a lost database, a damaged log.
    void settleLeftovers();
    // Opens and checks the save; one that is no use goes aside and a new one takes its
    // place. Ends with the save ready for writing, or Unavailable with why.
    bool openChecked(save_check::Opened& opened, save_files::KeyFile& key);
    // The key the save's protected values are sealed under from here on: the one read, or
    // a new one in place of a missing or bad one.
    bool settleKey(save_files::KeyFile& key);

    void refillNoncePool() {
#if defined(__EMSCRIPTEN__)
        // libsodium's browser build asks the page's crypto for each byte on its own, one
        // call out of the wasm a byte, which cost a tenth of the frame at the last raft. A
        // fresh random seed stretched by ChaCha20 gives nonces as unpredictable for a 48th
        // of the calls.
        std::array<unsigned char, randombytes_SEEDBYTES> seed{};
        randombytes_buf(seed.data(), seed.size());
        randombytes_buf_deterministic(noncePool.data(), noncePool.size(), seed.data());
        sodium_memzero(seed.data(), seed.size());
#else
        randombytes_buf(noncePool.data(), noncePool.size());
#endif
    }

    const unsigned char* nextNonce() {
        if (noncePoolLeft < save_format::nonceBytes) {
            refillNoncePool();
            noncePoolLeft = noncePool.size();
        }
        noncePoolLeft -= save_format::nonceBytes;
        unsigned char* nonce = noncePool.data() + noncePoolLeft;
        keys->markNonce(nonce);
        return nonce;
    }

    static save_format::SealTag tagOf(const unsigned char* bytes) {
        save_format::SealTag tag{};
        std::memcpy(tag.data(), bytes, tag.size());
        return tag;
    }

    // A sealed row as a statement binds it: both stay put until the statement has run.
    struct SealedRow {
        save_format::RowId id;
        save_format::Bytes box;
    };
    SealedRow row;
    SealedRow sealsRow;

    // Seals a protected row into `row` under a fresh nonce and lists that box as the row's
    // current one.
    const SealedRow& sealRow(std::string_view key, const Value& value) {
        row.id = keys->rowIdOf(key);
        const unsigned char* nonce = nextNonce();
        seals.set(tagOf(row.id.data()), tagOf(nonce));
        keys->seal(key, value, row.id, nonce, row.box, scratch);
        return row;
    }

    // Seals the seals row itself, the one row not listed in it, into `sealsRow`.
    const SealedRow& sealSeals() {
        sealsRow.id = keys->rowIdOf(save_format::sealsRowKey);
        keys->sealText(save_format::sealsRowKey, seals.text(), sealsRow.id, nextNonce(),
                       sealsRow.box, scratch);
        sealsStale = false;
        return sealsRow;
    }

    static void bindRow(sqlite3_stmt* write, int first, const SealedRow& sealed) {
        sqlite3_bind_blob(write, first, sealed.id.data(), static_cast<int>(sealed.id.size()),
                          SQLITE_STATIC);
        sqlite3_bind_blob(write, first + 1, sealed.box.data(), static_cast<int>(sealed.box.size()),
                          SQLITE_STATIC);
    }

    int writeProtected(sqlite3_stmt* write, std::string_view key, const Value& value) {
        bindRow(write, 1, sealRow(key, value));
        return save_sqlite::run(write);
    }

    // Seals the names row and binds it to the protected-row write.
    int writeNames(sqlite3_stmt* write) {
        std::vector<std::string_view> list(names.begin(), names.end());
        const Value text(std::in_place_type<std::string>, save_format::encodeNames(list));
        return writeProtected(write, save_format::namesRowKey, text);
    }

    int writeSeals(sqlite3_stmt* write) {
        bindRow(write, 1, sealSeals());
        return save_sqlite::run(write);
    }
};

}  // namespace raft::device
