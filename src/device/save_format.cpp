/*
 * Turns saved values into the bytes of a row and back. Values go through appendValue and
 * decodeValue, and a protected one is also wrapped with its name, encrypted by Keys under a subkey
 * of the master key, and proven on opening to belong to the row id it was found under. The
 * plaintext passes through a scratch buffer that the caller lends. The rest handles the texts of
 * the two bookkeeping rows: names and seals have an encoder and a decoder each, and SealList edits
 * the seals text in place, relying on its entries staying sorted by id tag.
 */
#include "device/save_format.hpp"

#include <sodium.h>

#include <cstring>

#include "compat/numbers_text.hpp"

namespace raft::device::save_format {

namespace {

// The context and the subkey numbers feed every derivation in Keys, so changing any of them yields
// other keys, and rows already on disk stop opening. The numbers must also stay distinct, or two
// purposes would share one key.
constexpr const char kdfContext[crypto_kdf_CONTEXTBYTES + 1] = "raftsave";
constexpr std::uint64_t rowIdSubkey = 1;
constexpr std::uint64_t boxSubkey = 2;
constexpr std::uint64_t markSubkey = 3;
constexpr std::size_t tagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// The header states these sizes without including sodium; here they are held to the library's own,
// since the calls below pass buffers whose lengths sodium does not check.
static_assert(nonceBytes == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
static_assert(masterKeyBytes == crypto_kdf_KEYBYTES);
static_assert(crypto_generichash_KEYBYTES == 32);
static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == 32);

// typeOf() reads the type from the variant's index, and the file stores it.
template <ValueType type, class T>
constexpr bool holds =
    std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(type), Value>, T>;
static_assert(std::variant_size_v<Value> == 5 && holds<ValueType::Bool, bool> &&
                  holds<ValueType::Int, std::int32_t> && holds<ValueType::Float, float> &&
                  holds<ValueType::Double, double> && holds<ValueType::Text, std::string>,
              "ValueType must name the alternatives of Value in their order");

// Least significant byte first whatever the host's order, so 0x01020304 is stored as 04 03 02 01
// and a save reads the same on any machine.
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

// Each byte is widened before its shift: left as a promoted int, a top byte of 0x80 or more would
// be shifted into the sign bit. The caller makes sure that four bytes are there.
std::uint32_t readUint32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t readUint64(const unsigned char* p) {
    const std::uint64_t high = readUint32(p + 4);
    return high << 32 | readUint32(p);
}

}  // namespace

// No length is written, not even for text, so a value has to come last in whatever holds it: the
// reader takes all that remains as the value.
void appendValue(Bytes& out, const Value& value) {
    switch (typeOf(value)) {
        case ValueType::Bool:
            out.push_back(std::get<bool>(value) ? 1 : 0);
            break;
        case ValueType::Int:
            appendUint32(out, static_cast<std::uint32_t>(std::get<std::int32_t>(value)));
            break;
        case ValueType::Float:
            appendUint32(out, compat::bitCast<std::uint32_t>(std::get<float>(value)));
            break;
        case ValueType::Double:
            appendUint64(out, compat::bitCast<std::uint64_t>(std::get<double>(value)));
            break;
        case ValueType::Text: {
            const std::string& text = std::get<std::string>(value);
            out.insert(out.end(), text.begin(), text.end());
            break;
        }
    }
}

// Fixed-size types must match their size exactly, so a truncated or padded value is refused rather
// than half read.
std::optional<Value> decodeValue(std::int64_t type, std::span<const unsigned char> bytes) {
    const unsigned char* data = bytes.data();
    const std::size_t size = bytes.size();
    switch (type) {
        case static_cast<std::int64_t>(ValueType::Bool):
            // Only 0 and 1 count as a bool; a byte of 2 makes the row unreadable instead of
            // passing for true.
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
                return Value(std::in_place_type<float>, compat::bitCast<float>(readUint32(data)));
            }
            break;
        case static_cast<std::int64_t>(ValueType::Double):
            if (size == 8) {
                return Value(std::in_place_type<double>, compat::bitCast<double>(readUint64(data)));
            }
            break;
        // Any length will do, zero included, and the bytes are not checked for any encoding.
        case static_cast<std::int64_t>(ValueType::Text):
            return Value(std::in_place_type<std::string>, reinterpret_cast<const char*>(data),
                         size);
        default:
            break;
    }
    return std::nullopt;
}

// The master key is only read here, not kept, so the caller may wipe it once this returns.
Keys::Keys(const MasterKey& master) {
    crypto_kdf_derive_from_key(rowIdKey_.data(), rowIdKey_.size(), rowIdSubkey, kdfContext,
                               master.data());
    crypto_kdf_derive_from_key(boxKey_.data(), boxKey_.size(), boxSubkey, kdfContext,
                               master.data());
    crypto_kdf_derive_from_key(markKey_.data(), markKey_.size(), markSubkey, kdfContext,
                               master.data());
}

