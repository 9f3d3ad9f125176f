/*
 * Keeps the player's data when the save on disk cannot be used as it stands: files are renamed or
 * copied to dated names, and a write-ahead log without its database is turned back into one where
 * possible. No state is held between calls, so order matters. The companions must be noted and the
 * log checked before SQLite opens the database, and a copy of lost values must be made before the
 * loader deletes the bad rows. Failures go back to the caller as text or a flag, except that
 * checkLog throws SaveRefused.
 */
#include "device/save_recovery.hpp"

#include <algorithm>
#include <system_error>

#include <spdlog/spdlog.h>

#include "device/log_text.hpp"
#include "device/save_check.hpp"
#include "device/save_store.hpp"
#include "device/save_wal.hpp"

namespace raft::device::save_recovery {

using save_files::isPresent;
using save_files::KeyState;
using save_files::withSuffix;

namespace {

// Rebuilds the database from a log that holds every page of it, and only when the result
// is a save this game can use.
bool recoverFrom(const fs::path& database, const std::string& log) {
    std::optional<std::string> image = save_wal::rebuild(log);
    // An SQLite file begins with a 100-byte header, so a shorter image cannot be a database, and
    // the writes to bytes 18 and 19 below rely on this check.
    if (!image || image->size() < 100) {
        return false;
    }
    // The rebuilt file says it is in WAL mode; reading it as a plain database needs no
    // log beside it. The game switches it back when it opens it.
    (*image)[18] = 1;
    (*image)[19] = 1;
    // The image is written and checked under a name of its own in the same directory, so the
    // save's real name never stands for a half-written or unusable file.
    const fs::path rebuilt = withSuffix(database, ".rebuilt");
    std::string problem;
    std::error_code ignored;
    if (!save_files::writeFileDurably(rebuilt, *image, problem) ||
        !save_check::isUsableImage(rebuilt)) {
        fs::remove(rebuilt, ignored);
        return false;
    }
    // The rename resets the error code when it succeeds, so the result below reflects this step
    // alone.
    fs::rename(rebuilt, database, ignored);
    return !ignored;
}

}  // namespace

Companions noteCompanions(const fs::path& database) {
    return {isPresent(withSuffix(database, "-wal")), isPresent(withSuffix(database, "-shm"))};
}

std::optional<std::string> moveAside(const fs::path& database, const fs::path& keyPath,
                                     const Companions& before, const std::string& problem,
                                     save_files::KeyFile& key) {
    std::error_code ignored;
    // A log that SQLite created and left empty is removed. One with content stays even if it is
    // new, and a missing file reports an error size rather than 0, so nothing is removed then.
    if (!before.log && fs::file_size(withSuffix(database, "-wal"), ignored) == 0) {
        fs::remove(withSuffix(database, "-wal"), ignored);
    }
    if (!before.index) {
        fs::remove(withSuffix(database, "-shm"), ignored);
    }
    // Save and key share one timestamp, so the two copies can be matched later.
    const std::string stamp = save_files::timestamp();
    const fs::path aside = save_files::asideName(database, stamp);
    std::string error;
    bool moved = save_files::moveAside(database, aside, error);
    std::string keyNote;
    // The key follows only once the save itself has moved: a bad key left beside a save still in
    // place changes nothing. Marking it Missing lets settleKey create a new one without trying to
    // move the old one again.
    if (moved && key.state == KeyState::Bad && isPresent(keyPath)) {
        const fs::path keyAside = save_files::asideName(keyPath, stamp);
        std::error_code keyError;
        fs::rename(keyPath, keyAside, keyError);
        moved = !keyError;
        error = keyError.message();
        keyNote = " and its key file to " + printable(keyAside.string());
        key.state = KeyState::Missing;
    }
    if (!moved) {
        return "the save " + printable(database.string()) + " cannot be used (" + problem +
               ") nor moved aside: " + error;
    }
    spdlog::error("the save {} cannot be used ({}); moved it to {}{} and starting a new game",
                  printable(database.string()), problem, printable(aside.string()), keyNote);
    return std::nullopt;
}

// The log is read into memory first, because the rebuild needs its bytes after the file itself has
// been moved away.
void checkLog(const fs::path& database) {
    const fs::path log = withSuffix(database, "-wal");
    std::string bytes;
    if (!isPresent(log) || !save_files::readWholeFile(log, bytes) || bytes.empty()) {
        return;
    }
    std::error_code ec;
    // A zero-length database counts as lost, the same as a missing one.
    const bool noDatabase = !isPresent(database) || (fs::file_size(database, ec) == 0 && !ec);
    const auto asideName = [&] { return save_files::asideName(database, save_files::timestamp()); };
    std::string problem;
    if (noDatabase) {
        const fs::path aside = asideName();
        // This has to be settled before the move, after which the database would look missing in
        // both cases.
        const char* what = isPresent(database) ? "is empty" : "is missing";
        if (!save_files::moveAside(database, aside, problem)) {
            // Playing a new game over the log would lose what it holds.
            throw SaveRefused("the save " + printable(database.string()) + " " + what +
                              " beside its write-ahead log, which cannot be moved aside: " +
                              problem + "; the game does not start, so that nothing is lost");
        }
        // Moving the old files has freed the save's name for the rebuilt one. If the rebuild fails
        // the name stays free, and openChecked creates an empty file there for a new game.
        const std::string outcome = recoverFrom(database, bytes)
                                        ? "rebuilt the save from the log's last commit"
                                        : "the log does not hold the whole save, so a new "
                                          "game starts";
        spdlog::error("the save {} {} beside a write-ahead log of {} bytes; moved them to {}; {}",
                      printable(database.string()), what, bytes.size(), printable(aside.string()),
                      outcome);
        return;
    }
    const save_wal::Scan scan = save_wal::scan(bytes);
    if (scan.framesAfterDamage == 0) {
        return;
    }
    const fs::path aside = asideName();
    // The live save is copied here, not moved, since it still opens at its last good commit. A
    // failed copy is logged and does not stop the game.
    const bool copied = save_files::copyAside(database, aside, problem);
    spdlog::error(
        "the save's write-ahead log {} is damaged: the save opens at its last good commit "
        "and {} later frame(s) are lost; {}",
        printable(log.string()), scan.framesAfterDamage,
        copied ? "the save as it was is kept at " + printable(aside.string())
               : "no copy could be kept: " + problem);
}

// The key's state is left as it was, so settleKey goes on to create a new key at the path this
// rename frees.
std::optional<std::string> moveKeyAside(const fs::path& keyPath, const save_files::KeyFile& key) {
    const fs::path keyAside = save_files::asideName(keyPath, save_files::timestamp());
    std::error_code moveError;
    fs::rename(keyPath, keyAside, moveError);
    if (moveError) {
        return "the save key " + printable(keyPath.string()) + " " + key.problem +
               " and cannot be moved aside: " + moveError.message();
    }
    spdlog::warn("the save key {} {}; moved it to {} and making a new one",
                 printable(keyPath.string()), key.problem, printable(keyAside.string()));
    return std::nullopt;
}

// When this returns false, loadSaved forgets the failed row ids, so the repair leaves those rows
// in the save as the last trace of the values.
bool reportLostValues(const fs::path& database, std::size_t failedRows, std::size_t missingNames,
                      bool listLost) {
    const fs::path aside = save_files::asideName(database, save_files::timestamp());
    std::string problem;
    const bool copied = save_files::copyAside(database, aside, problem);
    if (!copied) {
        spdlog::error("could not keep a copy of the save at {}: {}", printable(aside.string()),
                      problem);
    }
    const std::string kept =
        copied ? "; the save as it was is kept at " + printable(aside.string()) : "";
    // With only the list gone there is no value to count, and the general warning would report 0
    // failed values.
    if (listLost && missingNames == 0 && failedRows == 0) {
        spdlog::warn("the list of protected saved values was removed outside the game{}", kept);
    } else {
        warnLostValues(failedRows, missingNames, kept);
    }
    return copied;
}

void warnLostValues(std::size_t failedRows, std::size_t missingNames,
                    const std::string& whatWasKept) {
    // Protected names stay out of the log as they stay out of the file; the count and the
    // copy aside are what the player needs.
    spdlog::warn(
        "{} protected saved value(s) failed their integrity check (changed or removed outside "
        "the game) and read as never written{}",
        std::max(failedRows, missingNames), whatWasKept);
}

}  // namespace raft::device::save_recovery
