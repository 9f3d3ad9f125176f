#include "device/save_check.hpp"

#include <cstdlib>

#include "device/save_files.hpp"

namespace raft::device::save_check {

namespace fs = std::filesystem;
using namespace save_sqlite;
using save_files::isPresent;
using save_files::withSuffix;

namespace {

Opened failed(Opened opened, int rc, std::string problem) {
    opened.health = isCorruption(rc) ? Health::Corrupt : Health::Unavailable;
    opened.problem = std::move(problem);
    return opened;
}

Opened corrupt(Opened opened, std::string problem) {
    opened.health = Health::Corrupt;
    opened.problem = std::move(problem);
    return opened;
}

}  // namespace

// Opens the save and checks it without writing to it: until it has passed, the files are
// the player's as they were, and whatever goes aside must be exactly those.
Opened inspect(const fs::path& path) {
    Opened opened;
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    opened.db.reset(raw);
    if (rc != SQLITE_OK) {
        return failed(std::move(opened), rc, errorText(raw, rc));
    }
    sqlite3* db = raw;
    sqlite3_extended_result_codes(db, 1);
    // Closing the last connection would otherwise fold the log into the database file and
    // delete it, before a damaged save could be moved aside as it was.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    const std::optional<std::string> check = queryText(db, "PRAGMA quick_check", rc);
    if (!check) {
        return failed(std::move(opened), rc, errorText(db, rc));
    }
    if (*check != "ok") {
        return corrupt(std::move(opened), "it failed its integrity check: " + oneLine(*check));
    }
    const std::optional<std::string> version = queryText(db, "PRAGMA user_version", rc);
    if (!version) {
        return failed(std::move(opened), rc, errorText(db, rc));
    }
    opened.version = std::atoi(version->c_str());
    if (opened.version > formatVersion) {
        return corrupt(std::move(opened), "it was written by a newer version of the game");
    }
    if (opened.version == 0) {
        const std::optional<std::string> objects =
            queryText(db, "SELECT count(*) FROM sqlite_schema", rc);
        if (!objects) {
            return failed(std::move(opened), rc, errorText(db, rc));
        }
        if (*objects != "0") {
            return corrupt(std::move(opened), "it is not a save of this game");
        }
    } else {
        for (const char* sql : {"SELECT key, type, value FROM plain LIMIT 0",
                                "SELECT id, box FROM protected LIMIT 0"}) {
            prepare(db, sql, rc);
            if (rc != SQLITE_OK) {
                // Tables of another shape: some other program's database, not a save of ours.
                if ((rc & 0xff) == SQLITE_ERROR) {
                    return corrupt(std::move(opened),
                                   "it is not a save of this game: " + errorText(db, rc));
                }
                return failed(std::move(opened), rc, errorText(db, rc));
            }
        }
        const std::optional<std::string> any =
            queryText(db, "SELECT EXISTS (SELECT 1 FROM protected)", rc);
        if (!any) {
            return failed(std::move(opened), rc, errorText(db, rc));
        }
        opened.hasProtectedRows = *any == "1";
    }
    opened.readable = true;
    if (sqlite3_db_readonly(db, "main") == 1) {
        opened.health = Health::Unavailable;
        opened.problem = "the file is read-only";
    }
    return opened;
}

// Makes a checked save ready for the game's writes: WAL mode, the tables of a new save,
// and the commit path.
Opened prepareForWriting(Opened opened) {
    sqlite3* db = opened.db.get();
    int rc = SQLITE_OK;
    // Small pages: a frame's commit appends one page to the WAL, so the page size is what
    // a commit writes. It only takes for a new file, before WAL mode writes the header.
    if ((rc = execute(db, "PRAGMA page_size = 1024")) != SQLITE_DONE) {
        return failed(std::move(opened), rc, errorText(db, rc));
    }
    const std::optional<std::string> mode = queryText(db, "PRAGMA journal_mode = WAL", rc);
    if (!mode) {
        return failed(std::move(opened), rc, errorText(db, rc));
    }
    if (*mode != "wal") {
        opened.health = Health::Unavailable;
        opened.problem = "it cannot be switched to write-ahead logging";
        return opened;
    }
    // A checkpoint costs two fsyncs however much it copies (the save is a few pages), so
    // let the WAL grow to 4 MB of frames (a minute of play at 60 commits a second) first;
    // the game checkpoints on its own as well (see SaveStore::checkpoint).
    for (const char* sql : {"PRAGMA synchronous = NORMAL", "PRAGMA wal_autocheckpoint = 4000"}) {
        if ((rc = execute(db, sql)) != SQLITE_DONE) {
            return failed(std::move(opened), rc, errorText(db, rc));
        }
    }
    if (opened.version == 0) {
        // A new save (or an empty file). One transaction, so a kill leaves no half schema.
        for (const char* sql :
             {"BEGIN IMMEDIATE",
              "CREATE TABLE plain(key TEXT PRIMARY KEY, type INTEGER, value BLOB) WITHOUT ROWID",
              "CREATE TABLE protected(id BLOB PRIMARY KEY, box BLOB) WITHOUT ROWID",
              "PRAGMA user_version = 2", "COMMIT"}) {
            if ((rc = execute(db, sql)) != SQLITE_DONE) {
                const std::string problem = errorText(db, rc);
                execute(db, "ROLLBACK");
                return failed(std::move(opened), rc, problem);
            }
        }
        opened.version = formatVersion;
    }

    // The game's lock file already keeps a second game out, so SQLite's own locks would only
    // cost every commit its fcntl calls. The lock is taken at the next transaction and held
    // until the store closes, which folds the log in and removes the -wal and -shm: another
    // SQLite program opens the save as soon as the game has stopped, and a killed game's log
    // is recovered by whichever program opens the save next. Set once the log has been opened
    // (by the check, or by the new save's tables), the log's index stays in the -shm file,
    // shared with whoever opens the save next, rather than in this process's memory.
    if ((rc = execute(db, "PRAGMA locking_mode = EXCLUSIVE")) != SQLITE_DONE) {
        return failed(std::move(opened), rc, errorText(db, rc));
    }

    CommitStatements& s = opened.statements;
    struct Wanted {
        Statement* statement;
        const char* sql;
    };
    for (const Wanted& wanted : {
             Wanted{&s.begin, "BEGIN IMMEDIATE"},
             Wanted{&s.commit, "COMMIT"},
             Wanted{&s.rollback, "ROLLBACK"},
             // An upsert rather than INSERT OR REPLACE: a box of the same size as the one it
             // replaces is written over in place, where a delete and an insert would also free
             // and take back the seals row's overflow page and so rewrite the file's first page.
             Wanted{&s.writePlain,
                    "INSERT INTO plain(key, type, value) VALUES (?1, ?2, ?3) "
                    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, "
                    "value = excluded.value"},
             Wanted{&s.writeProtected,
                    "INSERT INTO protected(id, box) VALUES (?1, ?2) "
                    "ON CONFLICT(id) DO UPDATE SET box = excluded.box"},
             Wanted{&s.writeProtectedAndSeals,
                    "INSERT INTO protected(id, box) VALUES (?1, ?2), (?3, ?4) "
                    "ON CONFLICT(id) DO UPDATE SET box = excluded.box"},
             Wanted{&s.removeProtected, "DELETE FROM protected WHERE id = ?1"},
         }) {
        *wanted.statement = prepare(db, wanted.sql, rc, true);
        if (rc != SQLITE_OK) {
            return failed(std::move(opened), rc, errorText(db, rc));
        }
    }
    return opened;
}

// Opens the save only to read it, for when it cannot be written: a read-only directory
// cannot hold the -shm file that WAL mode wants, and then only an immutable open reads it.
// That open ignores a -wal file, so it is not tried when one with frames in it is there
// (an empty one, as the failed open of a full disk leaves, holds nothing to miss).
Database openForReading(const fs::path& path) {
    for (const bool immutable : {false, true}) {
        std::error_code noLog;
        const fs::path log = withSuffix(path, "-wal");
        if (immutable && isPresent(log) && (fs::file_size(log, noLog) > 0 || noLog)) {
            break;
        }
        const std::string name = immutable ? fileUri(path) + "?immutable=1" : path.string();
        const int flags =
            SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | (immutable ? SQLITE_OPEN_URI : 0);
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
        Database db(raw);
        if (rc == SQLITE_OK) {
            sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            const std::optional<std::string> check = queryText(raw, "PRAGMA quick_check", rc);
            if (check && *check == "ok") {
                return db;
            }
        }
    }
    return Database{};
}

// Whether a rebuilt database image is a save this game can use, checked on a copy so the
// image never becomes the save unless it is one.
bool isUsableImage(const fs::path& path) {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    Database db(raw);
    if (opened != SQLITE_OK) {
        return false;
    }
    int rc = SQLITE_OK;
    const auto check = queryText(raw, "PRAGMA quick_check", rc);
    const auto version = queryText(raw, "PRAGMA user_version", rc);
    return check && *check == "ok" && version && std::atoi(version->c_str()) >= 1;
}

}  // namespace raft::device::save_check
