// The row format without a disk: what a sealed row must refuse to open to, and the list of
// names read back from whatever bytes a file may hold.

#include "device/save_format.hpp"

#include <functional>

#include <gtest/gtest.h>

namespace raft::device::save_format {
namespace {

// Builds a key whose bytes all hold the same value, so two different fills give two keys that
// share no byte. The tests use 7 for the key that sealed a row and 8 for a stranger's.
MasterKey keyOf(unsigned char fill) {
    MasterKey key{};
    key.fill(fill);
    return key;
}

TEST(SaveFormat, SealedRowOpensOnlyAsItWasWritten) {
    const Keys keys(keyOf(7));
    // The explicit length of 10 (5 + 1 + 4) keeps the NUL and what follows it. Built from the bare
    // literal, the string would stop after "drift" and the test would no longer cover embedded
    // zeros.
    const Value value(std::in_place_type<std::string>, std::string("drift\0wood", 10));
    const RowId id = keys.rowIdOf("raftItemsHealth");
    // The bytes not listed are zero. A fixed nonce makes the box the same on each run.
    const unsigned char nonce[nonceBytes] = {1, 2, 3};
    Bytes box;
    Bytes scratch;
    keys.seal("raftItemsHealth", value, id, nonce, box, scratch);

    const auto opened = keys.open(id, box, scratch);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->first, "raftItemsHealth");
    EXPECT_TRUE(sameBits(opened->second, value));

    struct Damage {
        const char* name;
        std::function<void(Bytes& box, RowId& id)> apply;
        bool otherKey = false;
    };
    // Each case changes one thing and leaves the rest valid, so a refusal can come from that
    // change alone. The last one leaves the box and the id untouched and swaps the key instead.
    const std::vector<Damage> damages = {
        {"a byte of the ciphertext", [](Bytes& b, RowId&) { b[nonceBytes + 3] ^= 1; }},
        {"a byte of the nonce", [](Bytes& b, RowId&) { b[0] ^= 1; }},
        {"the tag cut off", [](Bytes& b, RowId&) { b.resize(b.size() - 1); }},
        {"nothing but a nonce", [](Bytes& b, RowId&) { b.resize(nonceBytes); }},
        {"the row's id of another name", [&](Bytes&, RowId& i) { i = keys.rowIdOf("wood"); }},
        {"another install's key", [](Bytes&, RowId&) {}, true},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // Damage goes to copies, so each case starts from the good box and id and no damage
        // carries over to the next.
        Bytes damagedBox = box;
        RowId damagedId = id;
        damage.apply(damagedBox, damagedId);
        const Keys other(keyOf(8));
        EXPECT_FALSE((damage.otherKey ? other : keys).open(damagedId, damagedBox, scratch));
    }
}

TEST(SaveFormat, ValueBytesRoundTripAndWrongSizesAreRefused) {
    for (const Value& value : {Value(true), Value(std::int32_t{-5}), Value(0.1f), Value(-2.5),
                               Value(std::string("é"))}) {
        Bytes bytes;
        appendValue(bytes, value);
        const auto back = decodeValue(static_cast<std::int64_t>(typeOf(value)), bytes);
        ASSERT_TRUE(back);
        EXPECT_TRUE(sameBits(*back, value));
        // A bool or number has one exact size, so a byte too many must be refused. Text is left
        // out because any length is valid there: an added zero byte just makes a longer string.
        if (typeOf(value) != ValueType::Text) {
            bytes.push_back(0);
            EXPECT_FALSE(decodeValue(static_cast<std::int64_t>(typeOf(value)), bytes));
        }
    }
    // The size is right for a bool but the content is neither 0 nor 1, so checking the length
    // alone would let it through.
    const unsigned char two = 2;
    EXPECT_FALSE(decodeValue(static_cast<std::int64_t>(ValueType::Bool), std::span(&two, 1)));
    EXPECT_FALSE(decodeValue(5, {}));
    EXPECT_FALSE(decodeValue(-1, {}));
}

TEST(SaveFormat, ListOfNamesReadsBackAndRefusesCutLists) {
    // An empty name and a name with a NUL inside rule out an encoding that relies on terminators
    // or skips empty entries.
    const std::vector<std::string_view> names = {"boatLevel", "", std::string_view("a\0b", 3)};
    const std::string text = encodeNames(names);
    const auto back = decodeNames(text);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 3u);
    EXPECT_EQ((*back)[2], std::string("a\0b", 3));
    EXPECT_TRUE(decodeNames("") && decodeNames("")->empty());
    // Starts at 1 because a cut at 0 leaves the empty text, which was just shown to be a valid
    // empty list.
    for (std::size_t cut = 1; cut < text.size(); ++cut) {
        const auto partial = decodeNames(text.substr(0, cut));
        // A cut that falls between two names reads as the shorter list; any other fails.
        if (partial) {
            EXPECT_LT(partial->size(), 3u);
        }
    }
    EXPECT_FALSE(decodeNames(std::string("\xff\xff\xff\xff", 4)));
}

}  // namespace
}  // namespace raft::device::save_format
