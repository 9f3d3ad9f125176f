#include "device/save_store.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <system_error>
#include <unordered_set>
#include <vector>

#include <spdlog/spdlog.h>

// The save on disk
// ----------------
// save.db is an SQLite database in WAL mode with synchronous=NORMAL: a killed game loses
// nothing it committed, and only a power cut can lose the frames since the last
// checkpoint (never mixing two frames). PRAGMA user_version is the format version, 1.
// New files use 1 KiB pages; both tables are WITHOUT ROWID, so a commit of one value
// appends a single page to the WAL.
//
//   plain(key TEXT PRIMARY KEY, type INTEGER, value BLOB) WITHOUT ROWID
//   protected(id BLOB PRIMARY KEY, box BLOB) WITHOUT ROWID
//
// type is ValueType. Values of both tables are stored as bytes, so a float comes back with
// the very bits it was written with (SQLite would turn a NaN REAL into NULL):
//   Bool 1 byte 0/1, Int 4 bytes two's complement, Float IEEE binary32, Double binary64,
//   all little-endian; Text the UTF-8 bytes with no terminator.
//
// save.key holds the 32 random bytes of this install's master key (mode 0600). Two
// subkeys come from it with crypto_kdf_derive_from_key, context "raftsave":
//   id        = BLAKE2b-256 of the key name keyed with subkey 1, so a write of the same
//               name replaces its row while the name itself never reaches the disk;
//   box       = nonce (24 random bytes) || XChaCha20-Poly1305-IETF ciphertext and tag,
//               under subkey 2, with the row's id as additional data, over
//   plaintext = name length (u32 LE) || name || type (1 byte) || value bytes.
// A box that fails to open, or opens to a name whose id is not the row's, was edited or
// moved outside the game and reads as never written. The row is kept until the game
// writes that key again.
//
// A save that cannot be used is renamed to save.db.corrupt-YYYYMMDD-HHMMSS, its -wal and
// -shm files renamed to the same name plus -wal and -shm so that sqlite3 still opens it
// as it was; an unusable key file goes to save.key.corrupt-YYYYMMDD-HHMMSS.

namespace raft::device {

namespace fs = std::filesystem;

// typeOf() reads the type from the variant's index, and the file stores it.
template <ValueType type, class T>
constexpr bool holds =
    std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(type), Value>, T>;
static_assert(std::variant_size_v<Value> == 5 && holds<ValueType::Bool, bool> &&
                  holds<ValueType::Int, std::int32_t> && holds<ValueType::Float, float> &&
                  holds<ValueType::Double, double> && holds<ValueType::Text, std::string>,
              "ValueType must name the alternatives of Value in their order");

bool sameBits(const Value& a, const Value& b) {
    if (a.index() != b.index()) {
        return false;
    }
    if (const float* f = std::get_if<float>(&a)) {
        return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    }
    if (const double* d = std::get_if<double>(&a)) {
        return std::bit_cast<std::uint64_t>(*d) ==
               std::bit_cast<std::uint64_t>(std::get<double>(b));
    }
    return a == b;
}

ValueType typeOf(const Value& value) {
    return static_cast<ValueType>(value.index());
}

namespace {

constexpr int formatVersion = 1;
constexpr const char kdfContext[crypto_kdf_CONTEXTBYTES + 1] = "raftsave";
constexpr std::uint64_t rowIdSubkey = 1;
constexpr std::uint64_t boxSubkey = 2;
constexpr std::size_t rowIdBytes = 32;
constexpr std::size_t nonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t tagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr std::size_t masterKeyBytes = crypto_kdf_KEYBYTES;
constexpr std::size_t subkeyBytes = 32;
static_assert(subkeyBytes == crypto_generichash_KEYBYTES);
static_assert(subkeyBytes == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);

using Bytes = std::vector<unsigned char>;
using RowId = std::array<unsigned char, rowIdBytes>;

const std::string emptyText;

// --- value bytes ---

void appendUint32(Bytes& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<unsigned char>(v >> shift));
    }
}

void appendUint64(Bytes& out, std::uint64_t v) {
    for (int shift = 0; shift < 64; shift += 8) {
        out.push_back(static_cast<unsigned char>(v >> shift));
    }
}

std::uint32_t readUint32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t readUint64(const unsigned char* p) {
    const std::uint64_t high = readUint32(p + 4);
    return high << 32 | readUint32(p);
}