// sodium_memzero is used because a compiler may drop a plain memset on memory that is about to go
// away.
Keys::~Keys() {
    sodium_memzero(rowIdKey_.data(), rowIdKey_.size());
    sodium_memzero(boxKey_.data(), boxKey_.size());
    sodium_memzero(markKey_.data(), markKey_.size());
}

namespace {

// 24 - 8 = 16 random bytes come first, then the mark.
constexpr std::size_t nonceRandomBytes = nonceBytes - nonceMarkBytes;

// The mark of a nonce's random part; BLAKE2b gives no fewer than 16 bytes, of which the mark
// is the first.
std::array<unsigned char, crypto_generichash_BYTES_MIN> markOf(const unsigned char* nonce,
                                                               const unsigned char* key) {
    std::array<unsigned char, crypto_generichash_BYTES_MIN> mark{};
    static_assert(nonceMarkBytes <= crypto_generichash_BYTES_MIN);
    crypto_generichash(mark.data(), mark.size(), nonce, nonceRandomBytes, key, 32);
    return mark;
}

}  // namespace

// The random part must be filled in before this call, and the nonce marked before it is sealed
// with: the box carries a copy, and a later change to either part would not reach it.
void Keys::markNonce(unsigned char* nonce) const {
    const auto mark = markOf(nonce, markKey_.data());
    std::memcpy(nonce + nonceRandomBytes, mark.data(), nonceMarkBytes);
}

// Needs 24 readable bytes. A box begins with its nonce, so loadRows passes the start of the box
// itself.
bool Keys::isMarked(const unsigned char* nonce) const {
    const auto mark = markOf(nonce, markKey_.data());
    return sodium_memcmp(nonce + nonceRandomBytes, mark.data(), nonceMarkBytes) == 0;
}

// Keyed but without randomness: a name gives the same id each time, so its row can be found again,
// while the id alone does not show the name.
RowId Keys::rowIdOf(std::string_view name) const {
    RowId id{};
    crypto_generichash(id.data(), id.size(), reinterpret_cast<const unsigned char*>(name.data()),
                       name.size(), rowIdKey_.data(), rowIdKey_.size());
    return id;
}

namespace {

// The length goes first because a name may hold any byte, as the names row's leading NUL shows.
// For "hp" as an Int of 7 the plaintext is 02 00 00 00, 'h' 'p', the type byte, then 07 00 00 00:
// 11 bytes.
void startPlaintext(Bytes& scratch, std::string_view name, ValueType type) {
    scratch.clear();
    appendUint32(scratch, static_cast<std::uint32_t>(name.size()));
    scratch.insert(scratch.end(), name.begin(), name.end());
    scratch.push_back(static_cast<unsigned char>(type));
}

}  // namespace

// `id` must be rowIdOf(name); under any other id the box is written but open() refuses it.
void Keys::seal(std::string_view name, const Value& value, const RowId& id,
                const unsigned char* nonce, Bytes& box, Bytes& scratch) const {
    startPlaintext(scratch, name, typeOf(value));
    appendValue(scratch, value);
    sealPlaintext(id, nonce, box, scratch);
}

// Gives the same plaintext as seal() would for that text, without first copying it into a Value.
void Keys::sealText(std::string_view name, std::string_view text, const RowId& id,
                    const unsigned char* nonce, Bytes& box, Bytes& scratch) const {
    startPlaintext(scratch, name, ValueType::Text);
    scratch.insert(scratch.end(), text.begin(), text.end());
    sealPlaintext(id, nonce, box, scratch);
}

// `nonce` must not point into `box`, whose storage the resize may move, and must not repeat for
// another box under the same key, which the cipher's secrecy depends on.
void Keys::sealPlaintext(const RowId& id, const unsigned char* nonce, Bytes& box,
                         Bytes& scratch) const {
    // An 11-byte plaintext makes a box of 24 + 11 + 16 = 51 bytes.
    box.resize(nonceBytes + scratch.size() + tagBytes);
    std::memcpy(box.data(), nonce, nonceBytes);
    unsigned long long sealedSize = 0;
    // The id goes in as associated data: it is not stored in the box, yet decryption fails under a
    // different one.
    crypto_aead_xchacha20poly1305_ietf_encrypt(box.data() + nonceBytes, &sealedSize, scratch.data(),
                                               scratch.size(), id.data(), id.size(), nullptr,
                                               box.data(), boxKey_.data());
    sodium_memzero(scratch.data(), scratch.size());
}

