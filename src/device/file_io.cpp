#include "device/file_io.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace raft::device::file_io {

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
            pollfd ready{.fd = fd, .events = POLLIN, .revents = 0};
            const int polled = ::poll(&ready, 1, waitMilliseconds);
            if (polled < 0 && errno == EINTR) {
                continue;
            }
            if (polled < 0) {
                return false;
            }
            if (polled == 0) {
                errno = ETIMEDOUT;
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

}  // namespace raft::device::file_io
