/*
 * Does the POSIX file work around the save's database: private directories and files, the
 * directory lock, setting a database aside by rename or by copy, and reading and writing the key.
 * Content that must survive a crash goes through writeFileDurably, which syncs a temporary file,
 * renames it over the target and syncs the directory; the key file and the note of a move both
 * take that path. moveAside leaves its note while it renames and finishInterruptedMove works from
 * it, so the latter has to run before a new database is created under the same name. Failures come
 * back as return values, mostly with a problem text for the player.
 */
#include "device/save_files.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "device/file_io.hpp"
#include "device/log_text.hpp"

namespace raft::device::save_files {

namespace {

std::string errnoText(int error) {
    return std::generic_category().message(error);
}

// A rename or a new file is sure to outlast a power cut only once its directory is synced too.
// This is best effort: a failure to open or sync is not reported.
void syncDirectory(const fs::path& directory) {
    const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// Writes `bytes` to a new file at `path`, mode 0600; the file is synced and closed.
bool writeNewFile(const fs::path& path, std::string_view bytes, std::string& problem) {
    // O_EXCL refuses a name that is already taken, even by a dangling link, so nothing is
    // overwritten. The mode is given at creation, which leaves no moment when another user could
    // open the file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        problem = "cannot create " + printable(path.string()) + ": " + errnoText(errno);
        return false;
    }
    bool ok = file_io::writeAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved before close() can replace the errno of a failed write or sync.
    const int error = errno;
    // close() stands to the left of && so that it runs even after a failed write; the other way
    // round, the descriptor would leak.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        problem = "cannot write " + printable(path.string()) + ": " + errnoText(error);
        ::unlink(path.c_str());
    }
    return ok;
}

}  // namespace

// Looks at the name itself and not through a link, so a dangling link counts as present. A path
// that cannot be examined counts as absent.
bool isPresent(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

fs::path withSuffix(fs::path path, const char* suffix) {
    path += suffix;
    return path;
}

std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// For a database "db" and the stamp 20250102-030405 this tries db.corrupt-20250102-030405, then
// the same with -2, -3 and so on. A leftover "-wal" also rules a name out, since SQLite would pair
// that log with the new copy. The name is not reserved, only free at the time of the check.
fs::path asideName(const fs::path& path, const std::string& stamp) {
    for (int n = 1;; ++n) {
        fs::path candidate = path;
        candidate +=
            n == 1 ? fmt::format(".corrupt-{}", stamp) : fmt::format(".corrupt-{}-{}", stamp, n);
        if (!isPresent(candidate) && !isPresent(withSuffix(candidate, "-wal"))) {
            return candidate;
        }
    }
}

// Works from the top down, since mkdir makes one level at a time: with only /a in place, /a/b/c
// first makes /a/b. The recursion ends at the first existing directory, at an empty parent, or at
// the root, which is its own parent.
std::optional<std::string> createPrivateDirectory(const fs::path& directory) {
    std::error_code ec;
    if (fs::is_directory(directory, ec)) {
        return std::nullopt;
    }
    const fs::path parent = directory.parent_path();
    if (!parent.empty() && parent != directory) {
        if (auto problem = createPrivateDirectory(parent)) {
            return problem;
        }
    }
    // EEXIST is let through because another process may have made the directory since the check
    // above; the test below then decides whether it really is one.
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        return "cannot create the save directory " + printable(directory.string()) + ": " +
               errnoText(errno);
    }
    if (!fs::is_directory(directory, ec)) {
        return "cannot create the save directory " + printable(directory.string()) +
               ": something else is in its place";
    }
    return std::nullopt;
}

// With O_EXCL an existing database is neither truncated nor given another mode. Failure is not
// reported.
void createPrivateFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::close(fd);
    }
}

std::optional<std::string> permissionProblem(const fs::path& path) {
    struct stat info {};
    // A missing file is no permission problem.
    if (::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
        return std::nullopt;
    }
    // access() judges by the real user id, the same one the message prints with getuid(). Errors
    // other than EACCES and EPERM are not about ownership or mode, so the advice to chown would
    // not fit them.
    if (::access(path.c_str(), R_OK | W_OK) == 0 || (errno != EACCES && errno != EPERM)) {
        // A read-only disk (EROFS) is not the user's to fix: the game plays on from memory.
        return std::nullopt;
    }
    const fs::path directory = path.parent_path();
    return fmt::format(
        "the save file {} may not be read and written by this user (owner uid {}, mode {:o}); "
        "the game leaves it as it is. Give it back with: sudo chown -R {}:{} {}",
        printable(path.string()), info.st_uid, info.st_mode & 07777, ::getuid(), ::getgid(),
        printable(directory.string()));
}

