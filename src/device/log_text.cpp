#include "device/log_text.hpp"

#include <fmt/format.h>

namespace raft::device {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0 when it is not
// one (overlong forms, surrogates and code points past U+10FFFF are not).
std::size_t utf8Length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xbf) {
            return 0;
        }
    }
    return length;
}

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        switch (c) {
            case '\n':
                out += "\\n";
                ++i;
                continue;
            case '\r':
                out += "\\r";
                ++i;
                continue;
            case '\t':
                out += "\\t";
                ++i;
                continue;
            default:
                break;
        }
        const std::size_t length = c >= 0x80 ? utf8Length(text.substr(i)) : 0;
        // C1 controls (U+0080 to U+009F) drive some terminals as ESC does.
        const bool c1Control =
            length == 2 && c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0;
        if (length == 0 || c1Control) {
            out += fmt::format("\\x{:02x}", c);
            ++i;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

std::string printable(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return printable(text);
    }
    // Back off over continuation bytes, at most three, to the lead byte of the character
    // the limit falls in; that character is left out whole. Invalid bytes are single
    // characters of their own, so the cut never goes further back than that.
    std::size_t cut = maxBytes;
    const auto continuation = [&](std::size_t i) {
        return (static_cast<unsigned char>(text[i]) & 0xc0) == 0x80;
    };
    std::size_t back = cut;
    while (back > 0 && cut - back < 3 && continuation(back)) {
        --back;
    }
    if (back < cut && utf8Length(text.substr(back)) > cut - back) {
        cut = back;
    }
    return printable(text.substr(0, cut)) + "...";
}

}  // namespace raft::device
