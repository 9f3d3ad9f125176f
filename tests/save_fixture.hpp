#pragma once

// What the save tests share: a log capture, raw file access, a second connection to the
// save the way a player's SQLite browser would open it, and a scratch save directory.

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "log_capture.hpp"

namespace raft::device::save_test {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A second connection to the save, the way a player with a SQLite browser would see it.
class RawDb {
  public:
    explicit RawDb(const fs::path& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK); }
    // A look at the save while a game has it open. The game holds SQLite's locks for as long
    // as it runs, so this reader takes none (the unix-none file layer) and opens the file
    // read-only: it sees what the game has committed and can change nothing.
    struct WhileRunning {};
    static constexpr WhileRunning whileRunning{};
    RawDb(const fs::path& path, WhileRunning) {
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, "unix-none"),
                  SQLITE_OK);
        // Without shared memory, SQLite reads a log only in exclusive mode, from its own copy
        // of the log's index.
        exec("PRAGMA locking_mode = EXCLUSIVE");
    }
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    sqlite3* get() { return db_; }

    void exec(const char* sql) {
        ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_);
    }
    int count(const char* sql) {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql, -1, &st, nullptr), SQLITE_OK);
        const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        return n;
    }
    // Every row of a two-column blob query, as byte strings.
    std::vector<std::pair<std::string, std::string>> rows(const char* sql) {
        std::vector<std::pair<std::string, std::string>> out;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql, -1, &st, nullptr), SQLITE_OK);
        while (sqlite3_step(st) == SQLITE_ROW) {
            out.emplace_back(blob(st, 0), blob(st, 1));
        }
        sqlite3_finalize(st);
        return out;
    }
    void setBox(const std::string& id, const std::string& box) {
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db_, "UPDATE protected SET box = ?2 WHERE id = ?1", -1, &st,
                                     nullptr),
                  SQLITE_OK);
        sqlite3_bind_blob(st, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(st, 2, box.data(), static_cast<int>(box.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        EXPECT_EQ(sqlite3_changes(db_), 1);
        sqlite3_finalize(st);
    }

  private:
    static std::string blob(sqlite3_stmt* st, int column) {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(st, column));
        return data == nullptr
                   ? std::string()
                   : std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(st, column)));
    }
    sqlite3* db_ = nullptr;
};

// Every write to a file fails as on a full disk, for root too, until this goes.
class DiskFull {
  public:
    DiskFull() {
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &limit_), 0);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit full{0, limit_.rlim_max};
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    }
    ~DiskFull() {
        ::setrlimit(RLIMIT_FSIZE, &limit_);
        std::signal(SIGXFSZ, previous_);
    }
    DiskFull(const DiskFull&) = delete;
    DiskFull& operator=(const DiskFull&) = delete;

  private:
    rlimit limit_{};
    void (*previous_)(int) = nullptr;
};

// A steady clock for SaveStore::useSteadyClock that moves only when the test steps it,
// from where the real one stood when this was made.
class SteppedClock {
  public:
    SteppedClock() { now_ = std::chrono::steady_clock::now(); }
    void step(std::chrono::steady_clock::duration by) { now_ += by; }
    static std::chrono::steady_clock::time_point now() { return now_; }

  private:
    static inline std::chrono::steady_clock::time_point now_{};
};

class SaveStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "raft-save-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        }
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }

    fs::path db() const { return dir_ / "save.db"; }
    fs::path key() const { return dir_ / "save.key"; }
    // Files in the save directory whose name starts with `prefix`.
    std::vector<fs::path> filesStartingWith(std::string_view prefix) const {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            if (entry.path().filename().string().starts_with(prefix)) {
                out.push_back(entry.path());
            }
        }
        return out;
    }

    fs::path dir_;
    LogCapture log_;
};

}  // namespace raft::device::save_test
