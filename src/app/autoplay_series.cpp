/*
 * Stores an autoplay run's samples as rows of one SQLite table and checks whether a folder's
 * stored series can be reported on. The writer works on a ".part" file beside the final one:
 * open() prepares it and starts a transaction, write() adds a row per sample, close() commits, and
 * publish() renames it over the final name. The first failed write or close is kept in error_,
 * which stops later writes and makes publish() refuse. abandon() is the way out that drops the
 * temporary file instead.
 */
#include "app/autoplay_series.hpp"

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "device/log_text.hpp"

namespace raft::app {

// Defined here so that the header needs no SQLite types. insert stays null until open() has fully
// succeeded, and write() relies on that.
struct SeriesWriter::Handles {
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
};

namespace {

// The INSERT names no columns, so this order must match the order of the binds in write(); a
// column added here needs a bind at the same place and a higher columnCount.
constexpr const char* columns =
    "kind TEXT, game_seconds REAL, day INTEGER, visit INTEGER, wood REAL, plastic REAL, "
    "metal REAL, raft_level INTEGER, net_level INTEGER, weapon_level INTEGER, catch_bonus REAL, "
    "catch_penalty REAL, raft_price_wood REAL, raft_price_plastic REAL, raft_price_metal REAL, "
    "net_price_wood REAL, net_price_plastic REAL, net_price_metal REAL, income_catches REAL, "
    "income_chests REAL, income_kills REAL, income_offline REAL, spent REAL, offline_tripled "
    "INTEGER, "
    "attacks_met INTEGER, attacks_won INTEGER, islands_visited INTEGER, repairs INTEGER, "
    "upgrades INTEGER";
constexpr int columnCount = 29;

}  // namespace

std::optional<std::string> seriesProblem(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / "series.sqlite";
    const std::string name = device::printable(file.string());
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return fmt::format("'{}' holds no series.sqlite", device::printable(folder.string()));
    }
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const auto closing = [](sqlite3* handle) { sqlite3_close(handle); };
    // SQLite usually hands back a handle even when opening fails, and it must still be closed, so
    // ownership is taken before the result is checked. The error text is formatted before the
    // handle goes.
    const std::unique_ptr<sqlite3, decltype(closing)> owner(db, closing);
    if (opened != SQLITE_OK) {
        return fmt::format("'{}' is not a series ({})", name, sqlite3_errmsg(db));
    }
    // Each table the report would draw: the columns it keys on, and at least one row.
    std::vector<std::string> tables;
    const auto each = [](void* into, int, char** values, char**) {
        static_cast<std::vector<std::string>*>(into)->emplace_back(values[0] ? values[0] : "");
        return 0;
    };
    char* message = nullptr;
    // Opening does not read the file's content, so a file that is no database is normally found
    // out here, at the first query.
    if (sqlite3_exec(db, "SELECT name FROM sqlite_master WHERE type = 'table'", each, &tables,
                     &message) != SQLITE_OK) {
        std::string reason = message != nullptr ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        return fmt::format("'{}' is not a series ({})", name, reason);
    }
    for (const std::string& table : tables) {
        // %Q writes the name as a quoted string and %w escapes it inside a quoted identifier, so
        // odd table names cannot break the query. It yields 1 only if both key columns exist and
        // there is a row: a table with 'kind' but no 'raft_level' counts 1, not 2, and is passed
        // over.
        char* query = sqlite3_mprintf(
            "SELECT (SELECT count(*) FROM pragma_table_info(%Q) WHERE name IN ('kind', "
            "'raft_level')) = 2 AND EXISTS (SELECT 1 FROM \"%w\")",
            table.c_str(), table.c_str());
        sqlite3_stmt* statement = nullptr;
        const bool usable = query != nullptr &&
                            sqlite3_prepare_v2(db, query, -1, &statement, nullptr) == SQLITE_OK &&
                            sqlite3_step(statement) == SQLITE_ROW &&
                            sqlite3_column_int(statement, 0) == 1;
        sqlite3_finalize(statement);
        sqlite3_free(query);
        if (usable) {
            return std::nullopt;
        }
    }
    return fmt::format("'{}' is not a series (no policy table with rows)", name);
}

