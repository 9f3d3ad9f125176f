// What the save costs the frame loop: reads of protected values against a bare map, the
// per-frame write and commit the voyage does, and the batched commit against a store that
// writes every value through on its own.

#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <stdlib.h>
#include "temp_dir.hpp"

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
