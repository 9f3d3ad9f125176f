#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "device/save_store.hpp"

// The bytes of one saved row, as pure functions: no file, no database. The layout is
// described at the head of save_store.cpp.
namespace raft::device::save_format {

using Bytes = std::vector<unsigned char>;

inline constexpr std::size_t rowIdBytes = 32;
inline constexpr std::size_t nonceBytes = 24;
inline constexpr std::size_t masterKeyBytes = 32;
using RowId = std::array<unsigned char, rowIdBytes>;
using MasterKey = std::array<unsigned char, masterKeyBytes>;

// The name under which the protected table keeps the list of every protected key it
// holds, so a row deleted outside the game is noticed. It starts with a NUL byte, which no
// key name of the game has.
inline constexpr std::string_view namesRowKey{"\0names", 6};
// The name of the row that seals which box each protected row holds now: for every row,
// the first sealTagBytes of its id and of the nonce of its current box. A box copied back
// from an older save of the same install opens, but not under the nonce listed here.
inline constexpr std::string_view sealsRowKey{"\0seals", 6};
inline constexpr std::size_t sealTagBytes = 8;
// The end of a nonce that marks its box as written by a game that keeps the seals row.
inline constexpr std::size_t nonceMarkBytes = 8;
static_assert(sealTagBytes + nonceMarkBytes <= nonceBytes,
              "the seals list the random part of a nonce, not its mark");
using SealTag = std::array<unsigned char, sealTagBytes>;

// A value's bytes in a row (either table), appended to `out`.
void appendValue(Bytes& out, const Value& value);
// The value of a row with the given type column and bytes, or nothing when they do not
// make one of that type.
std::optional<Value> decodeValue(std::int64_t type, std::span<const unsigned char> bytes);

// The two subkeys of an install's master key.
class Keys {
  public:
    explicit Keys(const MasterKey& master);
    ~Keys();
    Keys(const Keys&) = delete;
    Keys& operator=(const Keys&) = delete;

    RowId rowIdOf(std::string_view name) const;
    // Seals a name and its value into a row's box under a 24-byte nonce. `scratch` holds
    // the plaintext meanwhile and is wiped before returning.
    void seal(std::string_view name, const Value& value, const RowId& id,
              const unsigned char* nonce, Bytes& box, Bytes& scratch) const;
    // As seal() for a Text value, from the text's bytes as they stand.
    void sealText(std::string_view name, std::string_view text, const RowId& id,
                  const unsigned char* nonce, Bytes& box, Bytes& scratch) const;
    // Fills the last nonceMarkBytes of a nonce with a mark keyed on its random first bytes,
    // and tells whether a nonce bears one: the trace, in every box, of a game that seals.
    void markNonce(unsigned char* nonce) const;
    bool isMarked(const unsigned char* nonce) const;
    // The name and value in a protected row, or nothing when the row does not pass: a box
    // edited, moved onto another row's id, or cut short.
    std::optional<std::pair<std::string, Value>> open(std::span<const unsigned char> id,
                                                      std::span<const unsigned char> box,
                                                      Bytes& scratch) const;

  private:
    // Encrypts the plaintext in `scratch` into `box`, then wipes it.
    void sealPlaintext(const RowId& id, const unsigned char* nonce, Bytes& box,
                       Bytes& scratch) const;

    std::array<unsigned char, 32> rowIdKey_{};
    std::array<unsigned char, 32> boxKey_{};
    std::array<unsigned char, 32> markKey_{};
};

// The list of protected key names as the names row stores it (each name as its length,
// u32 LE, then its bytes), and back; nothing when the text is not such a list.
std::string encodeNames(const std::vector<std::string_view>& names);
std::optional<std::vector<std::string>> decodeNames(std::string_view text);

// The seals row's text (each row as its id tag, then its nonce tag, in id order) and back;
// nothing when the text is not such a list.
std::string encodeSeals(const std::vector<std::pair<SealTag, SealTag>>& seals);
std::optional<std::vector<std::pair<SealTag, SealTag>>> decodeSeals(std::string_view text);

// The seals row's text as it is written, kept up to date entry by entry: a commit that
// writes one protected row changes that row's nonce tag in place and seals the text as it
// stands, rather than building the list anew.
class SealList {
  public:
    void clear() { text_.clear(); }
    // Lists `nonce` for the row with this id tag, in place of what it listed for it.
    void set(const SealTag& id, const SealTag& nonce);
    void erase(const SealTag& id);
    std::size_t size() const { return text_.size() / entryBytes; }
    // The text in the layout of encodeSeals.
    std::string_view text() const { return text_; }

  private:
    static constexpr std::size_t entryBytes = 2 * sealTagBytes;
    // Where the entry for `id` is, or would go to keep the list in id order.
    std::size_t entryAt(const SealTag& id) const;
    bool holdsAt(std::size_t at, const SealTag& id) const;

    std::string text_;
};

}  // namespace raft::device::save_format
