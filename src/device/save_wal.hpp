#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Reads SQLite's write-ahead log on its own, before SQLite opens the save: to tell a log
// that was damaged in the middle (SQLite stops at the first bad frame and quietly drops
// every commit after it) from one a kill cut short at its end, and to rebuild a save whose
// database file was lost from the pages the log still holds.
namespace raft::device::save_wal {

struct Scan {
    bool hasHeader = false;
    std::uint32_t pageSize = 0;
    // Frames SQLite will use: the valid chain up to its last commit.
    std::uint64_t committedFrames = 0;
    // The database's size in pages after that commit; 0 when nothing was committed.
    std::uint32_t committedPages = 0;
    // Frames of this log's generation that come after the first bad one: written, maybe
    // committed, and lost to the damage. A log cut short by a kill has none.
    std::uint64_t framesAfterDamage = 0;
};

Scan scan(std::string_view log);

// The database as the log's last commit left it, when the log holds every one of its
// pages; nothing otherwise.
std::optional<std::string> rebuild(std::string_view log);

}  // namespace raft::device::save_wal
