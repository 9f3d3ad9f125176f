#include "kits/desktop_social_kit.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "device/device.hpp"
#include "device/iso_time.hpp"
#include "device/log_text.hpp"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

EM_JS(void, raft_console_info, (const char* line), { console.info(UTF8ToString(line)); });
#endif

namespace raft::kits {

namespace {

std::string describe(int error) {
    return std::generic_category().message(error);
}

device::DateTime deviceNow() {
    return device::Device::hasCurrent() ? device::Device::current().clock().now()
                                        : device::Clock::systemNow();
}

class DesktopSocialKit final : public SocialKit {
  public:
    explicit DesktopSocialKit(std::shared_ptr<AnalyticsFile> file) : file_(std::move(file)) {}

    void initialise() override {}

    void logAppEvent(std::string_view name, std::optional<double> valueToSum,
                     const EventParameters& parameters) override {
        if (!file_->enabled()) {
            return;
        }
        nlohmann::ordered_json values = nlohmann::ordered_json::object();
        for (const auto& [key, value] : parameters) {
            values[key] = value;
        }
        file_->record(name, values, valueToSum);
    }

  private:
    std::shared_ptr<AnalyticsFile> file_;
};

}  // namespace

AnalyticsFile::AnalyticsFile(const std::filesystem::path& dataDirectory, bool enabled,
                             std::uintmax_t rotateBytes)
    : path_(dataDirectory / fileName),
      previousPath_(dataDirectory / previousFileName),
      rotateBytes_(rotateBytes),
      enabled_(enabled) {
    if (!enabled_) {
        spdlog::info("analytics: off in the settings; no events are recorded");
    }
}

AnalyticsFile::~AnalyticsFile() {
    close();
}

std::string AnalyticsFile::isoTime(device::DateTime moment) {
    return device::formatIsoUtc(moment, 3);
}

bool AnalyticsFile::record(std::string_view event, const nlohmann::ordered_json& parameters,
                           std::optional<double> valueToSum) {
    if (!enabled_) {
        return false;
    }
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["time"] = isoTime(deviceNow());
    line["event"] = event;
    if (valueToSum) {
        line["valueToSum"] = *valueToSum;
    }
    line["parameters"] = parameters;
    // Text that is not UTF-8 is replaced rather than thrown on: the line is still written.
    return append(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void AnalyticsFile::report(const std::string& key, const std::string& message) {
    // Only a problem that was logged is followed by a line when it is over, so a disk that
    // keeps filling up and freeing again cannot fill the log.
    if (reported_.insert(key).second) {
        spdlog::warn("analytics: {}", message);
        failing_ = true;
    }
}

void AnalyticsFile::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool AnalyticsFile::open() {
    // Read as well as append, to look at the end of what an earlier run left. The file is
    // the game's own: a link put in its place is not followed (it could point at any file
    // of the player's, whose last line would be cut and events appended), and the opening
    // does not block, so a pipe or device put there is found out and refused rather than
    // waited on.
    fd_ = ::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                 0600);
    if (fd_ < 0) {
        const int error = errno;
        report(fmt::format("open {}", error),
               error == ELOOP
                   ? fmt::format("{} is a symbolic link, not a file of the game's own; events "
                                 "are dropped until it is a plain file or gone",
                                 device::printable(path_.string()))
                   : fmt::format("cannot open {}: {}; events are dropped until it can be written",
                                 device::printable(path_.string()), describe(error)));
        return false;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        close();
        report("not regular", fmt::format("{} is not a regular file (a pipe, device or socket "
                                          "stands there); events are dropped until it is a "
                                          "plain file or gone",
                                          device::printable(path_.string())));
        return false;
    }
    opened_ = {info.st_dev, info.st_ino};
    cutToWholeLines();
    return true;
}

bool AnalyticsFile::stillAtItsPath() const {
    struct stat atPath {};
    if (::lstat(path_.c_str(), &atPath) != 0) {
        return false;
    }
    return atPath.st_dev == opened_.first && atPath.st_ino == opened_.second;
}

void AnalyticsFile::cutToWholeLines() {
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) {
        return;
    }
    // Back from the end, a block at a time, to the last newline.
    off_t end = info.st_size;
    off_t cut = 0;
    char block[4096];
    bool found = false;
    while (end > 0 && !found) {
        const off_t start = end > static_cast<off_t>(sizeof block) ? end - sizeof block : 0;
        const ssize_t got = ::pread(fd_, block, static_cast<std::size_t>(end - start), start);
        if (got != end - start) {
            return;  // unreadable: leave it, the next line still starts on a line of its own
        }
        for (off_t i = end - start; i > 0; --i) {
            if (block[i - 1] == '\n') {
                cut = start + i;
                found = true;
                break;
            }
        }
        if (cut == info.st_size) {
            return;  // it ends in a whole line, as it should
        }
        end = start;
    }
    if (::ftruncate(fd_, cut) != 0) {
        const int error = errno;
        report(fmt::format("cut {}", error),
               fmt::format("{} ends in part of a line and cannot be cut back: {}",
                           device::printable(path_.string()), describe(error)));
        return;
    }
    spdlog::warn("analytics: {} ended in part of a line; {} bytes were cut off",
                 device::printable(path_.string()), static_cast<std::int64_t>(info.st_size - cut));
}

bool AnalyticsFile::rotate() {
    close();
    if (std::rename(path_.c_str(), previousPath_.c_str()) != 0) {
        const int error = errno;
        // Writing on would break the bound; the events wait until the file can be moved.
        report(fmt::format("rotate {}", error),
               fmt::format("cannot move the full {} to {}: {}; events are dropped until it can be",
                           device::printable(path_.string()),
                           device::printable(previousPath_.filename().string()), describe(error)));
        return false;
    }
    return open();
}

bool AnalyticsFile::append(std::string_view line) {
    if (!enabled_) {
        return false;
    }
#if defined(__EMSCRIPTEN__)
    // A page's file is out of sight in IndexedDB; its console is where a developer looks.
    const std::string shown(line);
    raft_console_info(shown.c_str());
#endif
    if (fd_ < 0 && !open()) {
        return false;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        const int error = errno;
        close();
        report(fmt::format("stat {}", error),
               fmt::format("cannot look at {}: {}", device::printable(path_.string()),
                           describe(error)));
        return false;
    }
    if (info.st_nlink == 0 || !stillAtItsPath()) {
        // Removed or moved away while the game ran: start a new one where it was, rather
        // than appending to a file that is no longer the analytics file.
        close();
        if (!open() || ::fstat(fd_, &info) != 0) {
            return false;
        }
    }
    const std::string bytes = std::string(line) + '\n';
    const bool regular = S_ISREG(info.st_mode);
    off_t before = regular ? info.st_size : 0;
    if (regular && before > 0 &&
        static_cast<std::uintmax_t>(before) + bytes.size() > rotateBytes_) {
        if (!rotate() || ::fstat(fd_, &info) != 0) {
            return false;
        }
        before = info.st_size;
    }

    // One write, so that no other write can come between the parts of a line.
    ssize_t written = 0;
    do {
        written = ::write(fd_, bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    if (written == static_cast<ssize_t>(bytes.size())) {
        if (failing_) {
            failing_ = false;
            spdlog::info("analytics: {} is written again", device::printable(path_.string()));
        }
        return true;
    }

    const int error = written < 0 ? errno : 0;
    if (regular) {
        // Should this fail too, the reopening for the next event cuts back to whole lines.
        (void)::ftruncate(fd_, before);
    }
    // The next event opens the path again, so whatever is mended there (a directory moved
    // away, a link replaced) is what it finds.
    close();
    if (written < 0) {
        report(fmt::format("write {}", error),
               fmt::format("cannot write {}: {}; events are dropped until it can be written",
                           device::printable(path_.string()), describe(error)));
    } else {
        report("short write",
               fmt::format("only {} of the {} bytes of an event reached {} (is the disk full?); "
                           "it was cut back to whole lines and events are dropped until it can "
                           "be written",
                           written, bytes.size(), device::printable(path_.string())));
    }
    return false;
}

std::unique_ptr<SocialKit> makeDesktopSocialKit(const std::filesystem::path& dataDirectory,
                                                const KitSettings& settings) {
    return makeDesktopSocialKit(std::make_shared<AnalyticsFile>(dataDirectory, settings.analytics));
}

std::unique_ptr<SocialKit> makeDesktopSocialKit(std::shared_ptr<AnalyticsFile> file) {
    return std::make_unique<DesktopSocialKit>(std::move(file));
}

}  // namespace raft::kits