void appendValue(Bytes& out, const Value& value) {
    switch (typeOf(value)) {
        case ValueType::Bool:
            out.push_back(std::get<bool>(value) ? 1 : 0);
            break;
        case ValueType::Int:
            appendUint32(out, static_cast<std::uint32_t>(std::get<std::int32_t>(value)));
            break;
        case ValueType::Float:
            appendUint32(out, std::bit_cast<std::uint32_t>(std::get<float>(value)));
            break;
        case ValueType::Double:
            appendUint64(out, std::bit_cast<std::uint64_t>(std::get<double>(value)));
            break;
        case ValueType::Text: {
            const std::string& text = std::get<std::string>(value);
            out.insert(out.end(), text.begin(), text.end());
            break;
        }
    }
}

std::optional<Value> decodeValue(std::int64_t type, const unsigned char* data, std::size_t size) {
    switch (type) {
        case static_cast<std::int64_t>(ValueType::Bool):
            if (size == 1 && data[0] <= 1) {
                return Value(std::in_place_type<bool>, data[0] == 1);
            }
            break;
        case static_cast<std::int64_t>(ValueType::Int):
            if (size == 4) {
                return Value(std::in_place_type<std::int32_t>,
                             static_cast<std::int32_t>(readUint32(data)));
            }
            break;
        case static_cast<std::int64_t>(ValueType::Float):
            if (size == 4) {
                return Value(std::in_place_type<float>, std::bit_cast<float>(readUint32(data)));
            }
            break;
        case static_cast<std::int64_t>(ValueType::Double):
            if (size == 8) {
                return Value(std::in_place_type<double>, std::bit_cast<double>(readUint64(data)));
            }
            break;
        case static_cast<std::int64_t>(ValueType::Text):
            return Value(std::in_place_type<std::string>, reinterpret_cast<const char*>(data),
                         size);
        default:
            break;
    }
    return std::nullopt;
}

template <class T>
const T* lookup(const ValueMap& values, std::string_view key) {
    const auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}

// --- files ---

std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

