// The raft-part health list as the game reads a save: DataController::raftItemsHealth set
// to the input, then every reader of it (GetRaftItemHealth, GetTotalCatchPenalty,
// GetCatchBonus), the writer SetRaftItemHealth and the list a damage tick writes once, on
// an in-memory save.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "device/device.hpp"
#include "fuzz_check.hpp"
#include "game/state/data_controller.hpp"
#include "game/state/raft_health.hpp"

namespace {

using raft::game::DataController;

// The list of a real save is some 80 bytes; this leaves room for absurd edits while every
// input stays quick.
constexpr std::size_t maxInput = 64 * 1024;
// How many parts are read one by one: those of a new game and a few past them. Past these
// a long list is only read as a whole.
constexpr int checkedParts = DataController::raftItemCount + 4;

std::size_t entryCount(std::string_view list) {
    if (list.empty()) {
        return 0;
    }
    std::size_t commas = 0;
    for (const char c : list) {
        commas += c == ',' ? 1 : 0;
    }
    return commas + 1;
}

std::vector<int> readParts(int count) {
    std::vector<int> health;
    for (int type = 0; type < count; ++type) {
        health.push_back(DataController::GetRaftItemHealth(type));
    }
    return health;
}

void checkBonus() {
    const float base = DataController::GetBaseCatchBonus();
    const float penalty = DataController::GetTotalCatchPenalty();
    const float bonus = DataController::GetCatchBonus();
    check(std::isfinite(penalty) && std::isfinite(bonus), "the catch bonus is not finite");
    check(penalty >= 0.0f, "damage adds to the catch bonus");
    check(bonus >= base * 0.1f, "the catch bonus fell below a tenth");
    // On the floor the bonus is a tenth and the penalty the rest, each rounded on its own.
    check(bonus == base - penalty || (bonus == base * 0.1f && penalty == base - base * 0.1f),
          "the catch bonus is not the base less the penalty");
}

void checkHealthRange(const std::vector<int>& health) {
    for (const int h : health) {
        check(h >= 0 && h <= 100, "a part reads outside 0..100");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    spdlog::set_level(spdlog::level::off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > maxInput) {
        return -1;
    }
    const std::string input(reinterpret_cast<const char*>(data), size);

    static raft::device::Device device(raft::device::SaveStore::openInMemory(),
                                       *raft::device::Culture::named("en-US"));
    raft::device::CurrentDevice scope(device);
    DataController::raftItemsHealth = input;

    const int count = static_cast<int>(std::min<std::size_t>(entryCount(input), checkedParts));
    const std::vector<int> before = readParts(checkedParts);
    // A part that is not in the list, or not a number, reads as intact.
    for (const int type : {-1, INT_MIN, INT_MAX, static_cast<int>(entryCount(input))}) {
        check(DataController::GetRaftItemHealth(type) == 100, "a missing part is not intact");
    }
    for (int type = count; type < checkedParts; ++type) {
        check(before[static_cast<std::size_t>(type)] == 100, "a part past the list is not intact");
    }
    checkHealthRange(before);
    checkBonus();
    check(DataController::raftItemsHealth.get() == input, "reading the list changed it");

    // Writes at the places that matter (before the list, inside it, at and past its end,
    // past the twenty parts of a new game) with values a player cannot reach.
    const int last = count > 0 ? count - 1 : 0;
    const std::pair<int, int> writes[] = {
        {-1, 50},          {0, 0},
        {last, INT_MIN},   {count, 7},
        {count + 1, -100}, {19, INT_MAX},
        {20, 1},           {input.empty() ? 3 : static_cast<int>(input[0]) % 25, 42},
    };
    for (const auto& [type, health] : writes) {
        DataController::raftItemsHealth = input;
        DataController::SetRaftItemHealth(type, health);
        const bool lands = type >= 0 && (type < DataController::raftItemCount ||
                                         static_cast<std::size_t>(type) < entryCount(input));
        if (!lands) {
            check(DataController::raftItemsHealth.get() == input,
                  "an ignored write changed the list");
            continue;
        }
        check(DataController::GetRaftItemHealth(type) == std::clamp(health, 0, 100),
              "a written part reads back wrong");
        // The other parts read as they did.
        const std::vector<int> after = readParts(checkedParts);
        for (int other = 0; other < checkedParts; ++other) {
            if (other != type) {
                check(after[static_cast<std::size_t>(other)] ==
                          before[static_cast<std::size_t>(other)],
                      "a write changed another part");
            }
        }
        checkBonus();
    }
    // All of them on one list in memory, stored once as a damage tick does, leave the
    // text they leave one by one.
    DataController::raftItemsHealth = input;
    for (const auto& [type, health] : writes) {
        DataController::SetRaftItemHealth(type, health);
    }
    const std::string oneByOne = DataController::raftItemsHealth;
    DataController::raftItemsHealth = input;
    auto list = raft::game::raft_health::HealthList::read();
    for (const auto& [type, health] : writes) {
        list.set(type, health);
    }
    list.write();
    check(DataController::raftItemsHealth.get() == oneByOne,
          "writes stored at once leave another text than one by one");
    // Each input starts with nothing reported, as each save the game opens does.
    DataController::forgetReportedProblems();
    return 0;
}