// Uses stat() and not lstat(), so a save directory reached through a link is judged by the
// directory it leads to.
std::optional<std::string> directoryPermissionProblem(const fs::path& directory) {
    struct stat info {};
    if (::stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return std::nullopt;
    }
    // Search permission is needed to reach the files inside, and write permission to create and
    // rename them, which SQLite's log and the moves aside depend on.
    if (::access(directory.c_str(), R_OK | W_OK | X_OK) == 0 ||
        (errno != EACCES && errno != EPERM)) {
        return std::nullopt;
    }
    return fmt::format(
        "the save directory {} may not be entered and written by this user (owner uid {}, "
        "mode {:o}); the game leaves it as it is. Give it back with: sudo chown -R {}:{} {}",
        printable(directory.string()), info.st_uid, info.st_mode & 07777, ::getuid(), ::getgid(),
        printable(directory.string()));
}

DirectoryLock::Result DirectoryLock::acquire(const fs::path& directory, std::string& problem) {
    // Once the lock is held, a further call succeeds without looking at `directory`, so one object
    // serves one directory.
    if (fd_ >= 0) {
        return Result::Locked;
    }
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        problem = "cannot open the save directory " + printable(directory.string()) + ": " +
                  errnoText(errno);
        return Result::Failed;
    }
    // flock() ties the lock to this open descriptor, so it must stay open; O_CLOEXEC keeps
    // programs started by the game from inheriting it. LOCK_NB makes a taken lock an answer at
    // once instead of a wait.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        // Only EWOULDBLOCK means that someone else holds the lock. Other errors, such as a file
        // system without locks, give Failed, so the caller can tell the two apart.
        if (error == EWOULDBLOCK) {
            problem = "another copy of the game is already playing the save in " +
                      printable(directory.string()) +
                      "; close it first, or give this one its own --data-dir";
            return Result::Busy;
        }
        problem = "cannot lock the save directory " + printable(directory.string()) + ": " +
                  errnoText(error);
        return Result::Failed;
    }
    fd_ = fd;
    return Result::Locked;
}

DirectoryLock::~DirectoryLock() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

namespace {

fs::path moveNoteOf(const fs::path& database) {
    return withSuffix(database, ".moving");
}

// Renames whichever of the set is still in place; the first failure stops it.
bool moveSet(const fs::path& database, const fs::path& aside, std::error_code& error) {
    // The presence checks let a second run pick up where the first stopped: if the database was
    // already renamed, it is skipped and only its companions move. They also matter because
    // rename() would silently replace an existing target.
    if (isPresent(database) && !isPresent(aside)) {
        fs::rename(database, aside, error);
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path companion = withSuffix(database, suffix);
        // Without the test of `error`, a database that failed to move would lose its log to the
        // aside name, and with it any commits not yet in the main file.
        if (!error && isPresent(companion) && !isPresent(withSuffix(aside, suffix))) {
            fs::rename(companion, withSuffix(aside, suffix), error);
        }
    }
    return !error;
}

}  // namespace

bool moveAside(const fs::path& database, const fs::path& aside, std::string& problem) {
    // Without the note (a disk too full for it) the files still move; only a kill in the
    // middle could then split them.
    std::string noted;
    // The note has to be on disk before the first rename. It holds the bare file name, which
    // finishInterruptedMove joins to the database's directory again.
    const bool hasNote = writeFileDurably(moveNoteOf(database), aside.filename().string(), noted);
    std::error_code error;
    // On failure the note stays, so finishInterruptedMove can take up the rest.
    if (!moveSet(database, aside, error)) {
        problem = error.message();
        return false;
    }
    // The renames are synced before the note goes; otherwise a power cut could keep the removal of
    // the note but lose a rename.
    syncDirectory(database.parent_path());
    if (hasNote) {
        ::unlink(moveNoteOf(database).c_str());
        syncDirectory(database.parent_path());
    }
    return true;
}

