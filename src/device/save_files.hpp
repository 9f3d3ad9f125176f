#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "device/save_format.hpp"

// The files of the save beside the database: the key file, the dated copies kept aside,
// the lock that keeps a second game off the save, and the checks made before SQLite
// opens anything.
namespace raft::device::save_files {

namespace fs = std::filesystem;

bool isPresent(const fs::path& path);
fs::path withSuffix(fs::path path, const char* suffix);
// Local time as YYYYMMDD-HHMMSS, for the names of copies aside.
std::string timestamp();
// A name next to `path` for its dated copy that nothing uses yet.
fs::path asideName(const fs::path& path, const std::string& stamp);

// Creates the directory and any missing parent private to the user (0700); an existing
// directory keeps its mode. The problem, or nothing.
std::optional<std::string> createPrivateDirectory(const fs::path& directory);

// Makes an empty database file private to the user before SQLite creates it, since SQLite
// creates the file, and from it its -wal and -shm, as 0644.
void createPrivateFile(const fs::path& path);

// Why the game may not use `path` (a file that exists but that this user may not read and
// write, such as one left owned by root after a run with sudo), or nothing.
std::optional<std::string> permissionProblem(const fs::path& path);

// The same for the save directory itself: one this user may not enter, list or write
// (left root's 0700 by a `sudo` run) would have the game play from memory and lose it all.
std::optional<std::string> directoryPermissionProblem(const fs::path& directory);

// An exclusive lock on the save directory, held by the open descriptor for the life of the
// process; the kernel releases it when the game dies, however it dies.
class DirectoryLock {
  public:
    enum class Result { Locked, Busy, Failed };
    Result acquire(const fs::path& directory, std::string& problem);
    bool held() const { return fd_ >= 0; }
    DirectoryLock() = default;
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

  private:
    int fd_ = -1;
};

// Renames the database and its -wal and -shm to `aside` (plus the same suffixes), the
// database first. A note beside them (the database's name plus ".moving", holding the
// aside name) stands while they move, so that a kill in between is finished by the next
// start into the same dated set rather than leaving the log to go aside under another date.
bool moveAside(const fs::path& database, const fs::path& aside, std::string& problem);
// Finishes a move aside that a kill cut short, by its note; says so when there was one.
void finishInterruptedMove(const fs::path& database);
// Copies the database and its -wal byte for byte to `aside`, private to the user.
bool copyAside(const fs::path& database, const fs::path& aside, std::string& problem);

bool readWholeFile(const fs::path& path, std::string& bytes);
// Writes to a temporary file, syncs it and renames it into place.
bool writeFileDurably(const fs::path& path, std::string_view bytes, std::string& problem);

enum class KeyState { Ok, Missing, Bad };

struct KeyFile {
    KeyState state = KeyState::Missing;
    std::string problem;
    save_format::MasterKey bytes{};

    KeyFile() = default;
    KeyFile(const KeyFile&) = delete;
    KeyFile& operator=(const KeyFile&) = delete;
    ~KeyFile();
};

void readKeyFile(const fs::path& path, KeyFile& key);
// Writes a new random key, private from its first byte, and renames it into place, so a
// kill never leaves a half-written key under the real name.
bool createKeyFile(const fs::path& path, KeyFile& key, std::string& problem);

}  // namespace raft::device::save_files
