#pragma once

#include <filesystem>
#include <string>

#include "device/save_sqlite.hpp"

// Opening the save's database and checking it before the game trusts it: what a file that
// will not open, fails its check or belongs to another program looks like, and the steps
// that make a checked file ready for the game's commits. The layout is described at the
// head of save_store.cpp.
namespace raft::device::save_check {

inline constexpr int formatVersion = 2;

// The statements of the commit path, prepared once per connection.
struct CommitStatements {
    save_sqlite::Statement begin;
    save_sqlite::Statement commit;
    save_sqlite::Statement rollback;
    save_sqlite::Statement writePlain;
    save_sqlite::Statement writeProtected;
    // One protected row and the seals row in one statement: the whole of the usual
    // protected commit, without a BEGIN and COMMIT around it.
    save_sqlite::Statement writeProtectedAndSeals;
    save_sqlite::Statement removeProtected;
};

enum class Health { Ok, Corrupt, Unavailable };

struct Opened {
    save_sqlite::Database db;
    CommitStatements statements;
    Health health = Health::Ok;
    std::string problem;
    // Passed its check, so the rows can be read even when the file cannot be written.
    bool readable = false;
    int version = 0;
    bool hasProtectedRows = false;
};

// Opens the save and checks it without writing to it: until it has passed, the files are
// the player's as they were, and whatever goes aside must be exactly those.
Opened inspect(const std::filesystem::path& path);
// Makes a checked save ready for the game's writes: WAL mode, the tables of a new save,
// and the commit path.
Opened prepareForWriting(Opened opened);
// Opens the save only to read it, for when it cannot be written (see the definition).
save_sqlite::Database openForReading(const std::filesystem::path& path);
// Whether a rebuilt database image is a save this game can use, checked on a copy so the
// image never becomes the save unless it is one.
bool isUsableImage(const std::filesystem::path& path);

}  // namespace raft::device::save_check
