#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;

namespace raft::device {

// The value types a save can hold. The order is part of the file format.
enum class ValueType : std::uint8_t { Bool = 0, Int = 1, Float = 2, Double = 3, Text = 4 };

using Value = std::variant<bool, std::int32_t, float, double, std::string>;

ValueType typeOf(const Value& value);
// Equality that compares floats by their bits, so -0.0 differs from 0.0 and a NaN equals
// itself.
bool sameBits(const Value& a, const Value& b);

// Hash and equality that let the maps be searched with a string_view, so a read never
// allocates a std::string for its key.
struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept {
        return std::hash<std::string_view>{}(key);
    }
};
struct KeyEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};
using ValueMap = std::unordered_map<std::string, Value, KeyHash, KeyEqual>;

class SaveStore;
namespace save_check {
struct Opened;
}
namespace save_files {
struct KeyFile;
}

// The save may not be used at all, and nothing was touched: another copy of the game holds
// it, or its files belong to another user. The game says so and stops rather than play a
// new game beside the player's progress.
class SaveRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One of the two views of the save: the plain one, or the protected one whose keys and
// values are encrypted on disk. Reads come from memory. Writes land in memory at once and
// reach the disk at the next SaveStore::commit().
//
// A key never written, or written with another type, reads as the type's zero value:
// 0, 0.0, false or the empty text.
class StoreView {
  public:
    bool getBool(std::string_view key) const;
    std::int32_t getInt(std::string_view key) const;
    float getFloat(std::string_view key) const;
    double getDouble(std::string_view key) const;
    const std::string& getText(std::string_view key) const;

    void setBool(std::string_view key, bool value);
    void setInt(std::string_view key, std::int32_t value);
    void setFloat(std::string_view key, float value);
    void setDouble(std::string_view key, double value);
    void setText(std::string_view key, std::string_view value);

    bool has(std::string_view key) const;
    // The stored value as written, or nullptr when the key was never written.
    const Value* find(std::string_view key) const;
    void set(std::string_view key, Value value);

    bool isProtected() const { return protected_; }
    const ValueMap& values() const { return values_; }

    // What find() returned stays where it is for as long as this stays the same: writes
    // change values in place, and only a key removed (or every key) moves it. No two views
    // ever share one, so a reader may keep (view, stamp, value) to skip the next lookup.
    std::uint64_t stamp() const { return stamp_; }
    // Moves on with every write that changes what the view holds (a write of the value
    // already there does not count), so whoever shows stored values can tell, by keeping
    // this, whether anything may have changed since it last looked; tests and benchmarks
    // count what the game writes by it.
    std::uint64_t changes() const { return changes_; }

  private:
    friend class SaveStore;
    StoreView(SaveStore& owner, bool isProtected)
        : owner_(owner), protected_(isProtected), stamp_(newStamp()) {}
    static std::uint64_t newStamp();
    void erase(const std::string& key);
    void clear();

    SaveStore& owner_;
    bool protected_;
    std::uint64_t stamp_;
    std::uint64_t changes_ = 0;
    ValueMap values_;
};

// The save: one SQLite database file (save.db) in the data directory, with the
// per-install key of the protected view in a separate file (save.key, mode 0600).
//
// A save that will not open, fails its integrity check, or holds protected values without
// their key file is moved aside under a dated name and the game starts as on a fresh
// install. When the directory cannot be written at all, the store runs from memory and
// keeps trying to commit. Values changed or removed outside the game read as never
// written, and a dated copy of the save as it was is kept.
class SaveStore {
  public:
    // Throws SaveRefused when the save is in use by another game or belongs to another
    // user; the game must not start then.
    static std::unique_ptr<SaveStore> open(const std::filesystem::path& directory);
    // A store with no file behind it, for tests and tools; commit() does nothing.
    static std::unique_ptr<SaveStore> openInMemory();

    ~SaveStore();
    SaveStore(const SaveStore&) = delete;
    SaveStore& operator=(const SaveStore&) = delete;

    StoreView& plain() { return plain_; }
    StoreView& protectedValues() { return protected_; }
    const StoreView& plain() const { return plain_; }
    const StoreView& protectedValues() const { return protected_; }

    // Writes every value set since the last commit in one transaction. Returns true when
    // nothing is left pending. A failed commit (read-only or full disk) keeps the writes
    // in memory for the next try and logs one warning until saving works again (see
    // workingAgainAfter).
    bool commit();
    // The commit at the end of a frame: as commit(), except that a frame whose only writes
    // are to keys marked with deferWhenAlone is put off, up to maxDeferredFrames frames
    // in a row. Such a key changes every frame, and a transaction a frame for it alone
    // costs more than the fraction of a second of it that a killed game could lose.
    bool commitFrame();
    void deferWhenAlone(std::string_view key);
    static constexpr int maxDeferredFrames = 5;
    bool hasPendingWrites() const;
    // Copies the write-ahead log into the database file and empties the log. SQLite stops
    // reading a log at its first damaged frame, so what damage to the log can cost is
    // what was committed since the last checkpoint. Returns false when it could not run.
    bool checkpoint();

    // Saving that failed is said to work again only once no commit has failed for this
    // long: a disk that is nearly full lets some commits through and fails others, and that
    // is one outage, not one for each commit that fails.
    static constexpr std::chrono::seconds workingAgainAfter{5};
    // The clock that measures it; the steady clock unless a test steps its own.
    using SteadyNow = std::chrono::steady_clock::time_point (*)();
    void useSteadyClock(SteadyNow now);

    // Where the save lives; empty for an in-memory store.
    const std::filesystem::path& databasePath() const;

    struct Impl;

  private:
    friend class StoreView;
    SaveStore();
    // key must view the map's own copy of the name, which lives as long as the store.
    void markDirty(bool isProtected, std::string_view key);
    // Opens the file for writing; on the first try also loads what it holds.
    bool connect(bool loadExisting);
    enum class Connection { Ready, Unavailable, Retry };
    Connection connectOnce(bool loadExisting);
    void showUnwritableSave(save_check::Opened& opened, const save_files::KeyFile& key);
    Connection loadSaved(save_files::KeyFile& key, int version);
    void loadRows(sqlite3* db);
    bool writePending();
    bool repairAfterLoad(const std::vector<std::string>& missing, int version);

    StoreView plain_;
    StoreView protected_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace raft::device
