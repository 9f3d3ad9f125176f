#include "device/file_io.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "device/stop_request.hpp"

namespace raft::device::file_io {

namespace {

// How often a wait looks whether a stop was asked for. The signal itself interrupts the
// poll too; this covers the one that lands just before the poll begins.
constexpr int stopCheckMilliseconds = 50;

// Waits until `fd` has something to read: true, or false with errno set (ETIMEDOUT after
// `waitMilliseconds` of nothing, ECANCELED for a stop).
bool awaitInput(int fd, int waitMilliseconds) {
    pollfd ready{.fd = fd, .events = POLLIN, .revents = 0};
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMilliseconds);
    int slice = std::min(waitMilliseconds, stopCheckMilliseconds);
    while (true) {
        // Data that is there is taken even after a stop: only a wait is cut short.
        const int polled = ::poll(&ready, 1, slice);
        if (polled > 0) {
            return true;
        }
        if (polled < 0 && errno != EINTR) {
            return false;
        }
        if (stopRequested()) {
            errno = ECANCELED;
            return false;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            errno = ETIMEDOUT;
            return false;
        }
        slice = static_cast<int>(std::min<long long>(left, stopCheckMilliseconds));
    }
}

std::string sizeText(std::size_t bytes) {
    constexpr std::size_t kib = 1024;
    if (bytes >= kib * kib && bytes % (kib * kib) == 0) {
        return std::to_string(bytes / (kib * kib)) + " MiB";
    }
    if (bytes >= kib && bytes % kib == 0) {
        return std::to_string(bytes / kib) + " KiB";
    }
    return std::to_string(bytes) + " bytes";
}

}  // namespace

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = EIO;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool readUpTo(int fd, std::size_t limit, std::string& bytes) {
    // A descriptor that blocks never finds its data missing, so it never waits in poll for
    // long; without a limit on the wait, this is a plain read to the end.
    return readUpToWaiting(fd, limit, bytes, -1);
}

bool readUpToWaiting(int fd, std::size_t limit, std::string& bytes, int waitMilliseconds) {
    bytes.clear();
    // A pipe opened without blocking reads as ended until its first writer comes, so the
    // first read waits for data (or a writer that leaves) before it believes an end.
    bool waitFirst = true;
    char buffer[65536];
    while (bytes.size() < limit) {
        if (waitFirst) {
            if (!awaitInput(fd, waitMilliseconds)) {
                return false;
            }
            waitFirst = false;
        }
        const std::size_t wanted = std::min(sizeof buffer, limit - bytes.size());
        const ssize_t got = ::read(fd, buffer, wanted);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            waitFirst = true;
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

StartFile readStartFile(const std::filesystem::path& file, std::size_t limit, Accept accept,
                        int waitMilliseconds) {
    StartFile read;
    read.limit = limit;
    read.waitMilliseconds = waitMilliseconds;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        read.error = errno;
        return read;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        read.error = errno;
    } else if (accept == Accept::PlainFileOnly && !S_ISREG(info.st_mode)) {
        read.end = StartFile::End::NotPlain;
    } else if (S_ISDIR(info.st_mode)) {
        read.error = EISDIR;
    } else if (!readUpToWaiting(fd, limit + 1, read.text, waitMilliseconds)) {
        // One byte past the limit tells a file that is too large from one that just fits.
        read.error = errno;
        read.end = read.error == ETIMEDOUT   ? StartFile::End::Silent
                   : read.error == ECANCELED ? StartFile::End::Stopped
                                             : StartFile::End::Failed;
    } else {
        read.end = read.text.size() > limit ? StartFile::End::TooLarge : StartFile::End::Read;
    }
    ::close(fd);
    if (read.end != StartFile::End::Read) {
        read.text.clear();
    }
    return read;
}

std::string whyNotRead(const StartFile& read) {
    switch (read.end) {
        case StartFile::End::Read:
            break;
        case StartFile::End::TooLarge:
            return "it is larger than " + sizeText(read.limit);
        case StartFile::End::NotPlain:
            return "it is not a plain file";
        case StartFile::End::Silent:
            return "nothing came through it for " +
                   (read.waitMilliseconds % 1000 == 0
                        ? std::to_string(read.waitMilliseconds / 1000) + " s"
                        : std::to_string(read.waitMilliseconds) + " ms");
        case StartFile::End::Stopped:
            return "the game was told to stop while it waited for it";
        case StartFile::End::Failed:
            return read.error == EISDIR ? "it is a directory" : std::strerror(read.error);
    }
    return {};
}

}  // namespace raft::device::file_io
