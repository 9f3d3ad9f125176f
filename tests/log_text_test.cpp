/*
 * Feeds printable() byte strings and compares what comes out: control characters and bytes that
 * are not valid UTF-8 turn into backslash escapes, valid characters pass through unchanged. Two
 * tests walk a table of Case rows, the second one with a limit on the length; the test between
 * them checks only a property of the output's bytes, whatever the input.
 */
#include "device/log_text.hpp"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace raft::device {
namespace {

using namespace std::string_literals;

// The texts are std::string because the NUL row needs a length of its own: "a\0b"s holds three
// bytes, where a plain literal would end at the zero.
struct Case {
    const char* name;
    std::string text;
    std::string expected;
};

TEST(LogText, EscapesControlsAndInvalidUtf8AndKeepsPrintableText) {
    const std::vector<Case> cases = {
        {"empty", "", ""},
        {"plain ASCII", "raft 100,57,abc ~!#", "raft 100,57,abc ~!#"},
        {"newline", "a\nb", "a\\nb"},
        {"carriage return and tab", "a\r\tb", "a\\r\\tb"},
        {"ESC sequence", "\x1b[31mred", "\\x1b[31mred"},
        {"forged log line", "\n[error] forged\x1b[2J", "\\n[error] forged\\x1b[2J"},
        {"NUL", "a\0b"s, "a\\x00b"},
        {"DEL", "a\x7f", "a\\x7f"},
        {"backspace and bell", "\b\a", "\\x08\\x07"},
        {"valid multi-byte UTF-8", "Ünïcødé 🐟", "Ünïcødé 🐟"},
        {"highest code point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
        {"first 3-byte code point", "\xe0\xa0\x80", "\xe0\xa0\x80"},
        {"NBSP, the first printable past the C1 range", "\xc2\xa0", "\xc2\xa0"},
        {"lone 0xff", "a\xff", "a\\xff"},
        {"lone continuation byte", "\x80", "\\x80"},
        {"overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"overlong 3-byte", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
        {"overlong 4-byte", "\xf0\x80\x80\xaf", "\\xf0\\x80\\x80\\xaf"},
        {"surrogate U+D800", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"lead 0xf5", "\xf5\x80\x80\x80", "\\xf5\\x80\\x80\\x80"},
        {"truncated 4-byte at the end", "fish \xf0\x9f\x90", "fish \\xf0\\x9f\\x90"},
        {"truncated 4-byte before ASCII", "\xf0\x9f\x90!", "\\xf0\\x9f\\x90!"},
        {"truncated 2-byte at the end", "\xc3", "\\xc3"},
        {"C1 control CSI U+009B",
         "\xc2\x9b"
         "2J",
         "\\xc2\\x9b2J"},
        {"C1 control U+0080", "\xc2\x80", "\\xc2\\x80"},
        {"C1 control U+009F", "\xc2\x9f", "\\xc2\\x9f"},
        {"valid after invalid", "\xff\xc3\xbc", "\\xffü"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(printable(c.text), c.expected);
    }
}

TEST(LogText, EveryByteOfTheOutputIsPrintableAscii) {
    // Whatever comes in, the only bytes out below 0x80 are printable ASCII: nothing that
    // starts a line or a terminal sequence.
    std::string everyByte;
    // The counter is an int, since an 8-bit one could never reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b) {
        everyByte += static_cast<char>(b);
    }
    // In rising order no lead byte is followed by a continuation byte, so this input holds no
    // valid multi-byte character. Doubling it adds the pair 0xff, 0x00.
    for (const std::string& text : {everyByte, everyByte + everyByte, std::string(200, '\x1b')}) {
        for (const char c : printable(text)) {
            // Where char is signed, 0x80 and above are negative and would fail the comparison
            // without this cast.
            const auto byte = static_cast<unsigned char>(c);
            EXPECT_TRUE(byte >= 0x80 || (byte >= 0x20 && byte < 0x7f)) << int{byte};
        }
    }
}

TEST(LogText, ShortenedTextIsCutOnACharacterBoundary) {
    const std::vector<Case> cases = {
        {"short enough", "abc", "abc"},
        {"exactly the limit", "abcdefgh", "abcdefgh"},
        {"cut", "abcdefghij", "abcdefgh..."},
        // "ü" is two bytes; the limit falls inside it, so it is left out whole.
        {"cut before a multi-byte character", "abcdefgü", "abcdefg..."},
        {"cut before the fish", "abcde🐟", "abcde..."},
        {"escapes are counted on the input", "\n\n\n\n\n\n\n\n\n", "\\n\\n\\n\\n\\n\\n\\n\\n..."},
        // Invalid bytes are single characters; the cut does not look past them.
        {"invalid bytes", "\xff\xff\xff\xff\xff\xff\xff\xff\xff",
         "\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 8 counts input bytes, without the dots. In "abcde🐟" five letters and four bytes make
        // 9, so the cut falls back to 5.
        EXPECT_EQ(printable(c.text, 8), c.expected);
    }
}

}  // namespace
}  // namespace raft::device
