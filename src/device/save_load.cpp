#include <algorithm>
#include <map>
#include <span>
#include <system_error>

#include "device/log_text.hpp"
#include "device/save_store_impl.hpp"

// Reading a checked save into memory: its rows, what failed or went missing, and the tidying
// that leaves the next start clean. The layout is described at the head of save_store.cpp.
namespace raft::device {

namespace fs = std::filesystem;
using namespace save_sqlite;
using namespace save_check;
using save_files::isPresent;
using save_files::KeyFile;
using save_files::KeyState;
using save_format::Bytes;

// A save that cannot be written for now is still shown to the player, read as it is.
void SaveStore::showUnwritableSave(Opened& opened, const KeyFile& key) {
    Impl& s = *impl_;
    Database reader = opened.readable ? std::move(opened.db) : Database{};
    if (!reader && isPresent(s.databasePath)) {
        opened.db.reset();
        reader = openForReading(s.databasePath);
    }
    if (reader) {
        if (key.state == KeyState::Ok) {
            s.keys.emplace(key.bytes);
        }
        loadRows(reader.get());
        if (s.protectedRowsFailed > 0) {
            // Nothing can be copied or removed on a disk that takes no writes.
            save_recovery::warnLostValues(s.protectedRowsFailed, 0, "");
        }
    } else if (std::error_code notFile; fs::is_regular_file(s.databasePath, notFile)) {
        // A save file that is there but cannot be read even so (a full or failing disk) is
        // not a damaged one: playing a new game over it would lose it, and moving it aside
        // would hide it. The game does not start; the save stays.
        throw SaveRefused("the save " + printable(s.databasePath.string()) +
                          " cannot be read now (" + opened.problem +
                          "); the game does not start, so that nothing of it is lost. "
                          "Free some space on the disk and start the game again");
    } else {
        // Something that is no file at all stands there: it goes aside before the new game's
        // first write.
        s.unreadSave = isPresent(s.databasePath);
    }
}

// Reads the checked save into memory, keeps a copy of it when values were lost, and tidies
// it. A key that opens none of its protected values is not this save's: both go aside and
// the caller starts over.
SaveStore::Connection SaveStore::loadSaved(KeyFile& key, int version) {
    Impl& s = *impl_;
    loadRows(s.db.get());
    if (s.protectedRowsFailed > 0 && !s.keyOpenedARow) {
        plain_.clear();
        protected_.clear();
        s.statements = CommitStatements{};
        s.db.reset();  // still closes without a checkpoint: the files go aside as found
        key.state = KeyState::Bad;
        if (!s.moveAside("none of its protected values opens with the key file " +
                             printable(s.keyPath.string()),
                         key)) {
            return Connection::Unavailable;
        }
        return Connection::Retry;
    }
    std::vector<std::string> missing;
    const bool listed = s.listedNames.has_value();
    if (listed) {
        for (const std::string& name : *s.listedNames) {
            const bool present =
                name == save_format::sealsRowKey ? s.sealed : protected_.values_.contains(name);
            if (!present) {
                missing.push_back(name);
            }
        }
    }
    // A save of this version with protected rows and no list of them lost the list.
    const bool listLost =
        !listed && version >= formatVersion && s.protectedRowsOpened + s.protectedRowsFailed > 0;
    if (s.protectedRowsFailed > 0 || !missing.empty() || listLost) {
        if (!save_recovery::reportLostValues(s.databasePath, s.protectedRowsFailed, missing.size(),
                                             listLost)) {
            // Without the copy the bad rows are the only trace; they stay for next time.
            s.failedRowIds.clear();
        }
    }
    if (!repairAfterLoad(missing, version)) {
        return Connection::Unavailable;
    }
    return Connection::Ready;
}

// Brings the save's list of names up to what it holds, drops the rows that failed (their
// copy is kept) and moves a version 1 save on to this version, in one transaction.
bool SaveStore::repairAfterLoad(const std::vector<std::string>& missing, int version) {
    Impl& s = *impl_;
    sqlite3* db = s.db.get();
    const std::set<std::string, std::less<>> held = [&] {
        std::set<std::string, std::less<>> out;
        for (const auto& entry : protected_.values_) {
            out.insert(entry.first);
        }
        // Rows dropped now leave a save with seals all the same.
        if (!out.empty() || s.sealed || !s.failedRowIds.empty()) {
            out.emplace(save_format::sealsRowKey);
        }
        return out;
    }();
    const bool namesChanged =
        s.listedNames
            ? !missing.empty() || std::set<std::string, std::less<>>(s.listedNames->begin(),
                                                                     s.listedNames->end()) != held
            : !held.empty();
    s.names = held;
    for (const Bytes& id : s.failedRowIds) {
        if (id.size() >= save_format::sealTagBytes) {
            s.seals.erase(Impl::tagOf(id.data()));
        }
    }
    if (!namesChanged && s.failedRowIds.empty() && version == formatVersion && !s.sealsStale &&
        !s.unmarkedBoxes) {
        return true;
    }
    // A failed tidy leaves the rows on disk as they were, so the seals it would have changed
    // must stay as they were too, or the next commit would seal boxes the save never held.
    const save_format::SealList sealsBefore = s.seals;
    CommitStatements& st = s.statements;
    int rc = run(st.begin.get());
    for (const Bytes& id : s.failedRowIds) {
        if (rc != SQLITE_DONE) {
            break;
        }
        sqlite3_bind_blob(st.removeProtected.get(), 1, id.data(), static_cast<int>(id.size()),
                          SQLITE_STATIC);
        rc = run(st.removeProtected.get());
    }
    for (const std::string& name : s.unmarkedRows) {
        if (rc != SQLITE_DONE) {
            break;
        }
        rc = s.writeProtected(st.writeProtected.get(), name, protected_.values_.find(name)->second);
    }
    if (rc == SQLITE_DONE) {
        rc = s.writeNames(st.writeProtected.get());
    }
    if (rc == SQLITE_DONE) {
        rc = s.writeSeals(st.writeProtected.get());
    }
    if (rc == SQLITE_DONE && version != formatVersion) {
        rc = execute(db, "PRAGMA user_version = 2");
    }
    if (rc == SQLITE_DONE) {
        rc = run(st.commit.get());
    }
    if (rc != SQLITE_DONE) {
        const std::string problem = errorText(db, rc);
        if (sqlite3_get_autocommit(db) == 0) {
            run(st.rollback.get());
        }
        // The save still reads as it did; the repair is tried again at the next start.
        spdlog::warn("could not tidy the save after loading it: {}", problem);
        s.seals = sealsBefore;
        s.sealsStale = true;
    }
    s.failedRowIds.clear();
    s.unmarkedRows.clear();
    return true;
}

void SaveStore::loadRows(sqlite3* db) {
    Impl& s = *impl_;
    s.protectedRowsOpened = 0;
    s.protectedRowsFailed = 0;
    s.keyOpenedARow = false;
    s.unmarkedBoxes = false;
    s.unmarkedRows.clear();
    s.failedRowIds.clear();
    s.listedNames.reset();
    s.seals.clear();
    s.sealed = false;
    s.sealsStale = false;
    {
        int rc = SQLITE_OK;
        const auto version = queryText(db, "PRAGMA user_version", rc);
        if (!version || *version == "0") {
            return;  // a new save: no tables yet, nothing saved
        }
    }
    const auto blobOf = [](sqlite3_stmt* row, int column) {
        return std::span(static_cast<const unsigned char*>(sqlite3_column_blob(row, column)),
                         static_cast<std::size_t>(sqlite3_column_bytes(row, column)));
    };
    const auto forEachRow = [db](const char* sql, const char* what, const auto& use) {
        int rc = SQLITE_OK;
        Statement rows = prepare(db, sql, rc);
        while (rc == SQLITE_OK && (rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
            use(rows.get());
            rc = SQLITE_OK;
        }
        if (rc != SQLITE_DONE) {
            // What was read so far stays; the rest of the game goes on without it.
            spdlog::warn("could not read every {} saved value: {}", what, errorText(db, rc));
        }
    };

    forEachRow("SELECT key, type, value FROM plain", "plain", [&](sqlite3_stmt* row) {
        const unsigned char* name = sqlite3_column_text(row, 0);
        std::string key = name == nullptr ? std::string()
                                          : std::string(reinterpret_cast<const char*>(name),
                                                        sqlite3_column_bytes(row, 0));
        std::optional<Value> value =
            save_format::decodeValue(sqlite3_column_int64(row, 1), blobOf(row, 2));
        if (value) {
            plain_.values_.insert_or_assign(std::move(key), std::move(*value));
        } else {
            spdlog::warn("the saved value '{}' is unreadable and is ignored", printable(key));
        }
    });
    if (!s.keys) {
        return;
    }
    // Every row that opened, with the tags the seals row must hold for it.
    struct Opened {
        Bytes id;
        save_format::SealTag idTag;
        save_format::SealTag nonceTag;
        std::string name;
        bool marked;
    };
    std::vector<Opened> opened;
    bool sealsMarked = false;
    std::optional<std::vector<std::pair<save_format::SealTag, save_format::SealTag>>> listedSeals;
    forEachRow("SELECT id, box FROM protected", "protected", [&](sqlite3_stmt* row) {
        const auto id = blobOf(row, 0);
        const auto box = blobOf(row, 1);
        auto entry = s.keys->open(id, box, s.scratch);
        if (!entry) {
            ++s.protectedRowsFailed;
            s.failedRowIds.emplace_back(id.begin(), id.end());
            return;
        }
        ++s.protectedRowsOpened;
        s.keyOpenedARow = true;
        // A row that opened has at least its nonce and a full id.
        const bool marked = s.keys->isMarked(box.data());
        if (entry->first == save_format::sealsRowKey) {
            const std::string* text = std::get_if<std::string>(&entry->second);
            listedSeals = text != nullptr ? save_format::decodeSeals(*text) : std::nullopt;
            sealsMarked = marked;
            return;
        }
        opened.push_back({Bytes(id.begin(), id.end()), Impl::tagOf(id.data()),
                          Impl::tagOf(box.data()), entry->first, marked});
        if (entry->first == save_format::namesRowKey) {
            const std::string* text = std::get_if<std::string>(&entry->second);
            s.listedNames = text != nullptr ? save_format::decodeNames(*text) : std::nullopt;
            return;
        }
        protected_.values_.insert_or_assign(std::move(entry->first), std::move(entry->second));
    });
    s.sealed = listedSeals.has_value();
    const std::map<save_format::SealTag, save_format::SealTag> listed =
        listedSeals ? std::map<save_format::SealTag, save_format::SealTag>(listedSeals->begin(),
                                                                           listedSeals->end())
                    : std::map<save_format::SealTag, save_format::SealTag>{};
    // A save that once had seals has lost them when the seals row is gone or does not open
    // (or holds no list) while a box bears the nonce mark, or while the list of names names
    // the seals: then no box can be told from one put back from an older copy.
    const bool marked = sealsMarked || std::any_of(opened.begin(), opened.end(),
                                                   [](const Opened& row) { return row.marked; });
    const bool namesSeals =
        s.listedNames && std::find(s.listedNames->begin(), s.listedNames->end(),
                                   save_format::sealsRowKey) != s.listedNames->end();
    const bool sealsLost = !s.sealed && (marked || namesSeals);
    s.unmarkedBoxes = s.sealed && !sealsMarked;
    for (const Opened& row : opened) {
        const auto it = listed.find(row.idTag);
        if (!sealsLost && (!s.sealed || (it != listed.end() && it->second == row.nonceTag))) {
            s.seals.set(row.idTag, row.nonceTag);
            if (!row.marked) {
                s.unmarkedBoxes = true;
                if (row.name != save_format::namesRowKey) {
                    s.unmarkedRows.push_back(row.name);
                }
            }
            continue;
        }
        // A box of this install that is not the one this save holds now, or can no longer be
        // told from one: put back from an older copy of the save. It reads as never written,
        // like an edited one.
        --s.protectedRowsOpened;
        ++s.protectedRowsFailed;
        s.failedRowIds.push_back(row.id);
        if (row.name == save_format::namesRowKey) {
            s.listedNames.reset();
        } else {
            protected_.erase(row.name);
        }
    }
    // A save from before the seals row gets one, of its rows as they are.
    s.sealsStale = !s.sealed && !opened.empty();
}

}  // namespace raft::device
