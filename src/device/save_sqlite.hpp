#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

// Small owners and helpers over SQLite's C interface for the save.
namespace raft::device::save_sqlite {

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// A damaged file, as opposed to one that is busy, locked or on a full disk.
bool isCorruption(int rc);

Statement prepare(sqlite3* db, const char* sql, int& rc, bool persistent = false);
// Steps a statement that returns no rows and resets it for the next use.
int run(sqlite3_stmt* statement);
int execute(sqlite3* db, const char* sql);
// The first column of the first row of a one-row query such as a pragma.
std::optional<std::string> queryText(sqlite3* db, const char* sql, int& rc);
// SQLite's message for rc, made safe to log: it quotes the file, which is outside text.
std::string errorText(sqlite3* db, int rc);
// Outside text for the log on one short line: escaped, and cut after 200 characters.
std::string oneLine(std::string_view text);
// The file as a "file:" URI, for the query parameters only a URI can carry.
std::string fileUri(const std::filesystem::path& path);

}  // namespace raft::device::save_sqlite