void finishInterruptedMove(const fs::path& database) {
    const fs::path note = moveNoteOf(database);
    std::string name;
    if (!isPresent(note) || !readWholeFile(note, name)) {
        return;
    }
    // Only a dated name of this save, beside it: the note is ours, but is read as outside text.
    const std::string prefix = database.filename().string() + ".corrupt-";
    // With the prefix required and '/' refused, the target stays in the save's directory. A null
    // byte would end the path early in the system call, so the name used would differ from the one
    // checked.
    const bool plain = name.starts_with(prefix) && name.find('/') == std::string::npos &&
                       name.find('\0') == std::string::npos;
    std::error_code error;
    // The note is unlinked afterwards whatever the outcome, a refused name or a failed rename
    // included.
    if (plain && moveSet(database, database.parent_path() / name, error)) {
        spdlog::warn("a move of the save aside was cut short; finished it into {}",
                     printable((database.parent_path() / name).string()));
    }
    ::unlink(note.c_str());
    syncDirectory(database.parent_path());
}

bool copyAside(const fs::path& database, const fs::path& aside, std::string& problem) {
    std::vector<std::pair<fs::path, fs::path>> copies{{database, aside}};
    std::error_code ec;
    // On error file_size() returns the largest value, which is above zero, so `ec` must be tested
    // as well. The log is copied because it may hold commits that the main file lacks; a missing
    // or empty one is left out.
    if (fs::file_size(withSuffix(database, "-wal"), ec) > 0 && !ec) {
        copies.emplace_back(withSuffix(database, "-wal"), withSuffix(aside, "-wal"));
    }
    for (const auto& [from, to] : copies) {
        std::string bytes;
        if (!readWholeFile(from, bytes)) {
            problem = "cannot read " + printable(from.string()) + ": " + errnoText(errno);
        } else if (writeNewFile(to, bytes, problem)) {
            continue;
        }
        std::error_code ignored;
        fs::remove(aside, ignored);
        fs::remove(withSuffix(aside, "-wal"), ignored);
        return false;
    }
    syncDirectory(database.parent_path());
    return true;
}

bool readWholeFile(const fs::path& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = file_io::readUpTo(fd, std::string::npos, bytes);
    // Kept across close() because copyAside builds its message from errno after this returns.
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

bool writeFileDurably(const fs::path& path, std::string_view bytes, std::string& problem) {
    // The temporary file lies beside the target, so the rename stays within one file system and a
    // reader finds either the old content or the new. A leftover from an earlier run is unlinked
    // first, as writeNewFile refuses an existing name.
    const fs::path temporary = withSuffix(path, ".tmp");
    ::unlink(temporary.c_str());
    if (!writeNewFile(temporary, bytes, problem)) {
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        problem = "cannot write " + printable(path.string()) + ": " + errnoText(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    syncDirectory(path.parent_path());
    return true;
}

// sodium_memzero is used because a compiler may drop a plain memset on an object about to die.
KeyFile::~KeyFile() {
    sodium_memzero(bytes.data(), bytes.size());
}

void readKeyFile(const fs::path& path, KeyFile& key) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // Only a file that does not exist is Missing. Any other failure is Bad, which tells a key
        // that was never made from one that is there but cannot be used.
        key.state = error == ENOENT ? KeyState::Missing : KeyState::Bad;
        key.problem = "cannot be read: " + errnoText(error);
        return;
    }
    struct stat info {};
    // Bad holds until every byte has been read. A short read can leave part of a key in `bytes`,
    // so they count only when the state is Ok.
    key.state = KeyState::Bad;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        key.problem = "is not a regular file";
    } else if (info.st_size != static_cast<off_t>(key.bytes.size())) {
        key.problem = "has the wrong length";
    } else {
        std::size_t done = 0;
        while (done < key.bytes.size()) {
            const ssize_t n = ::read(fd, key.bytes.data() + done, key.bytes.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // Zero means the file ended early, for instance because it was shortened after
            // fstat().
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        if (done == key.bytes.size()) {
            key.state = KeyState::Ok;
        } else {
            key.problem = "cannot be read completely";
        }
    }
    ::close(fd);
}

// The rename replaces a key already at `path`, and rows sealed under the old key can then no
// longer be opened, so call this only when no key there is still needed. On failure `key` holds
// the new bytes but its state is unchanged.
bool createKeyFile(const fs::path& path, KeyFile& key, std::string& problem) {
    crypto_kdf_keygen(key.bytes.data());
    const std::string_view bytes(reinterpret_cast<const char*>(key.bytes.data()), key.bytes.size());
    // The rename is synced before any protected row comes to depend on the key.
    if (!writeFileDurably(path, bytes, problem)) {
        return false;
    }
    key.state = KeyState::Ok;
    return true;
}

}  // namespace raft::device::save_files
