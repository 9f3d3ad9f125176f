#include "device/save_store.hpp"

#include <sodium.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_set>

#include <spdlog/spdlog.h>

#include "device/log_text.hpp"
#include "device/save_check.hpp"
#include "device/save_files.hpp"
#include "device/save_format.hpp"
#include "device/save_recovery.hpp"
#include "device/save_sqlite.hpp"
#include "device/save_store_impl.hpp"

// The save on disk
// ----------------
// (Opening and checking the file is in save_check.cpp, what is done with a save that cannot be
// used as it stands in save_recovery.cpp, reading a save into memory in save_load.cpp, the
// two views in store_view.cpp.)
// save.db is an SQLite database in WAL mode with synchronous=NORMAL: a killed game loses
// nothing it committed, and only a power cut can lose the frames since the last
// checkpoint (never mixing two frames). The game holds it in SQLite's exclusive locking
// mode (the lock file below keeps a second game out), so a commit takes no file locks;
// closing the store folds the log in and leaves save.db alone for other SQLite programs.
// PRAGMA user_version is the format version, 2.
// New files use 1 KiB pages; both tables are WITHOUT ROWID, so a commit of one value
// appends a single page to the WAL. save.db, its -wal and -shm and the directory are
// private to the user (0600, 0700).
//
//   plain(key TEXT PRIMARY KEY, type INTEGER, value BLOB) WITHOUT ROWID
//   protected(id BLOB PRIMARY KEY, box BLOB) WITHOUT ROWID
//
// type is ValueType. Values of both tables are stored as bytes, so a float comes back with
// the very bits it was written with (SQLite would turn a NaN REAL into NULL):
//   Bool 1 byte 0/1, Int 4 bytes two's complement, Float IEEE binary32, Double binary64,
//   all little-endian; Text the UTF-8 bytes with no terminator.
//
// save.key holds the 32 random bytes of this install's master key (mode 0600). Three
// subkeys come from it with crypto_kdf_derive_from_key, context "raftsave":
//   id        = BLAKE2b-256 of the key name keyed with subkey 1, so a write of the same
//               name replaces its row while the name itself never reaches the disk;
//   box       = nonce (24 bytes) || XChaCha20-Poly1305-IETF ciphertext and tag,
//               under subkey 2, with the row's id as additional data, over
//   plaintext = name length (u32 LE) || name || type (1 byte) || value bytes;
//   nonce     = 16 random bytes || mark, the first 8 bytes of BLAKE2b-128 of those 16
//               bytes keyed with subkey 3 (older games used 24 random bytes; a box opens
//               either way).
// A box that fails to open, or opens to a name whose id is not the row's, was edited or
// moved outside the game and reads as never written.
//
// One protected row, named "\0names" (a name no game key can have), holds the names of
// every other protected row as Text: each name's length (u32 LE), then its bytes. It is
// rewritten in the commit that adds a name, so a row deleted outside the game is noticed
// as surely as an edited one. Version 1 saves had no such row; it is added on loading.
//
// One more protected row, named "\0seals", binds every protected row (the names row
// included) to the box it holds now: for each, the first 8 bytes of its id and the first 8
// bytes of its box's nonce, 16 bytes a row in id order, as Text. It is rewritten in every
// commit that writes a protected row (the list is kept in memory as written, and only the
// entries of the rows written change). Rows are written by upsert, so a box of the size it
// replaces is written over in place. A box copied back from an older save of the same
// install opens with the key, but its nonce is not the one sealed here, so it reads as an
// edited row. The names row lists "\0seals", so removing it is noticed too. A save without
// it (written before it existed) has its rows taken as they are and gets one at load.
//
// The mark says "this box was written by a game that keeps the seals", and no hand can
// make one or take it off a box without the key. A save whose seals row is gone, does not
// open or holds no list, while one of its boxes bears the mark or its names row lists
// "\0seals", had seals and lost them: no box in it can be told from one put back from an
// older copy, so every protected row reads as edited. Deleting the names row too, or
// setting user_version back to 1, changes nothing. At load, every row whose box bears no
// mark (a save of an older game) is sealed anew in the tidying transaction, so that from
// then on every box of the save bears one. What is not caught is a save put back whole, or
// cut down to boxes all from before the marks: that is an older save, and the player had it.
//
// A save with rows that fail or are missing is still used: a dated copy of its files as
// they were is kept first, and the live save then drops the bad rows and lists only what
// it holds, so the next start is clean.
//
// A save that cannot be used is renamed to save.db.corrupt-YYYYMMDD-HHMMSS, its -wal and
// -shm files renamed to the same name plus -wal and -shm so that sqlite3 still opens it
// as it was; an unusable key file goes to save.key.corrupt-YYYYMMDD-HHMMSS. Nothing is
// moved, copied or written before the files have been checked, so a copy aside is the
// files exactly as they were found. A log beside an empty or missing database is moved
// aside with it, and the save is rebuilt from the log when it holds every page.
//
// The game holds an flock on the save directory for as long as it runs, and on the
// directory save.db leads to when it is a link: a second game on the same save, by either
// path, is refused at start. Files this user may not read and write are
// reported and left alone.

