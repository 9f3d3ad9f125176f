#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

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

// One side of a comparison: a sheet to play by, or a folder whose finished series is taken
// as it stands (an earlier run).
struct ComparedSide {
    std::string label;                     // how the page and the charts name it
    std::optional<tuning::Tuning> tuning;  // played when set
    std::filesystem::path folder;          // else the folder holding series.sqlite
};

// The same policy, seed and days for both sides, each in a scratch save of its own.
struct AutoplayComparison {
    AutoplayRun run;  // its tuning and data directory are not used
    std::array<ComparedSide, 2> sides;
};

// Plays the run and writes reportDir/series.sqlite (a table named after the policy). Exit
// code: 0, 2 for a report folder that cannot be used, 1 for a failed write.
int runAutoplay(const AutoplayRun& run);
// Writes reportDir/a/series.sqlite and reportDir/b/series.sqlite, each published only once
// both are complete, then the comparison's page in reportDir. Exit codes as above.
int runComparison(const AutoplayComparison& comparison);
// From the command line: the sheet (or the two of --compare) read, then a run above. A
// compared sheet that cannot be read or does not parse exits with 2 before anything is
// played: a comparison against the defaults by mistake would mislead.
int runAutoplay(const Options& options);

}  // namespace raft::app
