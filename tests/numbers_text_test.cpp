#include "compat/numbers_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

// The fallbacks stand in for the library's floating-point <charconv> where it has none; on a
// library that has it, each must answer exactly as the library does.
namespace raft::compat {
namespace {

#if defined(__cpp_lib_to_chars)

template <class T>
void expectSameParse(std::string_view text) {
    // A value the parse must overwrite, or leave alone on an error.
    T ours = T(-7.25);
    T theirs = T(-7.25);
    const auto* end = text.data() + text.size();
    const auto a = fallback::fromChars(text.data(), end, ours);
    const auto b = std::from_chars(text.data(), end, theirs);
    EXPECT_EQ(a.ec, b.ec) << "'" << text << "'";
    EXPECT_EQ(a.ptr - text.data(), b.ptr - text.data()) << "'" << text << "'";
    if (std::isnan(theirs)) {
        EXPECT_TRUE(std::isnan(ours)) << "'" << text << "'";
    } else {
        EXPECT_EQ(bitCast<std::uint64_t>(static_cast<double>(ours)),
                  bitCast<std::uint64_t>(static_cast<double>(theirs)))
            << "'" << text << "'";
    }
}

TEST(NumbersText, ParsesAsTheLibraryDoes) {
    const std::vector<std::string_view> texts = {
        // Whole texts the game reads.
        "0", "-0", "1", "0.05", "60", "-3.6", "1.5e3", "1E-3", ".5", "5.", "3.40282347e38", "1e-45",
        "123456789012345678901234567890", "0.1000000000000000055511151231257827",
        // Where a parse stops short: the caller sees the rest and refuses it.
        "1.5x", "2e", "2e+", "1..2", "12 ", "0x10", "1e5.5", "-.5e-2z",
        // Nothing a number starts with.
        "", " 1", "+1", "-", ".", "e5", "x", "--1",
        // Infinite and not a number: parsed, and refused later by the callers.
        "inf", "-INF", "infinity", "infin", "nan", "NaN(123)", "nan(", "nanx",
        // Out of range either way.
        "1e39", "1e309", "-1e400", "1e-50", "1e-400"};
    for (const std::string_view text : texts) {
        expectSameParse<float>(text);
        expectSameParse<double>(text);
    }
}

template <class T>
std::vector<T> formatCases() {
    std::vector<T> values = {T(0),
                             -T(0),
                             T(1),
                             T(0.05),
                             T(60),
                             T(-3.6),
                             T(1.2),
                             T(0.1),
                             T(1e6),
                             T(123456),
                             T(1234567),
                             T(123456789),
                             T(1e-5),
                             T(0.0001),
                             T(1e21),
                             T(5e-7),
                             std::numeric_limits<T>::max(),
                             std::numeric_limits<T>::min(),
                             std::numeric_limits<T>::denorm_min(),
                             std::numeric_limits<T>::lowest(),
                             std::numeric_limits<T>::infinity(),
                             -std::numeric_limits<T>::infinity(),
                             std::numeric_limits<T>::quiet_NaN()};
    // A spread of magnitudes with every digit in play.
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 24);
    for (int i = 0; i < 2000; ++i) {
        values.push_back(static_cast<T>(mantissa(random) * std::pow(10.0, exponent(random))));
    }
    return values;
}

template <class T>
void expectSameShortest() {
    for (const T value : formatCases<T>()) {
        char ours[64];
        char theirs[64];
        const auto a = fallback::toChars(ours, ours + sizeof ours, value);
        const auto b = std::to_chars(theirs, theirs + sizeof theirs, value);
        EXPECT_EQ(std::string(ours, a.ptr), std::string(theirs, b.ptr));
        if constexpr (std::is_same_v<T, double>) {
            const auto c = fallback::toCharsScientific(ours, ours + sizeof ours, value);
            const auto d =
                std::to_chars(theirs, theirs + sizeof theirs, value, std::chars_format::scientific);
            EXPECT_EQ(std::string(ours, c.ptr), std::string(theirs, d.ptr));
        }
    }
}

TEST(NumbersText, WritesTheLibrarysShortestText) {
    expectSameShortest<float>();
    expectSameShortest<double>();
}

TEST(NumbersText, RefusesABufferTooSmall) {
    char buffer[4];
    const auto result = fallback::toChars(buffer, buffer + sizeof buffer, 0.125f);
    EXPECT_EQ(result.ec, std::errc::value_too_large);
    EXPECT_EQ(result.ptr, buffer + sizeof buffer);
}

#endif

}  // namespace
}  // namespace raft::compat
