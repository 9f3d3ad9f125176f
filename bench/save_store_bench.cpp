// What the save costs the frame loop: reads of protected values against a bare map, the
// per-frame write and commit the voyage does, and the batched commit against a store that
// writes every value through on its own.

#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <stdlib.h>
#include "temp_dir.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>

#include <spdlog/spdlog.h>

#include "device/save_store.hpp"

namespace {

namespace fs = std::filesystem;
using raft::device::SaveStore;

// The keys the game keeps, so the maps are as full as in play.
constexpr const char* gameKeys[] = {
    "hasSaveGame",
    "gameVersion",
    "wood",
    "plastic",
    "metal",
    "offlineEarningPerMin",
    "boatLevel",
    "catchLevel",
    "weaponLevel",
    "raftItemsHealth",
    "lastPlayedTimeStamp",
    "attackSharkSpawnDT",
    "shop_2x_Income_RV_End_DateTime",
    "sharkLevel",
    "sharkCurrentLife",
    "sharkAttackCount",
    "islandArrivalCount",
    "islandLevel",
    "islandProgress",
    "raftSpeed",
    "tutorialShown",
    "latestTutorialFinishedID",
    "soundOn",
    "vibrateOn",
    "isPlayingAd",
    "isJustFinishedAd",
    "hasRequestedReview",
    "reviewRequested",
};

std::unique_ptr<SaveStore> openFilledStore(const TempDir& dir) {
    spdlog::set_level(spdlog::level::warn);
    auto store = SaveStore::open(dir.path());
    for (const char* key : gameKeys) {
        store->protectedValues().setFloat(key, 0.5f);
    }
    store->commit();
    return store;
}

void BM_ReadFloat_UnorderedMap(benchmark::State& state) {
    std::unordered_map<std::string, float> values;
    for (const char* key : gameKeys) {
        values.emplace(key, 0.5f);
    }
    const std::string key = "islandProgress";
    for (auto _ : state) {
        benchmark::DoNotOptimize(values.find(key)->second);
    }
}
BENCHMARK(BM_ReadFloat_UnorderedMap);

// The key comes as the game's stored values pass it, a C string whose length is not known
// at compile time.
void BM_ReadFloat_ProtectedView(benchmark::State& state) {
    TempDir dir{"raft-save-bench"};
    auto store = openFilledStore(dir);
    const raft::device::StoreView& values = store->protectedValues();
    const char* key = "islandProgress";
    benchmark::DoNotOptimize(key);
    for (auto _ : state) {
        benchmark::DoNotOptimize(values.getFloat(key));
    }
}
BENCHMARK(BM_ReadFloat_ProtectedView);

// What the least SQLite commit costs on this disk: one row replaced by one autocommit
// statement in a WAL database laid out as the save is (1 KiB pages, WITHOUT ROWID,
// synchronous=NORMAL), with or without the exclusive locking mode. Microseconds a commit.
class BareCommits {
  public:
    BareCommits(const fs::path& file, bool exclusive) {
        const std::string setup =
            std::string(exclusive ? "PRAGMA locking_mode = EXCLUSIVE;" : "") +
            "PRAGMA page_size = 1024; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
            "CREATE TABLE kv(key TEXT PRIMARY KEY, value BLOB) WITHOUT ROWID;";
        ok_ = sqlite3_open(file.c_str(), &db_) == SQLITE_OK &&
              sqlite3_exec(db_, setup.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO kv(key, value) VALUES ('k', ?1)", -1,
                                 &write_, nullptr) == SQLITE_OK;
    }
    ~BareCommits() {
        sqlite3_finalize(write_);
        sqlite3_close(db_);
    }
    BareCommits(const BareCommits&) = delete;
    BareCommits& operator=(const BareCommits&) = delete;

    bool commit() {
        ++value_;
        sqlite3_bind_int64(write_, 1, value_);
        ok_ = ok_ && sqlite3_step(write_) == SQLITE_DONE;
        sqlite3_reset(write_);
        return ok_;
    }
    bool ok() const { return ok_; }

  private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* write_ = nullptr;
    std::int64_t value_ = 0;
    bool ok_ = false;
};

double bareCommitMicros(const TempDir& dir, bool exclusive) {
    const fs::path file = dir.path() / (exclusive ? "bare-exclusive.db" : "bare.db");
    BareCommits bare(file, exclusive);
    constexpr int warmUp = 200;
    constexpr int timed = 4000;
    for (int i = 0; i < warmUp; ++i) {
        bare.commit();
    }
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < timed; ++i) {
        bare.commit();
    }
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - start;
    return bare.ok() ? spent.count() / timed : 0.0;
}