bool isPresent(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

fs::path withSuffix(fs::path path, const char* suffix) {
    path += suffix;
    return path;
}

// A name next to `path` for its dated copy that nothing uses yet.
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

// --- SQLite ---

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

bool isCorruption(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

Statement prepare(sqlite3* db, const char* sql, int& rc, bool persistent = false) {
    sqlite3_stmt* raw = nullptr;
    rc = sqlite3_prepare_v3(db, sql, -1, persistent ? SQLITE_PREPARE_PERSISTENT : 0, &raw, nullptr);
    return Statement(raw);
}

// Steps a statement that returns no rows and resets it for the next use.
int run(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc == SQLITE_ROW ? SQLITE_DONE : rc;
}

int execute(sqlite3* db, const char* sql) {
    int rc = SQLITE_OK;
    Statement statement = prepare(db, sql, rc);
    return rc == SQLITE_OK ? run(statement.get()) : rc;
}

// SQLite's report of a damaged file spans lines; the log gets one line per event.
std::string oneLine(std::string_view text) {
    constexpr std::size_t longest = 200;
    std::string line;
    for (const char c : text.substr(0, longest)) {
        line += c == '\n' || c == '\r' ? ' ' : c;
    }
    return text.size() > longest ? line + "..." : line;
}

// The first column of the first row of a one-row query such as a pragma.
std::optional<std::string> queryText(sqlite3* db, const char* sql, int& rc) {
    Statement statement = prepare(db, sql, rc);
    if (rc != SQLITE_OK) {
        return std::nullopt;
    }
    rc = sqlite3_step(statement.get());
    if (rc != SQLITE_ROW) {
        return std::nullopt;
    }
    const unsigned char* text = sqlite3_column_text(statement.get(), 0);
    std::string result = text == nullptr ? std::string() : reinterpret_cast<const char*>(text);
    rc = SQLITE_OK;
    return result;
}

// The statements of the commit path, prepared once per connection.
struct CommitStatements {
    Statement begin;
    Statement commit;
    Statement rollback;
    Statement writePlain;
    Statement writeProtected;
};

enum class Health { Ok, Corrupt, Unavailable };

struct Opened {
    Database db;
    CommitStatements statements;
    Health health = Health::Ok;
    std::string problem;
    // Unavailable for writing but passed its check, so the rows can still be read.
    bool readable = false;
    bool hasProtectedRows = false;
};

Opened failed(Opened opened, int rc, std::string problem) {
    opened.health = isCorruption(rc) ? Health::Corrupt : Health::Unavailable;
    opened.problem = std::move(problem);
    return opened;
}

std::string errorText(sqlite3* db, int rc) {
    if (db != nullptr && sqlite3_errcode(db) == rc) {
        return sqlite3_errmsg(db);
    }
    return sqlite3_errstr(rc);
}

// Opens the save for writing: checks it, switches it to WAL, creates the tables of a new
// save and prepares the commit path.
Opened openForWriting(const fs::path& path) {
    Opened opened;
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    opened.db.reset(raw);
    if (rc != SQLITE_OK) {
        return failed(std::move(opened), rc, errorText(raw, rc));
    }
    sqlite3* db = raw;
    sqlite3_extended_result_codes(db, 1);

    const std::optional<std::string> check = queryText(db, "PRAGMA quick_check", rc);
    if (!check) {
        return failed(std::move(opened), rc, errorText(db, rc));
    }
    if (*check != "ok") {
        opened.health = Health::Corrupt;
        opened.problem = "it failed its integrity check: " + oneLine(*check);
        return opened;
    }

    const std::optional<std::string> version = queryText(db, "PRAGMA user_version", rc);
    if (!version) {
        return failed(std::move(opened), rc, errorText(db, rc));
    }
    if (std::atoi(version->c_str()) > formatVersion) {
        opened.health = Health::Corrupt;
        opened.problem = "it was written by a newer version of the game";
        return opened;
    }

    opened.readable = true;
    if (sqlite3_db_readonly(db, "main") == 1) {
        opened.health = Health::Unavailable;
        opened.problem = "the file is read-only";
        return opened;
    }
    // Small pages: a frame's commit appends one page to the WAL, so the page size is what
    // a commit writes. It only takes for a new file, before WAL mode writes the header.
    if ((rc = execute(db, "PRAGMA page_size = 1024")) != SQLITE_DONE) {
        return failed(std::move(opened), rc, errorText(db, rc));
    }
    const std::optional<std::string> mode = queryText(db, "PRAGMA journal_mode = WAL", rc);
    if (!mode) {
        return failed(std::move(opened), rc, errorText(db, rc));
    }
    if (*mode != "wal") {
        opened.health = Health::Unavailable;
        opened.problem = "it cannot be switched to write-ahead logging";
        return opened;
    }
    // A checkpoint costs two fsyncs however much it copies (the save is a few pages), so
    // let the WAL grow to 4 MB of frames (a minute of play at 60 commits a second) first.
    for (const char* sql : {"PRAGMA synchronous = NORMAL", "PRAGMA wal_autocheckpoint = 4000"}) {
        if ((rc = execute(db, sql)) != SQLITE_DONE) {
            return failed(std::move(opened), rc, errorText(db, rc));
        }
    }

    if (*version == "0") {
        // A new save (or an empty file). One transaction, so a kill leaves no half schema.
        for (const char* sql :
             {"BEGIN IMMEDIATE",
              "CREATE TABLE IF NOT EXISTS plain(key TEXT PRIMARY KEY, type INTEGER, value BLOB) "
              "WITHOUT ROWID",
              "CREATE TABLE IF NOT EXISTS protected(id BLOB PRIMARY KEY, box BLOB) WITHOUT ROWID",
              "PRAGMA user_version = 1", "COMMIT"}) {
            if ((rc = execute(db, sql)) != SQLITE_DONE) {
                const std::string problem = errorText(db, rc);
                execute(db, "ROLLBACK");
                return failed(std::move(opened), rc, problem);
            }
        }
    }

    CommitStatements& s = opened.statements;
    struct Wanted {
        Statement* statement;
        const char* sql;
    };
    for (const Wanted& wanted : {
             Wanted{&s.begin, "BEGIN IMMEDIATE"},
             Wanted{&s.commit, "COMMIT"},
             Wanted{&s.rollback, "ROLLBACK"},
             Wanted{&s.writePlain,
                    "INSERT OR REPLACE INTO plain(key, type, value) VALUES (?1, ?2, ?3)"},
             Wanted{&s.writeProtected, "INSERT OR REPLACE INTO protected(id, box) VALUES (?1, ?2)"},
         }) {
        *wanted.statement = prepare(db, wanted.sql, rc, true);
        if (rc != SQLITE_OK) {
            // Tables of another shape: some other program's database, not a save of ours.
            if ((rc & 0xff) == SQLITE_ERROR) {
                opened.health = Health::Corrupt;
                opened.problem = "it is not a save of this game: " + errorText(db, rc);
                return opened;
            }
            return failed(std::move(opened), rc, errorText(db, rc));
        }
    }

    const std::optional<std::string> any =
        queryText(db, "SELECT EXISTS (SELECT 1 FROM protected)", rc);
    if (!any) {
        return failed(std::move(opened), rc, errorText(db, rc));
    }
    opened.hasProtectedRows = *any == "1";
    return opened;
}

// The save as a "file:" URI, for the query parameters only a URI can carry.
std::string fileUri(const fs::path& path) {
    std::string uri = "file:";
    for (const char c : path.string()) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || std::strchr("/-._~", c) != nullptr) {
            uri += c;
        } else {
            uri += fmt::format("%{:02X}", byte);
        }
    }
    return uri;
}

