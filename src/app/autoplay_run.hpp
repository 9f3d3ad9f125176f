#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "app/autoplay.hpp"
#include "app/options.hpp"
#include "tuning/tuning.hpp"

namespace raft::app {

// What an autoplay run is asked for.
struct AutoplayRun {
    Policy policy;
    int days = 1;
    std::uint64_t seed = 1;
    tuning::Tuning tuning;
    std::optional<std::filesystem::path> dataDir;  // a scratch one when unset
    std::filesystem::path reportDir;
};

// Plays the run and writes reportDir/series.sqlite (a table named after the policy). Exit
// code: 0, 2 for a report folder that cannot be used, 1 for a failed write.
int runAutoplay(const AutoplayRun& run);
// From the command line: the sheet read, then the run above.
int runAutoplay(const Options& options);

}  // namespace raft::app
