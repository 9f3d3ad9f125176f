#pragma once

#include <filesystem>

#include "app/options.hpp"
#include "kits/kit_set.hpp"

namespace raft::app {

// The outside services of a run: its settings from the data directory and the flags, the
// sponsor break for advertisements, the analytics file, and, in a window only, the
// desktop's notifications and browser.
kits::KitSet makeRunKits(const Options& options, const std::filesystem::path& dataDirectory,
                         bool window);

}  // namespace raft::app