// Opens the save only to read it, for when it cannot be written: a read-only directory
// cannot hold the -shm file that WAL mode wants, and then only an immutable open reads it.
// That open ignores a -wal file, so it is not tried when one is there.
Database openForReading(const fs::path& path) {
    for (const bool immutable : {false, true}) {
        if (immutable && isPresent(withSuffix(path, "-wal"))) {
            break;
        }
        const std::string name = immutable ? fileUri(path) + "?immutable=1" : path.string();
        const int flags =
            SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | (immutable ? SQLITE_OPEN_URI : 0);
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
        Database db(raw);
        if (rc == SQLITE_OK) {
            const std::optional<std::string> check = queryText(raw, "PRAGMA quick_check", rc);
            if (check && *check == "ok") {
                return db;
            }
        }
    }
    return Database{};
}

// --- key file ---

enum class KeyState { Ok, Missing, Bad };

struct KeyFile {
    KeyState state = KeyState::Missing;
    std::string problem;
    std::array<unsigned char, masterKeyBytes> bytes{};

    KeyFile() = default;
    KeyFile(const KeyFile&) = delete;
    KeyFile& operator=(const KeyFile&) = delete;
    ~KeyFile() { sodium_memzero(bytes.data(), bytes.size()); }
};

std::string errnoText(int error) {
    return std::generic_category().message(error);
}

void readKeyFile(const fs::path& path, KeyFile& key) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        key.state = error == ENOENT ? KeyState::Missing : KeyState::Bad;
        key.problem = "cannot be read: " + errnoText(error);
        return;
    }
    struct stat info {};
    key.state = KeyState::Bad;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        key.problem = "is not a regular file";
    } else if (info.st_size != static_cast<off_t>(masterKeyBytes)) {
        key.problem = "has the wrong length";
    } else {
        std::size_t done = 0;
        while (done < masterKeyBytes) {
            const ssize_t n = ::read(fd, key.bytes.data() + done, masterKeyBytes - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        if (done == masterKeyBytes) {
            key.state = KeyState::Ok;
        } else {
            key.problem = "cannot be read completely";
        }
    }
    ::close(fd);
}

// Writes a new key to a temporary file that is private from its first byte, then renames
// it into place, so a kill never leaves a half-written key under the real name.
bool createKeyFile(const fs::path& path, KeyFile& key, std::string& problem) {
    crypto_kdf_keygen(key.bytes.data());
    fs::path temporary = path;
    temporary += ".tmp";
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        problem = "cannot create " + temporary.string() + ": " + errnoText(errno);
        return false;
    }
    bool ok = ::fchmod(fd, 0600) == 0;
    std::size_t done = 0;
    while (ok && done < masterKeyBytes) {
        const ssize_t n = ::write(fd, key.bytes.data() + done, masterKeyBytes - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        done += ok ? static_cast<std::size_t>(n) : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    const int error = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        problem = "cannot write " + path.string() + ": " + errnoText(ok ? errno : error);
        ::unlink(temporary.c_str());
        return false;
    }
    // Make the rename itself durable before any protected row depends on it.
    const int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    key.state = KeyState::Ok;
    return true;
}

struct Subkeys {
    std::array<unsigned char, subkeyBytes> rowId{};
    std::array<unsigned char, subkeyBytes> box{};

    void derive(const KeyFile& key) {
        crypto_kdf_derive_from_key(rowId.data(), rowId.size(), rowIdSubkey, kdfContext,
                                   key.bytes.data());
        crypto_kdf_derive_from_key(box.data(), box.size(), boxSubkey, kdfContext, key.bytes.data());
    }
    void wipe() {
        sodium_memzero(rowId.data(), rowId.size());
        sodium_memzero(box.data(), box.size());
    }
};

}  // namespace

// --- the store ---

void warnUnreadableProtected(std::size_t count, const std::string& whatWasKept) {
    spdlog::warn(
        "{} protected saved value(s) failed their integrity check and read as never written{}",
        count, whatWasKept);
}

