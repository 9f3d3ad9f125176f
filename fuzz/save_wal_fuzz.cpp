// The save's write-ahead log as the game reads it before SQLite opens the save: to tell a
// log damaged in the middle from one a kill cut short, and to rebuild a lost database from
// it. The input is the whole log file, as whatever a disk may hold.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "device/save_wal.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace wal = raft::device::save_wal;
    const std::string_view log(reinterpret_cast<const char*>(data), size);
    const wal::Scan scan = wal::scan(log);
    if (!scan.hasHeader) {
        check(scan.committedFrames == 0 && scan.committedPages == 0 && scan.framesAfterDamage == 0,
              "a log without a header has frames");
    }
    const std::size_t frameBytes = 24 + static_cast<std::size_t>(scan.pageSize);
    check(scan.committedFrames + scan.framesAfterDamage <= (size / (frameBytes ? frameBytes : 1)),
          "more frames than the log can hold");
    check((scan.committedFrames == 0) == (scan.committedPages == 0),
          "a commit without frames, or frames without a commit");

    if (const auto database = wal::rebuild(log)) {
        check(database->size() == static_cast<std::size_t>(scan.committedPages) * scan.pageSize,
              "the rebuilt database is not the committed size");
        check(scan.committedPages <= scan.committedFrames, "pages that no frame held");
    }
    return 0;
}