std::optional<std::pair<std::string, Value>> Keys::open(std::span<const unsigned char> id,
                                                        std::span<const unsigned char> box,
                                                        Bytes& scratch) const {
    // Name length, type byte and tag: the least a sealed row can be.
    if (id.size() != rowIdBytes || box.size() < nonceBytes + tagBytes + 5) {
        return std::nullopt;
    }
    // At least 5 bytes after the check above, so the subtraction of 5 below cannot wrap.
    scratch.resize(box.size() - nonceBytes - tagBytes);
    unsigned long long openedSize = 0;
    const bool opened =
        crypto_aead_xchacha20poly1305_ietf_decrypt(
            scratch.data(), &openedSize, nullptr, box.data() + nonceBytes, box.size() - nonceBytes,
            id.data(), id.size(), box.data(), boxKey_.data()) == 0;
    std::optional<std::pair<std::string, Value>> result;
    if (opened) {
        const std::size_t nameSize = readUint32(scratch.data());
        // The length is checked before it is used as an offset. With 11 bytes, a name of up to 6
        // fits; a name of 2 puts the value at 4 + 2 + 1 = 7, leaving 4 bytes for it.
        if (nameSize <= scratch.size() - 5) {
            std::string name(reinterpret_cast<const char*>(scratch.data() + 4), nameSize);
            const RowId expected = rowIdOf(name);
            const std::size_t valueAt = 4 + nameSize + 1;
            std::optional<Value> value =
                decodeValue(scratch[valueAt - 1],
                            std::span(scratch.data() + valueAt, scratch.size() - valueAt));
            // Decryption ties the box to the id; this ties the name inside to it as well, so a row
            // cannot answer for a name that hashes elsewhere.
            if (sodium_memcmp(expected.data(), id.data(), rowIdBytes) == 0 && value) {
                result.emplace(std::move(name), std::move(*value));
            }
        }
    }
    // Reached whether or not the box opened; the returned name and value are copies of their own.
    sodium_memzero(scratch.data(), scratch.size());
    return result;
}

std::string encodeNames(const std::vector<std::string_view>& names) {
    Bytes bytes;
    for (const std::string_view name : names) {
        appendUint32(bytes, static_cast<std::uint32_t>(name.size()));
        bytes.insert(bytes.end(), name.begin(), name.end());
    }
    return std::string(bytes.begin(), bytes.end());
}

// An empty text is a valid, empty list, which loadSaved treats differently from no list at all.
std::optional<std::vector<std::string>> decodeNames(std::string_view text) {
    std::vector<std::string> names;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t left = text.size();
    while (left > 0) {
        if (left < 4) {
            return std::nullopt;
        }
        const std::size_t size = readUint32(p);
        // Written as a subtraction so that a huge length cannot overflow a sum. With 9 bytes left,
        // a length of 5 ends the list exactly and 6 is refused.
        if (size > left - 4) {
            return std::nullopt;
        }
        names.emplace_back(reinterpret_cast<const char*>(p + 4), size);
        p += 4 + size;
        left -= 4 + size;
    }
    return names;
}

// Entries are written in the order given; nothing is sorted here.
std::string encodeSeals(const std::vector<std::pair<SealTag, SealTag>>& seals) {
    std::string text;
    text.reserve(seals.size() * 2 * sealTagBytes);
    for (const auto& [id, nonce] : seals) {
        text.append(reinterpret_cast<const char*>(id.data()), id.size());
        text.append(reinterpret_cast<const char*>(nonce.data()), nonce.size());
    }
    return text;
}

std::optional<std::vector<std::pair<SealTag, SealTag>>> decodeSeals(std::string_view text) {
    constexpr std::size_t entry = 2 * sealTagBytes;
    // An entry is 16 bytes, so 32 bytes give two entries and 40 are refused. The order of the ids
    // is not checked.
    if (text.size() % entry != 0) {
        return std::nullopt;
    }
    std::vector<std::pair<SealTag, SealTag>> seals(text.size() / entry);
    for (std::size_t i = 0; i < seals.size(); ++i) {
        std::memcpy(seals[i].first.data(), text.data() + i * entry, sealTagBytes);
        std::memcpy(seals[i].second.data(), text.data() + i * entry + sealTagBytes, sealTagBytes);
    }
    return seals;
}

// A lower-bound search that returns a byte offset, not an index. With three entries, the id of the
// second gives 16, and an id above them all gives 48, the end of the text, so holdsAt() must be
// asked before the entry is read.
std::size_t SealList::entryAt(const SealTag& id) const {
    std::size_t low = 0;
    std::size_t high = size();
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (std::memcmp(text_.data() + middle * entryBytes, id.data(), id.size()) < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low * entryBytes;
}

bool SealList::holdsAt(std::size_t at, const SealTag& id) const {
    return at < text_.size() && std::memcmp(text_.data() + at, id.data(), id.size()) == 0;
}

// A new entry goes in where the search points, which keeps the order the next search needs; a
// listed one has just its nonce tag overwritten. Inserting can move the text, so a view taken
// earlier from text() must not be used afterwards.
void SealList::set(const SealTag& id, const SealTag& nonce) {
    const std::size_t at = entryAt(id);
    if (!holdsAt(at, id)) {
        text_.insert(at, reinterpret_cast<const char*>(id.data()), id.size());
        text_.insert(at + id.size(), nonce.size(), '\0');
    }
    std::memcpy(text_.data() + at + id.size(), nonce.data(), nonce.size());
}

// An id that is not listed is left alone, as repairAfterLoad needs: it erases each failed row, and
// loadRows lists only rows that passed.
void SealList::erase(const SealTag& id) {
    if (const std::size_t at = entryAt(id); holdsAt(at, id)) {
        text_.erase(at, entryBytes);
    }
}

}  // namespace raft::device::save_format