void removeProtectedRows(sqlite3* db, const std::vector<Bytes>& ids) {
    int rc = SQLITE_OK;
    Statement remove = prepare(db, "DELETE FROM protected WHERE id = ?", rc);
    for (const Bytes& id : ids) {
        if (rc != SQLITE_OK) {
            break;
        }
        sqlite3_bind_blob(remove.get(), 1, id.data(), static_cast<int>(id.size()),
                          SQLITE_TRANSIENT);
        rc = run(remove.get());
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    if (rc != SQLITE_OK) {
        // They stay, and are only copied aside again at the next start.
        spdlog::warn("could not remove the unreadable protected values: {}", errorText(db, rc));
    }
}

struct SaveStore::Impl {
    using PendingSet = std::unordered_set<std::string_view>;

    fs::path directory;
    fs::path databasePath;
    fs::path keyPath;

    // Declared before the statements so they are finalized before it closes.
    Database db;
    CommitStatements statements;
    Subkeys subkeys;
    bool hasSubkeys = false;

    PendingSet pendingPlain;
    PendingSet pendingProtected;
    // A warning about saving has been logged; the next success says it works again.
    bool saveFailing = false;
    // A save file was there at launch but could not be read at all.
    bool unreadSave = false;
    // Protected rows of the last load that opened with the key, and those that did not.
    std::size_t protectedRowsOpened = 0;
    std::size_t protectedRowsFailed = 0;
    std::vector<Bytes> failedRowIds;

    Bytes valueBytes;
    Bytes plaintext;
    Bytes box;
    Bytes nonces;

    ~Impl() { subkeys.wipe(); }

    bool unavailable(const std::string& problem) {
        if (!saveFailing) {
            spdlog::warn("cannot save the game ({}); playing on from memory and retrying", problem);
            saveFailing = true;
        }
        return false;
    }

    // Renames the save (and the key file when it is bad) to dated names and says where.
    bool moveAside(const std::string& problem, KeyFile& key) {
        const std::string stamp = timestamp();
        const fs::path aside = asideName(databasePath, stamp);
        std::error_code error;
        fs::rename(databasePath, aside, error);
        for (const char* suffix : {"-wal", "-shm"}) {
            const fs::path companion = withSuffix(databasePath, suffix);
            if (!error && isPresent(companion)) {
                fs::rename(companion, withSuffix(aside, suffix), error);
            }
        }
        std::string keyNote;
        if (!error && key.state == KeyState::Bad && isPresent(keyPath)) {
            const fs::path keyAside = asideName(keyPath, stamp);
            fs::rename(keyPath, keyAside, error);
            keyNote = " and its key file to " + keyAside.string();
            key.state = KeyState::Missing;
        }
        if (error) {
            return unavailable("the save " + databasePath.string() + " cannot be used (" + problem +
                               ") nor moved aside: " + error.message());
        }
        spdlog::error("the save {} cannot be used ({}); moved it to {}{} and starting a new game",
                      databasePath.string(), problem, aside.string(), keyNote);
        return true;
    }

    // Keeps a dated copy of the save as it is now, for a save that is still used but lost
    // values on loading; the copy is what the player can go back to.
    std::optional<fs::path> copyAside(sqlite3* from) {
        const fs::path aside = asideName(databasePath, timestamp());
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(aside.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 nullptr);
        Database to(raw);
        if (rc == SQLITE_OK) {
            sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from, "main");
            if (backup == nullptr) {
                rc = sqlite3_errcode(to.get());
            } else {
                rc = sqlite3_backup_step(backup, -1);
                const int finished = sqlite3_backup_finish(backup);
                rc = rc == SQLITE_DONE ? finished : rc;
            }
        }
        if (rc != SQLITE_OK) {
            spdlog::error("could not keep a copy of the save at {}: {}", aside.string(),
                          errorText(to.get(), rc));
            to.reset();
            std::error_code ignored;
            fs::remove(aside, ignored);
            return std::nullopt;
        }
        return aside;
    }

    RowId rowIdOf(std::string_view key) const {
        RowId id{};
        crypto_generichash(id.data(), id.size(), reinterpret_cast<const unsigned char*>(key.data()),
                           key.size(), subkeys.rowId.data(), subkeys.rowId.size());
        return id;
    }

    void seal(std::string_view key, const Value& value, const RowId& id,
              const unsigned char* nonce) {
        plaintext.clear();
        appendUint32(plaintext, static_cast<std::uint32_t>(key.size()));
        plaintext.insert(plaintext.end(), key.begin(), key.end());
        plaintext.push_back(static_cast<unsigned char>(typeOf(value)));
        appendValue(plaintext, value);

        box.resize(nonceBytes + plaintext.size() + tagBytes);
        std::memcpy(box.data(), nonce, nonceBytes);
        unsigned long long sealedSize = 0;
        crypto_aead_xchacha20poly1305_ietf_encrypt(
            box.data() + nonceBytes, &sealedSize, plaintext.data(), plaintext.size(), id.data(),
            id.size(), nullptr, box.data(), subkeys.box.data());
    }

    // The name and value inside a protected row, or nothing when the row does not pass.
    std::optional<std::pair<std::string, Value>> unseal(const unsigned char* id, std::size_t idSize,
                                                        const unsigned char* sealed,
                                                        std::size_t sealedSize) {
        if (idSize != rowIdBytes || sealedSize < nonceBytes + tagBytes + 5) {
            return std::nullopt;
        }
        plaintext.resize(sealedSize - nonceBytes - tagBytes);
        unsigned long long openedSize = 0;
        if (crypto_aead_xchacha20poly1305_ietf_decrypt(
                plaintext.data(), &openedSize, nullptr, sealed + nonceBytes,
                sealedSize - nonceBytes, id, idSize, sealed, subkeys.box.data()) != 0) {
            return std::nullopt;
        }
        const std::size_t nameSize = readUint32(plaintext.data());
        if (nameSize > plaintext.size() - 5) {
            return std::nullopt;
        }
        std::string name(reinterpret_cast<const char*>(plaintext.data() + 4), nameSize);
        const RowId expected = rowIdOf(name);
        if (sodium_memcmp(expected.data(), id, rowIdBytes) != 0) {
            return std::nullopt;
        }
        const std::size_t valueAt = 4 + nameSize + 1;
        std::optional<Value> value = decodeValue(plaintext[valueAt - 1], plaintext.data() + valueAt,
                                                 plaintext.size() - valueAt);
        if (!value) {
            return std::nullopt;
        }
        return std::pair{std::move(name), std::move(*value)};
    }
};