namespace raft::device {

namespace fs = std::filesystem;
using namespace save_sqlite;
using namespace save_check;
using save_files::isPresent;
using save_files::KeyFile;
using save_files::KeyState;
using save_files::withSuffix;
using save_format::Bytes;
using save_format::RowId;

// --- the store ---

void SaveStore::Impl::noteSaved(bool closing) {
    if (!saveFailing) {
        return;
    }
    if (!closing) {
        savedSinceFailure = true;
    }
    if (closing ? savedSinceFailure : steadyNow() - lastFailure >= workingAgainAfter) {
        saveFailing = false;
        spdlog::info("saving works again ({})", printable(databasePath.string()));
    }
}

void SaveStore::Impl::noteCompanionsNow() {
    companions = save_recovery::noteCompanions(databasePath);
}

bool SaveStore::Impl::moveAside(const std::string& problem, KeyFile& key) {
    if (const auto failure =
            save_recovery::moveAside(databasePath, keyPath, companions, problem, key)) {
        return unavailable(*failure);
    }
    return true;
}

bool SaveStore::Impl::claimFiles(bool loadExisting) {
    if (const auto problem = save_files::createPrivateDirectory(directory)) {
        return unavailable(*problem);
    }
    if (const auto problem = save_files::directoryPermissionProblem(directory)) {
        if (loadExisting) {
            throw SaveRefused(*problem);
        }
        return unavailable(*problem);
    }
    std::string lockProblem;
    const auto locked = lock.acquire(directory, lockProblem);
    if (locked == save_files::DirectoryLock::Result::Busy && loadExisting) {
        throw SaveRefused(lockProblem);
    }
    if (locked != save_files::DirectoryLock::Result::Locked) {
        return unavailable(lockProblem);
    }
    if (std::error_code notLink; fs::is_symlink(databasePath, notLink)) {
        std::error_code unresolved;
        const fs::path target = fs::weakly_canonical(databasePath, unresolved).parent_path();
        const fs::path here = fs::weakly_canonical(directory, unresolved);
        if (!unresolved && target != here) {
            const auto linked = linkedLock.acquire(target, lockProblem);
            if (linked == save_files::DirectoryLock::Result::Busy && loadExisting) {
                throw SaveRefused(lockProblem);
            }
            if (linked != save_files::DirectoryLock::Result::Locked) {
                return unavailable(lockProblem);
            }
        }
    }
    for (const fs::path& file : {databasePath, withSuffix(databasePath, "-wal"),
                                 withSuffix(databasePath, "-shm"), keyPath}) {
        if (const auto problem = save_files::permissionProblem(file)) {
            if (loadExisting) {
                throw SaveRefused(*problem);
            }
            return unavailable(*problem);
        }
    }
    return true;
}

bool SaveStore::Impl::setAsideUnreadSave(KeyFile& key) {
    if (unreadSave && isPresent(databasePath)) {
        return moveAside("it could not be read when the game started", key);
    }
    return true;
}

void SaveStore::Impl::settleLeftovers() {
    save_files::finishInterruptedMove(databasePath);
    noteCompanionsNow();
    save_recovery::checkLog(databasePath);
    noteCompanionsNow();
}

bool SaveStore::Impl::openChecked(Opened& opened, KeyFile& key) {
    save_files::createPrivateFile(databasePath);
    opened = inspect(databasePath);
    if (opened.health == Health::Ok && opened.hasProtectedRows && key.state != KeyState::Ok) {
        opened.health = Health::Corrupt;
        opened.problem = "it holds protected values but their key file " +
                         (key.state == KeyState::Missing ? std::string("is missing") : key.problem);
    }
    if (opened.health == Health::Corrupt) {
        const std::string problem = opened.problem;
        opened = Opened{};  // closes the file, as it was, before it is renamed
        if (!moveAside(problem, key)) {
            return false;
        }
        save_files::createPrivateFile(databasePath);
        opened = inspect(databasePath);
        if (opened.health == Health::Corrupt) {
            opened.health = Health::Unavailable;
        }
    }
    if (opened.health == Health::Ok) {
        opened = prepareForWriting(std::move(opened));
        if (opened.health == Health::Corrupt) {
            opened.health = Health::Unavailable;
        }
    }
    return true;
}

bool SaveStore::Impl::settleKey(KeyFile& key) {
    if (key.state == KeyState::Bad && isPresent(keyPath)) {
        // No protected row depends on it, so nothing is lost by replacing it; keep it
        // anyway.
        if (const auto failure = save_recovery::moveKeyAside(keyPath, key)) {
            return unavailable(*failure);
        }
    }
    if (key.state != KeyState::Ok) {
        std::string problem;
        if (!save_files::createKeyFile(keyPath, key, problem)) {
            return unavailable(problem);
        }
        spdlog::info("created a new save key {}", printable(keyPath.string()));
    }
    keys.emplace(key.bytes);
    return true;
}

SaveStore::SaveStore()
    : plain_(*this, false), protected_(*this, true), impl_(std::make_unique<Impl>()) {}

SaveStore::~SaveStore() {
    try {
        if (hasPendingWrites()) {
            commit();
        }
        // Closing with everything written: however the disk flickered before, nothing is lost.
        impl_->noteSaved(true);
    } catch (...) {
        // Best effort: nothing may escape a destructor.
    }
}

std::unique_ptr<SaveStore> SaveStore::openInMemory() {
    if (sodium_init() < 0) {
        spdlog::error("libsodium failed to start");
    }
    return std::unique_ptr<SaveStore>(new SaveStore());
}

std::unique_ptr<SaveStore> SaveStore::open(const std::filesystem::path& directory) {
    auto store = openInMemory();
    Impl& s = *store->impl_;
    s.directory = directory;
    s.databasePath = directory / "save.db";
    s.keyPath = directory / "save.key";
    store->connect(true);
    return store;
}

void SaveStore::useSteadyClock(SteadyNow now) {
    impl_->steadyNow = now;
}

const std::filesystem::path& SaveStore::databasePath() const {
    return impl_->databasePath;
}

bool SaveStore::hasPendingWrites() const {
    return !impl_->pendingPlain.empty() || !impl_->pendingProtected.empty();
}

void SaveStore::markDirty(bool isProtected, std::string_view key) {
    (isProtected ? impl_->pendingProtected : impl_->pendingPlain).insert(key);
}

// Opening the save, as a fixed order of steps; each that fails has said why. A save whose
// key opens none of its values goes aside with that key, and the steps run once more on
// what is left there, as on a new install.
bool SaveStore::connect(bool loadExisting) {
    Connection outcome = connectOnce(loadExisting);
    while (outcome == Connection::Retry) {
        outcome = connectOnce(loadExisting);
    }
    return outcome == Connection::Ready;
}

SaveStore::Connection SaveStore::connectOnce(bool loadExisting) {
    Impl& s = *impl_;
    if (!s.claimFiles(loadExisting)) {
        return Connection::Unavailable;
    }
    KeyFile key;
    save_files::readKeyFile(s.keyPath, key);
    s.companions = save_recovery::noteCompanions(s.databasePath);
    if (!s.setAsideUnreadSave(key)) {
        return Connection::Unavailable;
    }
    if (loadExisting) {
        s.settleLeftovers();
    }
    Opened opened;
    if (!s.openChecked(opened, key)) {
        return Connection::Unavailable;
    }
    if (opened.health == Health::Unavailable) {
        if (loadExisting) {
            showUnwritableSave(opened, key);
        }
        s.unavailable("cannot write " + printable(s.databasePath.string()) + ": " + opened.problem);
        return Connection::Unavailable;
    }
    if (!s.settleKey(key)) {
        return Connection::Unavailable;
    }
    s.db = std::move(opened.db);
    s.statements = std::move(opened.statements);
    if (loadExisting) {
        if (const Connection loaded = loadSaved(key, opened.version); loaded != Connection::Ready) {
            return loaded;
        }
    } else {
        // Saving starts late (the disk was not writable at launch): everything in memory is
        // newer than whatever the file may hold.
        for (const auto& entry : plain_.values_) {
            s.pendingPlain.insert(entry.first);
        }
        for (const auto& entry : protected_.values_) {
            s.pendingProtected.insert(entry.first);
        }
    }
    // The save is healthy and in use: closing it may fold the log in and remove it again.
    sqlite3_db_config(s.db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    s.unreadSave = false;
    return Connection::Ready;
}

bool SaveStore::commit() {
    Impl& s = *impl_;
    if (s.databasePath.empty()) {
        s.pendingPlain.clear();
        s.pendingProtected.clear();
        return true;
    }
    if (!hasPendingWrites()) {
        return true;
    }
    if (!s.db && !connect(false)) {
        return false;
    }
    if (!writePending()) {
        return false;
    }
    s.pendingPlain.clear();
    s.pendingProtected.clear();
    s.deferredFrames = 0;
    s.noteSaved(false);
    return true;
}

void SaveStore::deferWhenAlone(std::string_view key) {
    impl_->deferrable.emplace(key);
}

bool SaveStore::commitFrame() {
    Impl& s = *impl_;
    const auto deferrable = [&](const Impl::PendingSet& pending) {
        return std::all_of(pending.begin(), pending.end(),
                           [&](std::string_view key) { return s.deferrable.contains(key); });
    };
    if (hasPendingWrites() && s.deferredFrames < maxDeferredFrames && deferrable(s.pendingPlain) &&
        deferrable(s.pendingProtected)) {
        ++s.deferredFrames;
        return true;
    }
    return commit();
}

bool SaveStore::checkpoint() {
    Impl& s = *impl_;
    if (!s.db) {
        return false;
    }
    int rc = SQLITE_OK;
    const auto result = queryText(s.db.get(), "PRAGMA wal_checkpoint(TRUNCATE)", rc);
    // The first column is 1 when another connection kept it from finishing.
    return result && *result == "0";
}

bool SaveStore::writePending() {
    Impl& s = *impl_;
    sqlite3* db = s.db.get();
    CommitStatements& st = s.statements;
    // Names this commit adds to the list: a failed commit takes them off again, so the
    // next try writes the list once more.
    std::vector<std::string_view> added;
    const auto fail = [&](int rc) {
        const std::string problem = errorText(db, rc);
        if (sqlite3_get_autocommit(db) == 0) {
            run(st.rollback.get());
        }
        for (const std::string_view key : added) {
            s.names.erase(s.names.find(key));
        }
        return s.unavailable("cannot write " + printable(s.databasePath.string()) + ": " + problem);
    };
    // A zero-length blob must still point somewhere, or SQLite stores NULL.
    static constexpr unsigned char nothing = 0;
    const auto bindPlain = [&](std::string_view key) {
        const Value& value = plain_.values_.find(key)->second;
        s.valueBytes.clear();
        save_format::appendValue(s.valueBytes, value);
        sqlite3_stmt* write = st.writePlain.get();
        sqlite3_bind_text(write, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(write, 2, static_cast<int>(typeOf(value)));
        sqlite3_bind_blob(write, 3, s.valueBytes.empty() ? &nothing : s.valueBytes.data(),
                          static_cast<int>(s.valueBytes.size()), SQLITE_STATIC);
        return write;
    };

    // Most frames write one value: a single statement is a transaction of its own, so
    // those commits run it alone, with no BEGIN and COMMIT.
    if (s.pendingProtected.empty() && s.pendingPlain.size() == 1 && !s.sealsStale) {
        const int rc = run(bindPlain(*s.pendingPlain.begin()));
        return rc == SQLITE_DONE || fail(rc);
    }
    if (s.pendingPlain.empty() && s.pendingProtected.size() == 1 &&
        s.names.contains(*s.pendingProtected.begin())) {
        const std::string_view key = *s.pendingProtected.begin();
        sqlite3_stmt* write = st.writeProtectedAndSeals.get();
        Impl::bindRow(write, 1, s.sealRow(key, protected_.values_.find(key)->second));
        Impl::bindRow(write, 3, s.sealSeals());
        const int rc = run(write);
        if (rc != SQLITE_DONE) {
            s.sealsStale = true;
            return fail(rc);
        }
        return true;
    }

    int rc = run(st.begin.get());
    if (rc != SQLITE_DONE) {
        return fail(rc);
    }
    for (const std::string_view key : s.pendingPlain) {
        if ((rc = run(bindPlain(key))) != SQLITE_DONE) {
            return fail(rc);
        }
    }
    for (const std::string_view key : s.pendingProtected) {
        rc = s.writeProtected(st.writeProtected.get(), key, protected_.values_.find(key)->second);
        if (rc != SQLITE_DONE) {
            return fail(rc);
        }
        if (!s.names.contains(key)) {
            s.names.emplace(key);
            added.push_back(key);
        }
    }
    if (!added.empty() && !s.names.contains(save_format::sealsRowKey)) {
        // The first protected row of a new save: the seals row comes with it.
        added.push_back(*s.names.emplace(save_format::sealsRowKey).first);
    }
    if (!added.empty() && (rc = s.writeNames(st.writeProtected.get())) != SQLITE_DONE) {
        return fail(rc);
    }
    if ((!s.pendingProtected.empty() || s.sealsStale) &&
        (rc = s.writeSeals(st.writeProtected.get())) != SQLITE_DONE) {
        s.sealsStale = true;
        return fail(rc);
    }
    if ((rc = run(st.commit.get())) != SQLITE_DONE) {
        return fail(rc);
    }
    return true;
}

}  // namespace raft::device
