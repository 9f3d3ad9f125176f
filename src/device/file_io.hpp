#pragma once

#include <cstddef>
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
// when nothing comes, so a pipe that nobody writes to cannot hang the reader. A pipe that
// no writer has opened yet reads as empty only once a writer has come and gone.
bool readUpToWaiting(int fd, std::size_t limit, std::string& bytes, int waitMilliseconds);

}  // namespace raft::device::file_io
