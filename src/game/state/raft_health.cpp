#include "game/state/raft_health.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "device/device.hpp"
#include "game/state/data_controller.hpp"
#include "game/state/saved_text.hpp"

namespace raft::game {

namespace {

using raft_health::intactEntry;
using saved_text::forEachPiece;
using saved_text::shownInLog;

// What the health list can be wrong about. The UI asks for part health and the catch
// bonus many times a second; each distinct problem of a broken save is logged once, not
// once a frame, and is recognised before any message is formatted.
enum class Problem : std::uint8_t {
    UnreadableEntries,  // detail: how many, fingerprint: which entries and what they hold
    MissingPart,        // detail: the list's length
    NoSuchPart,         // detail: the part asked for
    SetNoSuchPart,      // detail: the part asked for
    SetPastTheEnd,      // detail: the part asked for
    FilledUpShortList,  // detail: the list's length
};

struct ProblemKey {
    Problem problem;
    std::uint64_t detail = 0;
    std::uint64_t fingerprint = 0;

    bool operator==(const ProblemKey&) const = default;
};

struct ProblemKeyHash {
    std::size_t operator()(const ProblemKey& key) const {
        std::uint64_t h = key.fingerprint;
        h ^= key.detail + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h ^= static_cast<std::uint64_t>(key.problem) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h);
    }
};

// The memory of what was said is bounded so that a stream of different problems cannot
// grow it for ever. It never forgets: once it is full, one last line says so and nothing
// more is logged, rather than starting over and repeating everything.
class ProblemLog {
  public:
    static constexpr std::size_t limit = 64;

    // Kept by the device, so each save's problems are said once per run of it.
    static ProblemLog& instance() { return device::Device::current().memory<ProblemLog>(); }

    template <class MakeMessage>
    void warnOnce(const ProblemKey& key, MakeMessage&& makeMessage) {
        if (full_ || said_.contains(key)) {
            return;
        }
        if (said_.size() >= limit) {
            full_ = true;
            said_.clear();
            spdlog::warn(
                "raftItemsHealth: {} problems with the raft parts' health have been logged; "
                "further ones are not",
                limit);
            return;
        }
        said_.insert(key);
        spdlog::warn("{}", makeMessage());
    }

    void forget() {
        said_.clear();
        full_ = false;
    }

  private:
    std::unordered_set<ProblemKey, ProblemKeyHash> said_;
    bool full_ = false;
};

template <class MakeMessage>
void warnOnce(const ProblemKey& key, MakeMessage&& makeMessage) {
    ProblemLog::instance().warnOnce(key, std::forward<MakeMessage>(makeMessage));
}

// The whole piece must be a decimal integer that fits: "57", "-3"; not "", " 57" or "57%".
std::optional<std::int32_t> parseDecimal(std::string_view piece) {
    std::int32_t value = 0;
    const char* end = piece.data() + piece.size();
    const auto [ptr, ec] = std::from_chars(piece.data(), end, value);
    if (ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// The entries of one health list that are not numbers, gathered in one pass and reported
// in one line: a list with thousands of them is one problem of the save, not thousands.
class UnreadableEntries {
  public:
    void add(std::size_t index, std::string_view entry) {
        if (count_ == 0) {
            firstIndex_ = index;
            first_ = entry;
        }
        ++count_;
        // FNV-1a over each entry's index, length and bytes: the same broken entries give
        // the same fingerprint whatever the readable entries around them hold, so mending
        // or damaging a good part does not report the same broken ones again.
        mix(index);
        mix(entry.size());
        for (const char c : entry) {
            mixByte(static_cast<unsigned char>(c));
        }
    }

    bool clean() const { return count_ == 0; }

    void report() const {
        if (count_ == 0) {
            return;
        }
        warnOnce({Problem::UnreadableEntries, count_, fingerprint_}, [&] {
            if (count_ == 1) {
                return fmt::format(
                    "raftItemsHealth entry {} is \"{}\", not a number; that part counts as "
                    "intact",
                    firstIndex_, shownInLog(first_));
            }
            return fmt::format(
                "raftItemsHealth has {} entries that are not numbers, the first at index {}: "
                "\"{}\"; those parts count as intact",
                count_, firstIndex_, shownInLog(first_));
        });
    }

  private:
    void mixByte(unsigned char byte) {
        fingerprint_ ^= byte;
        fingerprint_ *= 0x100000001b3ull;
    }
    void mix(std::uint64_t value) {
        for (int i = 0; i < 8; ++i) {
            mixByte(static_cast<unsigned char>(value >> (8 * i)));
        }
    }

    std::size_t count_ = 0;
    std::size_t firstIndex_ = 0;
    std::string_view first_;
    std::uint64_t fingerprint_ = 0xcbf29ce484222325ull;
};

// A part is somewhere between wrecked and whole. Attacks go on biting a part at 0, and a
// save from before the floor can hold -1499 or an edited 150: read or written, health
// stays in 0..100, so a part never takes more than a fifth of the bonus off, never adds
// to it, and never costs more than a whole repair.
int withinHealthRange(std::int64_t health) {
    return static_cast<int>(std::clamp<std::int64_t>(health, 0, DataController::intactHealth));
}

// The last health list read without a fault, and the health it gives each part.
struct ReadHealthList {
    std::string list;
    std::vector<int> healths;
};

}  // namespace

void raft_health::forEachPart(const std::function<void(int health)>& f) {
    const std::string list = DataController::raftItemsHealth;
    if (list.empty()) {
        return;
    }
    // The catch bonus asks several times a catch: a list read without a fault is kept,
    // with what it says, for as long as the save holds the same text. One that has a fault
    // is read again each time, so it is reported as before.
    auto& read = device::Device::current().memory<ReadHealthList>();
    if (read.list == list) {
        for (const int health : read.healths) {
            f(health);
        }
        return;
    }
    read.list.clear();
    read.healths.clear();
    UnreadableEntries unreadable;
    forEachPiece(list, [&](std::size_t index, std::string_view entry) {
        const auto health = parseDecimal(entry);
        if (!health) {
            unreadable.add(index, entry);
        }
        const int shown = health ? withinHealthRange(*health) : DataController::intactHealth;
        read.healths.push_back(shown);
        f(shown);
    });
    if (unreadable.clean()) {
        read.list = list;
    } else {
        read.healths.clear();
    }
    unreadable.report();
}

raft_health::HealthList raft_health::HealthList::read() {
    HealthList read;
    const std::string list = DataController::raftItemsHealth;
    // An empty list, as after a fresh install, has no entries rather than one empty one.
    if (!list.empty()) {
        read.entries_.reserve(static_cast<std::size_t>(std::count(list.begin(), list.end(), ',')) +
                              1);
        forEachPiece(list, [&](std::size_t, std::string_view entry) {
            read.entries_.push_back({std::string(entry), parseDecimal(entry)});
        });
    }
    return read;
}

void raft_health::HealthList::reportUnreadable() const {
    UnreadableEntries unreadable;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].value) {
            unreadable.add(i, entries_[i].text);
        }
    }
    unreadable.report();
}

