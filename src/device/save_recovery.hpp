#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "device/save_files.hpp"

// What the store does with a save it cannot use as it stands: the files go aside exactly as
// they were found, a log beside a lost database is turned back into the save where it
// holds all of it, and a save that lost values is copied first. Naming and layout of the
// copies are described at the head of save_store.cpp.
namespace raft::device::save_recovery {

namespace fs = std::filesystem;

// Which of the database's -wal and -shm were there before SQLite opened it: what SQLite
// made itself holds nothing of the player's and never goes aside.
struct Companions {
    bool log = false;
    bool index = false;
};
Companions noteCompanions(const fs::path& database);

// Renames the save (and the key file when it is bad, which it then no longer is) to dated
// names and says where. Nothing, or why it could not, for the caller to report.
std::optional<std::string> moveAside(const fs::path& database, const fs::path& keyPath,
                                     const Companions& before, const std::string& problem,
                                     save_files::KeyFile& key);

// Looks at the write-ahead log before SQLite does: SQLite deletes a log that lies beside an
// empty database, and stops without a word at a damaged frame. Throws SaveRefused when a
// log that holds the save cannot be kept.
void checkLog(const fs::path& database);

// A key file no protected row depends on goes aside before a new one replaces it. Nothing,
// or why it could not.
std::optional<std::string> moveKeyAside(const fs::path& keyPath, const save_files::KeyFile& key);

// Says what a load lost and keeps a dated copy of the save as it was, which is what the
// player can go back to. `listLost`: the list of protected names is gone although no row
// failed. Returns whether the copy was kept.
bool reportLostValues(const fs::path& database, std::size_t failedRows, std::size_t missingNames,
                      bool listLost);

// The warning for protected values that failed their check, for when no copy can be made.
void warnLostValues(std::size_t failedRows, std::size_t missingNames,
                    const std::string& whatWasKept);

}  // namespace raft::device::save_recovery
