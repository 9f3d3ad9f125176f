#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace raft::app {

// Writes `bytes` as the whole content of `file` (a script's dump or screenshot, the run's
// --screenshot), creating it or emptying it first. Every write is checked, through the
// close, so a full disk or /dev/full is an error and not a silently short file. The folder
// must already exist: none is made on the player's behalf.
//
// Returns nullopt when every byte is written, else why not (strerror's text). A file this
// call created is removed again after a failed write; anything that was there before (a
// device such as /dev/full, an earlier file) is left where it is.
std::optional<std::string> writeOutputFile(const std::filesystem::path& file,
                                           std::string_view bytes);

}  // namespace raft::app
