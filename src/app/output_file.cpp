#include "app/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "device/file_io.hpp"

namespace raft::app {

namespace {

std::string reason(int error) {
    return std::strerror(error);
}

}  // namespace

std::optional<std::string> writeOutputFile(const std::filesystem::path& file,
                                           std::string_view bytes) {
    const std::string name = file.string();
    constexpr mode_t mode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
    // Made here (O_EXCL), or opened as it is: only the first may be removed after a
    // failure, since then it is surely a regular file of ours.
    bool created = false;
    int fd = -1;
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0) {
            created = true;
            break;
        }
        if (errno != EEXIST) {
            return reason(errno);
        }
        fd = ::open(name.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
        if (fd < 0 && errno != ENOENT) {  // ENOENT: removed in between; try again
            return reason(errno);
        }
    }
    if (fd < 0) {
        return reason(errno);
    }

    int error = device::file_io::writeAll(fd, bytes) ? 0 : errno;
    // Some file systems (NFS, FUSE) report a failed write only here. On Linux the
    // descriptor is gone after EINTR too, and local writes have reported already.
    if (::close(fd) != 0 && errno != EINTR && error == 0) {
        error = errno;
    }
    if (error == 0) {
        return std::nullopt;
    }
    if (created) {
        ::unlink(name.c_str());
    }
    return reason(error);
}

}  // namespace raft::app
