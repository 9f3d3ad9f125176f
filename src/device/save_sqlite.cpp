/*
 * Wraps SQLite calls so that statements are finalized by their owners and results come back as
 * plain codes or text. Success is SQLITE_DONE from run and execute, but SQLITE_OK from prepare and
 * queryText.
 */
#include "device/save_sqlite.hpp"

#include <cctype>
#include <cstring>

#include <fmt/format.h>

#include "device/log_text.hpp"

namespace raft::device::save_sqlite {

bool isCorruption(int rc) {
    // Extended codes keep the primary code in the low byte: 267 (SQLITE_CORRUPT_VTAB) & 0xff is
    // 11, SQLITE_CORRUPT.
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

Statement prepare(sqlite3* db, const char* sql, int& rc, bool persistent) {
    sqlite3_stmt* raw = nullptr;
    rc = sqlite3_prepare_v3(db, sql, -1, persistent ? SQLITE_PREPARE_PERSISTENT : 0, &raw, nullptr);
    return Statement(raw);
}

int run(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    // Resetting keeps the bindings, so a reused statement must be bound afresh.
    sqlite3_reset(statement);
    return rc == SQLITE_ROW ? SQLITE_DONE : rc;
}

int execute(sqlite3* db, const char* sql) {
    int rc = SQLITE_OK;
    Statement statement = prepare(db, sql, rc);
    return rc == SQLITE_OK ? run(statement.get()) : rc;
}

std::optional<std::string> queryText(sqlite3* db, const char* sql, int& rc) {
    Statement statement = prepare(db, sql, rc);
    if (rc != SQLITE_OK) {
        return std::nullopt;
    }
    // No row leaves SQLITE_DONE in rc, which tells an empty result from an error.
    rc = sqlite3_step(statement.get());
    if (rc != SQLITE_ROW) {
        return std::nullopt;
    }
    const unsigned char* text = sqlite3_column_text(statement.get(), 0);
    std::string result = text == nullptr ? std::string() : reinterpret_cast<const char*>(text);
    rc = SQLITE_OK;
    return result;
}

std::string errorText(sqlite3* db, int rc) {
    // The connection describes only its latest failure, so its message is used only when the codes
    // match.
    if (db != nullptr && sqlite3_errcode(db) == rc) {
        return oneLine(sqlite3_errmsg(db));
    }
    return sqlite3_errstr(rc);
}

std::string oneLine(std::string_view text) {
    constexpr std::size_t longest = 200;
    // Cutting before escaping never splits an escape sequence.
    const std::string line = printable(text.substr(0, longest));
    return text.size() > longest ? line + "..." : line;
}

std::string fileUri(const std::filesystem::path& path) {
    std::string uri = "file:";
    for (const char c : path.string()) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || std::strchr("/-._~", c) != nullptr) {
            uri += c;
        } else {
            // A space becomes %20 and a question mark %3F, which would otherwise start the query
            // part.
            uri += fmt::format("%{:02X}", byte);
        }
    }
    return uri;
}

}  // namespace raft::device::save_sqlite