SaveStore::SaveStore()
    : plain_(*this, false), protected_(*this, true), impl_(std::make_unique<Impl>()) {}

SaveStore::~SaveStore() {
    try {
        if (hasPendingWrites()) {
            commit();
        }
    } catch (...) {
        // Best effort: nothing may escape a destructor.
    }
}

std::unique_ptr<SaveStore> SaveStore::openInMemory() {
    if (sodium_init() < 0) {
        spdlog::error("libsodium failed to start");
    }
    return std::unique_ptr<SaveStore>(new SaveStore());
}

std::unique_ptr<SaveStore> SaveStore::open(const std::filesystem::path& directory) {
    auto store = openInMemory();
    Impl& s = *store->impl_;
    s.directory = directory;
    s.databasePath = directory / "save.db";
    s.keyPath = directory / "save.key";
    store->connect(true);
    return store;
}

const std::filesystem::path& SaveStore::databasePath() const {
    return impl_->databasePath;
}

bool SaveStore::hasPendingWrites() const {
    return !impl_->pendingPlain.empty() || !impl_->pendingProtected.empty();
}

void SaveStore::markDirty(bool isProtected, std::string_view key) {
    (isProtected ? impl_->pendingProtected : impl_->pendingPlain).insert(key);
}

bool SaveStore::connect(bool loadExisting) {
    Impl& s = *impl_;
    std::error_code ec;
    fs::create_directories(s.directory, ec);
    if (ec) {
        return s.unavailable("cannot create the save directory " + s.directory.string() + ": " +
                             ec.message());
    }

    KeyFile key;
    readKeyFile(s.keyPath, key);
    if (s.unreadSave && isPresent(s.databasePath)) {
        // The save could not be read at launch, so the game has been playing a new one in
        // memory; writing that over the old save would lose it.
        if (!s.moveAside("it could not be read when the game started", key)) {
            return false;
        }
    }
    Opened opened = openForWriting(s.databasePath);
    if (opened.health == Health::Ok && opened.hasProtectedRows && key.state != KeyState::Ok) {
        opened.health = Health::Corrupt;
        opened.problem = "it holds protected values but their key file " +
                         (key.state == KeyState::Missing ? std::string("is missing") : key.problem);
    }
    if (opened.health == Health::Corrupt) {
        const std::string problem = opened.problem;
        opened = Opened{};  // closes the file before it is renamed
        if (!s.moveAside(problem, key)) {
            return false;
        }
        opened = openForWriting(s.databasePath);
        if (opened.health == Health::Corrupt) {
            opened.health = Health::Unavailable;
        }
    }

    if (opened.health == Health::Unavailable) {
        if (loadExisting) {
            // Still show the player their save, even when it cannot be written for now.
            Database reader = opened.readable ? std::move(opened.db) : Database{};
            if (!reader && isPresent(s.databasePath)) {
                opened.db.reset();
                reader = openForReading(s.databasePath);
            }
            if (reader) {
                if (key.state == KeyState::Ok) {
                    s.subkeys.derive(key);
                    s.hasSubkeys = true;
                }
                loadRows(reader.get());
                if (s.protectedRowsFailed > 0) {
                    // Nothing can be copied or removed on a disk that takes no writes.
                    warnUnreadableProtected(s.protectedRowsFailed, "");
                }
            } else {
                s.unreadSave = isPresent(s.databasePath);
            }
        }
        return s.unavailable("cannot write " + s.databasePath.string() + ": " + opened.problem);
    }

    if (key.state == KeyState::Bad && isPresent(s.keyPath)) {
        // No protected row depends on it, so nothing is lost by replacing it; keep it anyway.
        const fs::path keyAside = asideName(s.keyPath, timestamp());
        std::error_code moveError;
        fs::rename(s.keyPath, keyAside, moveError);
        if (moveError) {
            return s.unavailable("the save key " + s.keyPath.string() + " " + key.problem +
                                 " and cannot be moved aside: " + moveError.message());
        }
        spdlog::warn("the save key {} {}; moved it to {} and making a new one", s.keyPath.string(),
                     key.problem, keyAside.string());
    }
    if (key.state != KeyState::Ok) {
        std::string problem;
        if (!createKeyFile(s.keyPath, key, problem)) {
            return s.unavailable(problem);
        }
        spdlog::info("created a new save key {}", s.keyPath.string());
    }
    s.subkeys.derive(key);
    s.hasSubkeys = true;

    if (loadExisting) {
        loadRows(opened.db.get());
        if (s.protectedRowsFailed > 0 && s.protectedRowsOpened == 0) {
            // Not one protected value opens: the key file is not the one this save was
            // written with. The save is no use with it, so it goes aside with the key.
            plain_.values_.clear();
            protected_.values_.clear();
            opened = Opened{};
            key.state = KeyState::Bad;
            if (!s.moveAside(
                    "none of its protected values opens with the key file " + s.keyPath.string(),
                    key)) {
                return false;
            }
            return connect(true);
        }
        if (s.protectedRowsFailed > 0) {
            const auto copy = s.copyAside(opened.db.get());
            warnUnreadableProtected(
                s.protectedRowsFailed,
                copy ? "; the save as it was is kept at " + copy->string() : std::string());
            if (copy) {
                // The copy holds them; dropped here, they are not copied again at every start.
                removeProtectedRows(opened.db.get(), s.failedRowIds);
            }
        }
    } else {
        // Saving starts late (the disk was not writable at launch): everything in memory is
        // newer than whatever the file may hold.
        for (const auto& entry : plain_.values_) {
            s.pendingPlain.insert(entry.first);
        }
        for (const auto& entry : protected_.values_) {
            s.pendingProtected.insert(entry.first);
        }
    }
    s.unreadSave = false;
    s.db = std::move(opened.db);
    s.statements = std::move(opened.statements);
    return true;
}

