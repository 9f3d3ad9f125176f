// The save's rows as SaveStore reads them back from save.db (the layout is described at
// the head of src/device/save_store.cpp), through the pure functions of
// device/save_format.hpp. Each input is read four ways:
//
//   plain row      the first byte (signed) is the type column, the rest the value blob:
//                  decodeValue(type, bytes);
//   protected row  the first 32 bytes are the id, the rest the box, as a file edited
//                  outside the game holds them: Keys::open must refuse it;
//   sealed row     the whole input is a box's plaintext (name length u32 LE, name, type
//                  byte, value bytes), sealed here under a fixed install key and the id of
//                  its name, as the game would have written it: Keys::open must give back
//                  exactly what the plaintext holds, or nothing when it holds no value;
//   names row      the whole input as the text of the "\0names" row: decodeNames.

#include <sodium.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/save_format.hpp"
#include "device/save_store.hpp"
#include "fuzz_check.hpp"

namespace {

namespace format = raft::device::save_format;
using format::Bytes;
using raft::device::Value;
using raft::device::ValueType;

constexpr std::size_t maxInput = 64 * 1024;

// A fixed install key and nonce: every run seals the same plaintext into the same box.
format::MasterKey masterKey() {
    format::MasterKey key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<unsigned char>(0xA0 + i);
    }
    return key;
}
const unsigned char nonce[format::nonceBytes] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                                 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};

format::Keys* keys = nullptr;
// The box subkey, derived as save_store.cpp says: subkey 2 of the master key, context
// "raftsave". The fuzzer seals with it directly so that it can seal any plaintext, not
// only the well-formed ones Keys::seal writes.
unsigned char boxKey[crypto_aead_xchacha20poly1305_ietf_KEYBYTES];

std::uint32_t readUint32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// How many bytes the documented layout gives a value of this type; nullopt for text (any).
std::optional<std::size_t> valueBytes(std::int64_t type) {
    switch (type) {
        case static_cast<std::int64_t>(ValueType::Bool):
            return 1;
        case static_cast<std::int64_t>(ValueType::Int):
        case static_cast<std::int64_t>(ValueType::Float):
            return 4;
        case static_cast<std::int64_t>(ValueType::Double):
            return 8;
        default:
            return std::nullopt;
    }
}

// Decoding is the exact inverse of appendValue: a value comes back only from bytes of the
// documented layout, and writing it again gives those very bytes.
void checkPlainRow(std::int64_t type, std::span<const unsigned char> bytes) {
    const auto value = format::decodeValue(type, bytes);
    const bool known = type >= 0 && type <= static_cast<std::int64_t>(ValueType::Text);
    bool layout = false;
    if (type == static_cast<std::int64_t>(ValueType::Text)) {
        layout = true;
    } else if (known) {
        layout = bytes.size() == *valueBytes(type) &&
                 (type != static_cast<std::int64_t>(ValueType::Bool) || bytes[0] <= 1);
    }
    check(value.has_value() == layout, "a plain row is read against its documented layout");
    if (!value) {
        return;
    }
    check(static_cast<std::int64_t>(raft::device::typeOf(*value)) == type,
          "a plain row reads as another type");
    Bytes again;
    format::appendValue(again, *value);
    check(std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()),
          "a plain row is written back with other bytes");
    // A type column that only agrees in its low bits is not that type.
    for (const std::int64_t alias : {type + (std::int64_t{1} << 32), type + 256, type - 256,
                                     type + std::numeric_limits<std::int64_t>::min()}) {
        check(!format::decodeValue(alias, bytes), "a type column is read by its low bits");
    }
}

void checkForgedRow(std::span<const unsigned char> input) {
    const std::size_t idSize = std::min(input.size(), format::rowIdBytes);
    Bytes scratch;
    check(!keys->open(input.first(idSize), input.subspan(idSize), scratch),
          "a protected row not sealed by the game opens");
}

Bytes seal(std::span<const unsigned char> plaintext, const format::RowId& id) {
    Bytes box(format::nonceBytes + plaintext.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES);
    std::memcpy(box.data(), nonce, format::nonceBytes);
    unsigned long long sealedSize = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(box.data() + format::nonceBytes, &sealedSize,
                                               plaintext.data(), plaintext.size(), id.data(),
                                               id.size(), nullptr, nonce, boxKey);
    return box;
}

void checkSealedRow(std::span<const unsigned char> plaintext) {
    // What the plaintext holds, by the documented layout.
    std::optional<std::string> name;
    std::optional<Value> value;
    if (plaintext.size() >= 5) {
        const std::size_t nameSize = readUint32(plaintext.data());
        if (nameSize <= plaintext.size() - 5) {
            name.emplace(reinterpret_cast<const char*>(plaintext.data() + 4), nameSize);
            value = format::decodeValue(plaintext[4 + nameSize], plaintext.subspan(5 + nameSize));
        }
    }
    const format::RowId id = keys->rowIdOf(name ? *name : std::string_view());
    const Bytes box = seal(plaintext, id);

    Bytes scratch;
    const auto opened = keys->open(id, box, scratch);
    check(opened.has_value() == value.has_value(), "a sealed row opens against its layout");
    if (opened) {
        check(opened->first == *name, "a sealed row opens to another name");
        check(raft::device::sameBits(opened->second, *value),
              "a sealed row opens to another value");
        // The game seals a name and value into this very box.
        Bytes resealed;
        Bytes sealScratch;
        keys->seal(*name, *value, id, nonce, resealed, sealScratch);
        check(resealed == box, "Keys::seal writes another box than the documented layout");
    }

    // The same box under another row's id, or cut short by a byte, does not open.
    format::RowId otherId = id;
    otherId[0] ^= 1;
    check(!keys->open(otherId, box, scratch), "a sealed row opens under another id");
    check(!keys->open(id, std::span(box).first(box.size() - 1), scratch),
          "a sealed row cut short opens");
}

void checkNamesRow(std::span<const unsigned char> input) {
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    const auto names = format::decodeNames(text);
    if (!names) {
        return;
    }
    const std::vector<std::string_view> views(names->begin(), names->end());
    check(format::encodeNames(views) == text, "a names row is written back differently");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (sodium_init() < 0) {
        std::fprintf(stderr, "save_row_fuzz: libsodium does not start\n");
        std::abort();
    }
    const format::MasterKey master = masterKey();
    keys = new format::Keys(master);
    crypto_kdf_derive_from_key(boxKey, sizeof boxKey, 2, "raftsave", master.data());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > maxInput) {
        return -1;
    }
    const std::span<const unsigned char> input(data, size);
    if (!input.empty()) {
        checkPlainRow(static_cast<std::int8_t>(input[0]), input.subspan(1));
    }
    checkForgedRow(input);
    checkSealedRow(input);
    checkNamesRow(input);
    return 0;
}
