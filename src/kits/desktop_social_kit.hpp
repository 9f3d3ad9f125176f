#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "device/clock.hpp"
#include "kits/settings.hpp"
#include "kits/social_kit.hpp"

namespace raft::kits {

// The desktop's analytics: `analytics.jsonl` in the data directory, one event a line,
//   {"time":"2025-06-01T09:30:00.125Z","event":"achievedLevel","parameters":{"level":"7"}}
// with "time" the device clock in UTC to the millisecond, "valueToSum" between "event" and
// "parameters" when a value is given, and the parameters in the order they came.
//
// Every line reaches the file whole or not at all: the file is opened for appending and a
// line goes out in one write, and a write that fails or stops short is cut back to the
// size before it, so a killed game leaves only whole lines. A file that ends in part of a
// line all the same (a power cut) is cut back to its last whole line when it is opened.
//
// Before a line would take the file past `rotateBytes`, it becomes `analytics.1.jsonl`
// (replacing the one before) and a new file is started, so the two never hold much more
// than twice the bound. A line is about 100 bytes and a session sends a few dozen, so the
// default of 1 MiB is months of play.
//
// A file that cannot be written (a directory in its place, a read-only directory, a full
// disk) is logged once for each distinct problem; the event is dropped, the game plays on
// and each later event tries again, quietly. Switched off, it never touches the disk.
// Main thread only, like the rest of the game.
class AnalyticsFile {
  public:
    static constexpr const char* fileName = "analytics.jsonl";
    static constexpr const char* previousFileName = "analytics.1.jsonl";
    static constexpr std::uintmax_t defaultRotateBytes = 1024 * 1024;

    AnalyticsFile(const std::filesystem::path& dataDirectory, bool enabled,
                  std::uintmax_t rotateBytes = defaultRotateBytes);
    ~AnalyticsFile();
    AnalyticsFile(const AnalyticsFile&) = delete;
    AnalyticsFile& operator=(const AnalyticsFile&) = delete;

    bool enabled() const { return enabled_; }
    const std::filesystem::path& path() const { return path_; }

    // One event as one line, stamped with the device clock. False when it was not written.
    bool record(std::string_view event, const nlohmann::ordered_json& parameters,
                std::optional<double> valueToSum = std::nullopt);
    // A line as given (without its newline, which is added). False when it was not written.
    bool append(std::string_view line);

    // ISO 8601 in UTC to the millisecond, "2025-06-01T09:30:00.125Z"; years past 9999 or
    // before 0 carry a sign, as the standard's expanded form does.
    static std::string isoTime(device::DateTime moment);

  private:
    bool open();
    void close();
    bool rotate();
    // Cuts a trailing partial line off the open file.
    void cutToWholeLines();
    // Logs a problem the first time it is met in this run.
    void report(const std::string& key, const std::string& message);

    bool stillAtItsPath() const;

    std::filesystem::path path_;
    std::filesystem::path previousPath_;
    // The device and inode of the open file, to notice the path now names another.
    std::pair<dev_t, ino_t> opened_{};
    std::uintmax_t rotateBytes_;
    bool enabled_;
    int fd_ = -1;
    std::set<std::string> reported_;
    bool failing_ = false;  // a problem was logged and no event has been written since
};

// The factory the app uses: a social kit with a file of its own.
std::unique_ptr<SocialKit> makeDesktopSocialKit(const std::filesystem::path& dataDirectory,
                                                const KitSettings& settings);
// A social kit writing to a file that other kits share (the attribution kit's start).
std::unique_ptr<SocialKit> makeDesktopSocialKit(std::shared_ptr<AnalyticsFile> file);

}  // namespace raft::kits
