#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "device/log_text.hpp"

// How the files behind DataController cut the comma lists of the save into pieces and
// quote a saved text in a log line.
namespace raft::game::saved_text {

// The longest piece of a saved text quoted in a log line.
inline constexpr std::size_t quotedBytes = 64;

// A saved text as it may appear in a log line: escaped and cut short.
inline std::string shownInLog(std::string_view text) {
    return device::printable(text, quotedBytes);
}

// Calls f(index, piece) for every piece between commas, keeping empty pieces: "" is one
// empty piece, "3,,5" three. Returns how many there were.
template <class F>
std::size_t forEachPiece(std::string_view text, F&& f) {
    std::size_t index = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        f(index, text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        ++index;
        if (comma == std::string_view::npos) {
            return index;
        }
        start = comma + 1;
    }
}

inline std::vector<std::string_view> splitAtCommas(std::string_view text) {
    std::vector<std::string_view> pieces;
    forEachPiece(text, [&](std::size_t, std::string_view piece) { pieces.push_back(piece); });
    return pieces;
}

}  // namespace raft::game::saved_text
