#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The raft parts' health list of the save as the economy reads it. The parser and the
// memory of what it has reported stay in raft_health.cpp.
namespace raft::game::raft_health {

// A part health that cannot be trusted reads as intact: the part shows no damage, takes
// nothing off the catch bonus and costs nothing to repair, and the text stays as it is.
inline constexpr std::string_view intactEntry = "100";

// Calls f with the health of every part in the saved list, in order, each in 0..100; an
// entry that is not a number counts as intact and is reported once. An empty list, as
// after a fresh install, has no parts.
void forEachPart(const std::function<void(int health)>& f);

// The saved list read into memory once, changed there and written back once: a damage
// tick bites every shown part, and a read and a write of the whole text for each bite
// cost twenty of each a tick. An entry keeps the text it was read with until it is set,
// so the text written back differs from the one read only in the parts that were set.
// What a broken list is reported for is what DataController::GetRaftItemHealth and
// SetRaftItemHealth report, which are this on a list of their own.
class HealthList {
  public:
    static HealthList read();

    // As GetRaftItemHealth and SetRaftItemHealth, on the list in memory.
    int health(int type) const;
    void set(int type, int healthPercentage);

    // The list as the save would hold it.
    std::string text() const;
    // Stores the list in the save when a set changed it: one write, however many parts.
    void write();

  private:
    struct Entry {
        std::string text;
        std::optional<std::int32_t> value;  // none when the text is not a number
    };
    void reportUnreadable() const;

    std::vector<Entry> entries_;
    bool changed_ = false;
};

}  // namespace raft::game::raft_health
