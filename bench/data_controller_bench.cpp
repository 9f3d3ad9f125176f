// What the catch costs when the raft-part health list is long and broken: every catch
// reads the catch bonus, which goes through the whole list. The cost must grow with the
// list's length, not with its square, however many of its entries are not numbers; the
// readable list of the same length is the yardstick.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include <spdlog/spdlog.h>

#include "device/device.hpp"
#include "game/state/data_controller.hpp"

namespace {

using raft::game::DataController;

// `entries` entries, every one unreadable ("x0", "x1", ...) or every one a damaged part.
std::string healthList(std::int64_t entries, bool unreadable) {
    std::string list;
    for (std::int64_t i = 0; i < entries; ++i) {
        if (i != 0) {
            list += ',';
        }
        list += unreadable ? "x" + std::to_string(i) : "57";
    }
    return list;
}

void catchBonus(benchmark::State& state, bool unreadable) {
    // The one warning of the first read is not what is measured.
    const auto level = spdlog::get_level();
    spdlog::set_level(spdlog::level::off);
    raft::device::Device dev{raft::device::SaveStore::openInMemory(),
                             *raft::device::Culture::named("en-US")};
    raft::device::CurrentDevice scope{dev};
    DataController::forgetReportedProblems();
    DataController::raftItemsHealth = healthList(state.range(0), unreadable);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DataController::GetCatchBonus());
        benchmark::DoNotOptimize(DataController::GetRaftItemHealth(3));
    }
    state.SetComplexityN(state.range(0));
    spdlog::set_level(level);
}

void BM_CatchBonusReadableHealthList(benchmark::State& state) {
    catchBonus(state, false);
}
BENCHMARK(BM_CatchBonusReadableHealthList)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Arg(64000)
    ->Complexity(benchmark::oN);

void BM_CatchBonusUnreadableHealthList(benchmark::State& state) {
    catchBonus(state, true);
}
BENCHMARK(BM_CatchBonusUnreadableHealthList)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Arg(64000)
    ->Complexity(benchmark::oN);

}  // namespace
