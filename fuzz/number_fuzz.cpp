// The numbers of the command line and of QA scripts: raft::app::parseNumber<T> for every
// type the game asks it for. The whole text is the number or there is none.

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/parse.hpp"
#include "fuzz_check.hpp"

namespace {

// A whole number that parsed is written back exactly the way to_chars writes it, and
// that text parses to the same number.
template <class T>
void integer(std::string_view text) {
    const auto value = raft::app::parseNumber<T>(text);
    if (!value) {
        return;
    }
    check(!text.empty());
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *value);
    check(ec == std::errc());
    const auto again =
        raft::app::parseNumber<T>(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
    check(again && *again == *value);
}

// A floating-point number that parsed is finite, and its shortest text parses back to the
// same bits.
template <class T>
void floating(std::string_view text) {
    const auto value = raft::app::parseNumber<T>(text);
    if (!value) {
        return;
    }
    check(!text.empty());
    check(std::isfinite(*value));
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *value);
    check(ec == std::errc());
    const auto again =
        raft::app::parseNumber<T>(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
    check(again && (*again == *value) && std::signbit(*again) == std::signbit(*value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    floating<double>(text);
    floating<float>(text);
    integer<std::uint64_t>(text);
    integer<std::int32_t>(text);
    return 0;
}
