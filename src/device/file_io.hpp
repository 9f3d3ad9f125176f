#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// Whole reads and writes on a file descriptor, for the files the game writes itself (the
// save's copies and key, a run's dumps and screenshots) and the ones it reads in full.
namespace raft::device::file_io {

// Writes every byte, going on after interrupted and short writes. False, with errno set,
// when a write fails; a write that moves nothing is EIO.
bool writeAll(int fd, std::string_view bytes);

// Reads to the end of the file or until `limit` bytes, whichever comes first, into
// `bytes`. False, with errno set, when a read fails.
bool readUpTo(int fd, std::size_t limit, std::string& bytes);

// The same for a descriptor opened with O_NONBLOCK that may be a pipe: whenever nothing is
// there to read it waits up to `waitMilliseconds` for more, and gives up with ETIMEDOUT
// when nothing comes, so a pipe that nobody writes to cannot hang the reader; and with
// ECANCELED as soon as a stop is asked for (stop_request.hpp) while it waits. A pipe that
// no writer has opened yet reads as empty only once a writer has come and gone.
bool readUpToWaiting(int fd, std::size_t limit, std::string& bytes, int waitMilliseconds);

// How long a file the game is given at start may keep it waiting for its next bytes.
inline constexpr int startWaitMilliseconds = 5000;

// What reading a file given at start came to.
struct StartFile {
    enum class End {
        Read,      // `text` is the whole file
        TooLarge,  // it holds more than `limit` bytes
        NotPlain,  // a pipe, device or folder, where only a plain file will do
        Silent,    // a pipe that gave nothing for waitMilliseconds
        Stopped,   // a stop was asked for while it waited
        Failed,    // it did not open or read: `error` says why
    };
    End end = End::Failed;
    std::string text;
    int error = 0;
    std::size_t limit = 0;
    int waitMilliseconds = startWaitMilliseconds;
};

enum class Accept { AnyFile, PlainFileOnly };

// Every file the game reads at start (a QA script, a tuning sheet, a compared sheet, the
// settings) comes through here. It is opened without blocking, so a pipe with no writer
// cannot hold open() for ever, and read with readUpToWaiting: at most `limit` bytes, a
// pipe given up on after `waitMilliseconds` of silence (the game always waits
// startWaitMilliseconds; tests wait less), and the wait ended at once by a stop signal. A
// folder is never read.
StartFile readStartFile(const std::filesystem::path& file, std::size_t limit, Accept accept,
                        int waitMilliseconds = startWaitMilliseconds);

// Why `read` did not come to End::Read, as the end of "cannot read 'FILE': ...": "nothing
// came through it for 5 s", "it is larger than 1 MiB", the system's own reason.
std::string whyNotRead(const StartFile& read);

}  // namespace raft::device::file_io