void SaveStore::loadRows(sqlite3* db) {
    Impl& s = *impl_;
    const auto blobOf = [](sqlite3_stmt* row, int column) {
        return std::pair{static_cast<const unsigned char*>(sqlite3_column_blob(row, column)),
                         static_cast<std::size_t>(sqlite3_column_bytes(row, column))};
    };
    const auto forEachRow = [db](const char* sql, const char* what, const auto& use) {
        int rc = SQLITE_OK;
        Statement rows = prepare(db, sql, rc);
        while (rc == SQLITE_OK && (rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
            use(rows.get());
            rc = SQLITE_OK;
        }
        if (rc != SQLITE_DONE) {
            // What was read so far stays; the rest of the game goes on without it.
            spdlog::warn("could not read every {} saved value: {}", what, errorText(db, rc));
        }
    };

    forEachRow("SELECT key, type, value FROM plain", "plain", [&](sqlite3_stmt* row) {
        const unsigned char* name = sqlite3_column_text(row, 0);
        std::string key = name == nullptr ? std::string()
                                          : std::string(reinterpret_cast<const char*>(name),
                                                        sqlite3_column_bytes(row, 0));
        const auto [data, size] = blobOf(row, 2);
        std::optional<Value> value = decodeValue(sqlite3_column_int64(row, 1), data, size);
        if (value) {
            plain_.values_.insert_or_assign(std::move(key), std::move(*value));
        } else {
            spdlog::warn("the saved value '{}' is unreadable and is ignored", key);
        }
    });
    if (!s.hasSubkeys) {
        return;
    }
    s.protectedRowsOpened = 0;
    s.protectedRowsFailed = 0;
    s.failedRowIds.clear();
    forEachRow("SELECT id, box FROM protected", "protected", [&](sqlite3_stmt* row) {
        const auto [id, idSize] = blobOf(row, 0);
        const auto [box, boxSize] = blobOf(row, 1);
        auto entry = s.unseal(id, idSize, box, boxSize);
        if (entry) {
            protected_.values_.insert_or_assign(std::move(entry->first), std::move(entry->second));
            ++s.protectedRowsOpened;
        } else {
            ++s.protectedRowsFailed;
            s.failedRowIds.emplace_back(id, id + idSize);
        }
    });
    sodium_memzero(s.plaintext.data(), s.plaintext.size());
}

bool SaveStore::commit() {
    Impl& s = *impl_;
    if (s.databasePath.empty()) {
        s.pendingPlain.clear();
        s.pendingProtected.clear();
        return true;
    }
    if (!hasPendingWrites()) {
        return true;
    }
    if (!s.db && !connect(false)) {
        return false;
    }
    if (!writePending()) {
        return false;
    }
    s.pendingPlain.clear();
    s.pendingProtected.clear();
    if (s.saveFailing) {
        s.saveFailing = false;
        spdlog::info("saving works again ({})", s.databasePath.string());
    }
    return true;
}

bool SaveStore::writePending() {
    Impl& s = *impl_;
    sqlite3* db = s.db.get();
    CommitStatements& st = s.statements;
    const auto fail = [&](int rc) {
        const std::string problem = errorText(db, rc);
        if (sqlite3_get_autocommit(db) == 0) {
            run(st.rollback.get());
        }
        return s.unavailable("cannot write " + s.databasePath.string() + ": " + problem);
    };
    // A zero-length blob must still point somewhere, or SQLite stores NULL.
    static constexpr unsigned char nothing = 0;

    int rc = run(st.begin.get());
    if (rc != SQLITE_DONE) {
        return fail(rc);
    }
    for (const std::string_view key : s.pendingPlain) {
        const Value& value = plain_.values_.find(key)->second;
        s.valueBytes.clear();
        appendValue(s.valueBytes, value);
        sqlite3_stmt* write = st.writePlain.get();
        sqlite3_bind_text(write, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(write, 2, static_cast<int>(typeOf(value)));
        sqlite3_bind_blob(write, 3, s.valueBytes.empty() ? &nothing : s.valueBytes.data(),
                          static_cast<int>(s.valueBytes.size()), SQLITE_STATIC);
        if ((rc = run(write)) != SQLITE_DONE) {
            return fail(rc);
        }
    }
    // Every row gets its own random nonce; drawing them in one call saves a system call
    // per row.
    s.nonces.resize(s.pendingProtected.size() * nonceBytes);
    if (!s.nonces.empty()) {
        randombytes_buf(s.nonces.data(), s.nonces.size());
    }
    const unsigned char* nonce = s.nonces.data();
    for (const std::string_view key : s.pendingProtected) {
        const RowId id = s.rowIdOf(key);
        s.seal(key, protected_.values_.find(key)->second, id, nonce);
        nonce += nonceBytes;
        sqlite3_stmt* write = st.writeProtected.get();
        sqlite3_bind_blob(write, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
        sqlite3_bind_blob(write, 2, s.box.data(), static_cast<int>(s.box.size()), SQLITE_STATIC);
        rc = run(write);
        if (rc != SQLITE_DONE) {
            return fail(rc);
        }
    }
    sodium_memzero(s.plaintext.data(), s.plaintext.size());
    if ((rc = run(st.commit.get())) != SQLITE_DONE) {
        return fail(rc);
    }
    return true;
}

// --- views ---

bool StoreView::getBool(std::string_view key) const {
    const bool* value = lookup<bool>(values_, key);
    return value != nullptr && *value;
}

std::int32_t StoreView::getInt(std::string_view key) const {
    const std::int32_t* value = lookup<std::int32_t>(values_, key);
    return value != nullptr ? *value : 0;
}

float StoreView::getFloat(std::string_view key) const {
    const float* value = lookup<float>(values_, key);
    return value != nullptr ? *value : 0.0f;
}

double StoreView::getDouble(std::string_view key) const {
    const double* value = lookup<double>(values_, key);
    return value != nullptr ? *value : 0.0;
}

const std::string& StoreView::getText(std::string_view key) const {
    const std::string* value = lookup<std::string>(values_, key);
    return value != nullptr ? *value : emptyText;
}

void StoreView::setBool(std::string_view key, bool value) {
    set(key, Value(std::in_place_type<bool>, value));
}

void StoreView::setInt(std::string_view key, std::int32_t value) {
    set(key, Value(std::in_place_type<std::int32_t>, value));
}

void StoreView::setFloat(std::string_view key, float value) {
    set(key, Value(std::in_place_type<float>, value));
}

void StoreView::setDouble(std::string_view key, double value) {
    set(key, Value(std::in_place_type<double>, value));
}

void StoreView::setText(std::string_view key, std::string_view value) {
    // Most frames write back the text they read; skip building a string for those.
    if (const std::string* current = lookup<std::string>(values_, key);
        current != nullptr && *current == value) {
        return;
    }
    set(key, Value(std::in_place_type<std::string>, value));
}

bool StoreView::has(std::string_view key) const {
    return values_.find(key) != values_.end();
}

const Value* StoreView::find(std::string_view key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void StoreView::set(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        it = values_.emplace(std::string(key), std::move(value)).first;
    } else if (sameBits(it->second, value)) {
        // Unchanged values are not written again: many frames write back what they read.
        return;
    } else {
        it->second = std::move(value);
    }
    owner_.markDirty(protected_, it->first);
}

}  // namespace raft::device