// Times the loop itself and then the bare commits in the same process, and reports the
// loop's commit as a multiple of each: the disk's speed on the day cancels out.
class AgainstBare {
  public:
    explicit AgainstBare(const TempDir& dir) : dir_(dir) {}
    void start() { start_ = std::chrono::steady_clock::now(); }
    void report(benchmark::State& state) const {
        const std::chrono::duration<double, std::micro> spent =
            std::chrono::steady_clock::now() - start_;
        const double perCommit = spent.count() / static_cast<double>(state.iterations());
        const double bare = bareCommitMicros(dir_, false);
        const double exclusive = bareCommitMicros(dir_, true);
        state.counters["us"] = perCommit;
        state.counters["bare_us"] = bare;
        state.counters["bare_excl_us"] = exclusive;
        state.counters["x_bare"] = bare > 0.0 ? perCommit / bare : 0.0;
        state.counters["x_bare_excl"] = exclusive > 0.0 ? perCommit / exclusive : 0.0;
    }

  private:
    const TempDir& dir_;
    std::chrono::steady_clock::time_point start_;
};

void BM_Commit_BareWal(benchmark::State& state) {
    TempDir dir{"raft-save-bench"};
    BareCommits bare(dir.path() / "bare.db", state.range(0) == 1);
    for (auto _ : state) {
        if (!bare.commit()) {
            state.SkipWithError("commit failed");
            break;
        }
    }
    state.SetLabel(state.range(0) == 1 ? "exclusive locking" : "normal locking");
}
BENCHMARK(BM_Commit_BareWal)->Arg(0)->Arg(1)->UseRealTime();

// The commit of a frame that wrote one value: a plain one, or a protected one (with it the
// seals row).
template <bool isProtected>
void commitOneRow(benchmark::State& state) {
    TempDir dir{"raft-save-bench"};
    auto store = openFilledStore(dir);
    raft::device::StoreView& view = isProtected ? store->protectedValues() : store->plain();
    AgainstBare against(dir);
    int frame = 0;
    against.start();
    for (auto _ : state) {
        ++frame;
        view.setFloat("islandProgress", static_cast<float>(frame % 1000) / 1000.0f);
        if (!store->commit()) {
            state.SkipWithError("commit failed");
            break;
        }
    }
    against.report(state);
}
void BM_Commit_PlainRow(benchmark::State& state) {
    commitOneRow<false>(state);
}
BENCHMARK(BM_Commit_PlainRow)->UseRealTime();
void BM_Commit_ProtectedRow(benchmark::State& state) {
    commitOneRow<true>(state);
}
BENCHMARK(BM_Commit_ProtectedRow)->UseRealTime();

// The voyage moves islandProgress every frame and the frame ends with a commit.
void BM_Frame_ProtectedFloatWriteAndCommit(benchmark::State& state) {
    TempDir dir{"raft-save-bench"};
    auto store = openFilledStore(dir);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        store->protectedValues().setFloat("islandProgress",
                                          static_cast<float>(frame % 1000) / 1000.0f);
        if (!store->commit()) {
            state.SkipWithError("commit failed");
            break;
        }
    }
}
BENCHMARK(BM_Frame_ProtectedFloatWriteAndCommit)->UseRealTime();

void BM_TenValues_OneCommit(benchmark::State& state) {
    TempDir dir{"raft-save-bench"};
    auto store = openFilledStore(dir);
    double frame = 0.0;
    for (auto _ : state) {
        frame += 1.0;
        for (int i = 0; i < 10; ++i) {
            store->protectedValues().setDouble(gameKeys[i], frame + i);
        }
        if (!store->commit()) {
            state.SkipWithError("commit failed");
            break;
        }
    }
}
BENCHMARK(BM_TenValues_OneCommit)->UseRealTime();

// A store that writes every value through as it is set: its own file, SQLite's default
// rollback journal and synchronous setting, one autocommit statement per value.
void BM_TenValues_NaiveWriteThrough(benchmark::State& state) {
    TempDir dir{"raft-save-bench"};
    sqlite3* db = nullptr;
    sqlite3_stmt* write = nullptr;
    if (sqlite3_open((dir.path() / "naive.db").c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, "CREATE TABLE kv(key TEXT PRIMARY KEY, value BLOB)", nullptr, nullptr,
                     nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv(key, value) VALUES (?1, ?2)", -1, &write,
                           nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot set up the naive store");
    }
    double frame = 0.0;
    bool ok = true;
    for (auto _ : state) {
        frame += 1.0;
        for (int i = 0; i < 10 && ok; ++i) {
            sqlite3_bind_text(write, 1, gameKeys[i], -1, SQLITE_STATIC);
            sqlite3_bind_double(write, 2, frame + i);
            ok = sqlite3_step(write) == SQLITE_DONE;
            sqlite3_reset(write);
        }
        if (!ok) {
            state.SkipWithError("write failed");
            break;
        }
    }
    sqlite3_finalize(write);
    sqlite3_close(db);
}
BENCHMARK(BM_TenValues_NaiveWriteThrough)->UseRealTime();

}  // namespace
