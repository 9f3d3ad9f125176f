/*
 * Checks the writing and reading of UTC times against fixed texts. One table goes both ways,
 * formatting a moment and parsing the result with the same number of decimals; the other lists
 * texts that must be refused. Together they pin down one accepted spelling for each moment, up to
 * both ends of what DateTime can hold.
 */
#include "device/iso_time.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace raft::device {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Builds a moment from a calendar day and a time within it, midnight if none is given.
constexpr DateTime at(sys_days day, microseconds ofDay = {}) {
    return DateTime{day} + ofDay;
}

TEST(IsoTime, WritesEveryMomentAndReadsItBack) {
    struct Case {
        DateTime moment;
        // Decimals of the second, used for both writing and reading.
        int digits;
        std::string text;
        // What the text reads back as, where the decimals cut off part of the moment.
        std::optional<DateTime> read = std::nullopt;
    };
    // The last microsecond of a leap day, so that rounding up instead of cutting would spill into
    // 1 March.
    constexpr DateTime leapDayEnd = at(sys_days{2024y / 2 / 29}, 24h - 1us);
    // Years 0 to 9999 take four digits without a sign, and later ones a plus and six digits. With
    // three decimals .999999 is written .999, so it reads back 999 us earlier.
    const std::vector<Case> cases = {
        {DateTime{}, 0, "1970-01-01T00:00:00Z"},
        {DateTime{}, 6, "1970-01-01T00:00:00.000000Z"},
        {leapDayEnd, 6, "2024-02-29T23:59:59.999999Z"},
        {leapDayEnd, 3, "2024-02-29T23:59:59.999Z", leapDayEnd - 999us},
        {leapDayEnd, 0, "2024-02-29T23:59:59Z", leapDayEnd - 999'999us},
        // Before 1970 the cut is toward the past, never a negative time of day.
        {DateTime{} - 1us, 6, "1969-12-31T23:59:59.999999Z"},
        {DateTime{} - 1us, 3, "1969-12-31T23:59:59.999Z", DateTime{} - 1ms},
        {DateTime{} - 1us, 0, "1969-12-31T23:59:59Z", DateTime{} - 1s},
        {at(sys_days{1900y / 3 / 1}, 1h + 2min + 3s), 0, "1900-03-01T01:02:03Z"},
        {at(sys_days{0y / 1 / 1}), 3, "0000-01-01T00:00:00.000Z"},
        {at(sys_days{-1y / 12 / 31}, 12h), 3, "-0001-12-31T12:00:00.000Z"},
        {at(sys_days{10000y / 1 / 1}) - 1us, 6, "9999-12-31T23:59:59.999999Z"},
        {at(sys_days{10000y / 1 / 1}), 0, "+10000-01-01T00:00:00Z"},
        {DateTime::max(), 6, "+294247-01-10T04:00:54.775807Z"},
        {DateTime::max(), 3, "+294247-01-10T04:00:54.775Z", DateTime::max() - 807us},
        {DateTime::max(), 0, "+294247-01-10T04:00:54Z", DateTime::max() - 775'807us},
        {DateTime::min(), 6, "-290308-12-21T19:59:05.224192Z"},
        // The second and the millisecond written began before DateTime's first moment.
        {DateTime::min(), 3, "-290308-12-21T19:59:05.224Z", DateTime::min()},
        {DateTime::min(), 0, "-290308-12-21T19:59:05Z", DateTime::min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatIsoUtc(c.moment, c.digits), c.text);
        // Without a separate expected value, the moment must survive the round trip unchanged.
        EXPECT_EQ(parseIsoUtc(c.text, c.digits), c.read.value_or(c.moment));
    }
}

TEST(IsoTime, RefusesAnyOtherText) {
    struct Case {
        const char* text;
        int digits;
    };
    // The number of decimals must match exactly, and seven is refused even for a text with none.
    // Years have one spelling, so "+2026", "02026" and "-0000" fail. Near the limits, .775808 is
    // one microsecond past the last moment and .224191 one before the first. The second ending in
    // 04 lies wholly before the first moment, unlike the 05 accepted above, which contains it.
    const std::vector<Case> cases = {
        {"", 0},
        {"2026-12-22 20:07:52Z", 0},
        {"2026/12/22T20:07:52Z", 0},
        {"2026-12-22T20-07-52Z", 0},
        {"2026-12-22T20:07:52,123Z", 3},
        {"2026-13-01T00:00:00Z", 0},
        {"2026-00-01T00:00:00Z", 0},
        {"2026-02-31T00:00:00Z", 0},
        {"2026-12-22T24:00:00Z", 0},
        {"2026-12-22T20:07:60Z", 0},
        {"2026-12-22T20:07:52", 0},
        {"2026-12-22T20:07:52.123", 3},
        {"2026-12-22T20:07:52+00:00", 0},
        {"2026-12-22T20:07:52Zx", 0},
        {" 2026-12-22T20:07:52Z", 0},
        {"2026-12-22T20:07:5aZ", 0},
        {"2026-12-22T20:07:52.1234Z", 3},
        {"2026-12-22T20:07:52.123Z", 6},
        {"2026-12-22T20:07:52.123Z", 0},
        {"2026-12-22T20:07:52Z", 7},
        {"02026-12-22T20:07:52Z", 0},
        {"20000-01-01T00:00:00Z", 0},
        {"+2026-12-22T20:07:52Z", 0},
        {"-0000-01-01T00:00:00Z", 0},
        {"+294247-01-10T04:00:54.775808Z", 6},
        {"+294248-01-01T00:00:00.000000Z", 6},
        {"-290308-12-21T19:59:05.224191Z", 6},
        {"-290308-12-21T19:59:04Z", 0},
        {"+999999-12-31T23:59:59.999999Z", 6},
        {"-999999-01-01T00:00:00Z", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Refusal is an empty optional, so that a bad text cannot be mistaken for a real moment
        // such as the start of 1970.
        EXPECT_EQ(parseIsoUtc(c.text, c.digits), std::nullopt);
    }
}

}  // namespace
}  // namespace raft::device