std::optional<std::string> SeriesWriter::open(const std::filesystem::path& dir,
                                              std::string_view table) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        return error.message();
    }
    final_ = dir / "series.sqlite";
    temporary_ = dir / "series.sqlite.part";
    // A leftover from an interrupted run has to go first, as copy_file refuses to overwrite an
    // existing file.
    std::filesystem::remove(temporary_, error);
    // Other policies' tables in a finished file stay; this run's table is written afresh.
    if (std::filesystem::exists(final_, error)) {
        std::filesystem::copy_file(final_, temporary_, error);
        if (error) {
            return error.message();
        }
    }
    // Stored before the database is opened, so that abandon() or the destructor can release
    // whatever a failed open leaves behind.
    handles_ = new Handles;
    if (sqlite3_open(temporary_.c_str(), &handles_->db) != SQLITE_OK) {
        return std::string(sqlite3_errmsg(handles_->db));
    }
    const std::string name(table);
    // The journal mode comes before BEGIN because it cannot be changed inside a transaction. BEGIN
    // holds all the rows in one transaction until close(), sparing a commit per row.
    const std::string setup = fmt::format(
        "PRAGMA journal_mode=OFF; DROP TABLE IF EXISTS \"{0}\"; CREATE TABLE \"{0}\" ({1}); "
        "BEGIN;",
        name, columns);
    char* message = nullptr;
    if (sqlite3_exec(handles_->db, setup.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string reason = message != nullptr ? message : "cannot create the table";
        sqlite3_free(message);
        return reason;
    }
    // One mark to start with and 28 added by the loop make the 29 that the table's columns
    // require.
    std::string marks = "?";
    for (int i = 1; i < columnCount; ++i) {
        marks += ",?";
    }
    const std::string insert = fmt::format("INSERT INTO \"{}\" VALUES ({})", name, marks);
    if (sqlite3_prepare_v2(handles_->db, insert.c_str(), -1, &handles_->insert, nullptr) !=
        SQLITE_OK) {
        return std::string(sqlite3_errmsg(handles_->db));
    }
    return std::nullopt;
}

// Does nothing before a successful open() or after an error; the caller learns of a failed row
// from close().
void SeriesWriter::write(const Sample& s) {
    if (handles_ == nullptr || handles_->insert == nullptr || !error_.empty()) {
        return;
    }
    sqlite3_stmt* st = handles_->insert;
    // SQLite numbers parameters from 1, hence the increment before each bind.
    int i = 0;
    auto real = [&](double value) { sqlite3_bind_double(st, ++i, value); };
    auto whole = [&](std::int64_t value) { sqlite3_bind_int64(st, ++i, value); };
    sqlite3_bind_text(st, ++i, s.kind == Sample::Kind::Minute ? "minute" : "visit", -1,
                      SQLITE_STATIC);
    real(s.gameSeconds);
    whole(s.day);
    whole(s.visit);
    real(s.wood);
    real(s.plastic);
    real(s.metal);
    whole(s.raftLevel);
    whole(s.netLevel);
    whole(s.weaponLevel);
    real(s.catchBonus);
    real(s.catchPenalty);
    // Twelve values are bound by now, so the raft prices fill parameters 13 to 15 and the net
    // prices 16 to 18, each in the order wood, plastic, metal.
    for (double price : s.raftPrice) {
        real(price);
    }
    for (double price : s.netPrice) {
        real(price);
    }
    real(s.fromCatches);
    real(s.fromChests);
    real(s.fromKills);
    real(s.fromOffline);
    real(s.spent);
    whole(s.offlineTripled);
    whole(s.attacksMet);
    whole(s.attacksWon);
    whole(s.islandsVisited);
    whole(s.repairs);
    whole(s.upgrades);
    if (sqlite3_step(st) != SQLITE_DONE) {
        error_ = sqlite3_errmsg(handles_->db);
    }
    // Readies the statement for the next row. Old bindings survive a reset, but each call binds
    // them all anew.
    sqlite3_reset(st);
}

std::optional<std::string> SeriesWriter::finish() {
    if (auto error = close()) {
        return error;
    }
    return publish();
}

std::optional<std::string> SeriesWriter::close() {
    if (handles_ == nullptr) {
        return "the series was never opened";
    }
    // The statement must go before the connection, since sqlite3_close refuses while one is
    // outstanding.
    sqlite3_finalize(handles_->insert);
    handles_->insert = nullptr;
    if (error_.empty()) {
        char* message = nullptr;
        if (sqlite3_exec(handles_->db, "COMMIT;", nullptr, nullptr, &message) != SQLITE_OK) {
            error_ = message != nullptr ? message : "cannot commit";
            sqlite3_free(message);
        }
    }
    if (sqlite3_close(handles_->db) != SQLITE_OK && error_.empty()) {
        error_ = "cannot close the file";
    }
    delete handles_;
    handles_ = nullptr;
    // error_ is not cleared, so a later publish() refuses too.
    if (!error_.empty()) {
        return error_;
    }
    return std::nullopt;
}

std::optional<std::string> SeriesWriter::publish() {
    if (handles_ != nullptr || !error_.empty() || temporary_.empty()) {
        return error_.empty() ? "the series is not closed" : error_;
    }
    std::error_code error;
    // Both names are in the same folder, so the rename stays on one file system and replaces an
    // earlier series in one step.
    std::filesystem::rename(temporary_, final_, error);
    if (error) {
        return error.message();
    }
    return std::nullopt;
}

void SeriesWriter::abandon() {
    if (handles_ != nullptr) {
        sqlite3_finalize(handles_->insert);
        sqlite3_close(handles_->db);
        delete handles_;
        handles_ = nullptr;
    }
    // A file that is already gone, or was never made, is no error here.
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
}

// Releases the handles without committing or publishing. The temporary file may stay behind; the
// next open() on that folder removes it.
SeriesWriter::~SeriesWriter() {
    if (handles_ != nullptr) {
        sqlite3_finalize(handles_->insert);
        sqlite3_close(handles_->db);
        delete handles_;
    }
}

}  // namespace raft::app