int raft_health::HealthList::health(int type) const {
    if (type < 0) {
        warnOnce({Problem::NoSuchPart, static_cast<std::uint64_t>(type)}, [&] {
            return fmt::format("raft part {} does not exist; it counts as intact", type);
        });
        return DataController::intactHealth;
    }
    const auto index = static_cast<std::size_t>(type);
    if (index >= entries_.size()) {
        const std::size_t count = entries_.size();
        warnOnce({Problem::MissingPart, count}, [&] {
            return fmt::format(
                "raftItemsHealth has {} entries, none for part {}; the parts past its end "
                "count as intact",
                count, type);
        });
        return DataController::intactHealth;
    }
    if (const auto health = entries_[index].value) {
        return withinHealthRange(*health);
    }
    reportUnreadable();
    return DataController::intactHealth;
}

void raft_health::HealthList::set(int type, int healthPercentage) {
    if (type < 0) {
        warnOnce({Problem::SetNoSuchPart, static_cast<std::uint64_t>(type)}, [&] {
            return fmt::format("SetRaftItemHealth({}, {}): no such part; ignored", type,
                               healthPercentage);
        });
        return;
    }
    const auto index = static_cast<std::size_t>(type);
    if (index >= entries_.size()) {
        // A list cut short outside the game: the missing parts already read as intact, so
        // filling them in with "100" changes nothing the player sees, and the write lands.
        // Past the length of a new game's list there is no part to damage or repair.
        const std::size_t count = entries_.size();
        if (type >= DataController::raftItemCount) {
            warnOnce({Problem::SetPastTheEnd, index}, [&] {
                return fmt::format(
                    "SetRaftItemHealth({}, {}): past the end of raftItemsHealth ({} entries); "
                    "ignored",
                    type, healthPercentage, count);
            });
            return;
        }
        warnOnce({Problem::FilledUpShortList, count}, [&] {
            return fmt::format(
                "raftItemsHealth has only {} entries; filled up with intact parts to store "
                "part {}",
                count, type);
        });
        entries_.resize(index + 1, {std::string(intactEntry), DataController::intactHealth});
        changed_ = true;
    }
    const int health = withinHealthRange(healthPercentage);
    Entry& entry = entries_[index];
    std::string text = std::to_string(health);
    if (entry.text != text) {
        entry = {std::move(text), health};
        changed_ = true;
    }
}

std::string raft_health::HealthList::text() const {
    std::string joined;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (i != 0) {
            joined += ',';
        }
        joined += entries_[i].text;
    }
    return joined;
}

void raft_health::HealthList::write() {
    if (changed_) {
        DataController::raftItemsHealth = text();
        changed_ = false;
    }
}

int DataController::GetRaftItemHealth(int type) {
    return raft_health::HealthList::read().health(type);
}

void DataController::SetRaftItemHealth(int type, int healthPercentage) {
    auto list = raft_health::HealthList::read();
    list.set(type, healthPercentage);
    list.write();
}

void DataController::forgetReportedProblems() {
    ProblemLog::instance().forget();
}

}  // namespace raft::game
