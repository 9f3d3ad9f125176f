#include "device/clock.hpp"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/parse.hpp"
#include "device/culture.hpp"

// The wall clock at the ends of its range: nothing may overflow (UBSan runs these in the
// sanitizer build), everything saturates at the first or last representable moment.
namespace raft::device {
namespace {

using namespace std::chrono_literals;
using Span = Clock::Span;

constexpr DateTime kLast = DateTime::max();
constexpr DateTime kFirst = DateTime::min();
constexpr DateTime kEpoch{};

// What the clock's test source says the system time is.
DateTime systemTime{};
DateTime testSource() {
    return systemTime;
}

const Span kCentury = Clock::spanOf(app::maxClockSeconds);

// Nanoseconds since 1970 run out in April 2262; a century on from its new year is past
// them. The later moment is in midsummer, so its local date is in 2362 in every zone.
constexpr DateTime kYear2262 = std::chrono::sys_days{std::chrono::year{2262} / 1 / 1};
constexpr DateTime kYear2362 = std::chrono::sys_days{std::chrono::year{2362} / 6 / 21};

TEST(ClockTest, MovesAndSaturatesWhereverTheSystemClockStands) {
    struct Case {
        const char* name;
        DateTime system;
        std::vector<Span> advances;
        DateTime expected;
    };
    const std::vector<Case> cases = {
        {"no advance", kYear2262, {}, kYear2262},
        {"a century from 2262 (was past the end of nanoseconds)",
         kYear2262,
         {kCentury},
         kYear2262 + kCentury},
        {"back an hour", kYear2262, {-1h}, kYear2262 - 1h},
        {"a system clock an hour before the end, then a century", kLast - 1h, {kCentury}, kLast},
        {"a system clock at the end, a microsecond on", kLast, {1us}, kLast},
        {"a system clock at the end, a century back", kLast, {-kCentury}, kLast - kCentury},
        {"a system clock at the start, a century back", kFirst, {-kCentury}, kFirst},
        {"an hour after the start, two back", kFirst + 1h, {-2h}, kFirst},
        {"the largest advance, twice: the offset saturates",
         kEpoch,
         {Span::max(), Span::max()},
         kLast},
        {"the largest advance twice, then once back: no wrap",
         kEpoch,
         {Span::max(), Span::max(), -Span::max()},
         kEpoch},
        {"the smallest advance, twice", kEpoch, {Span::min(), Span::min()}, kFirst},
        {"the largest advance from the start of time", kFirst, {Span::max()}, kEpoch - 1us},
        {"the smallest advance from the end of time", kLast, {Span::min()}, kEpoch - 1us},
        {"at the end, the largest advance, the smallest",
         kLast,
         {Span::max(), Span::min()},
         kLast - 1us},
    };
    for (const Case& c : cases) {
        systemTime = c.system;
        Clock clock(&testSource);
        for (const Span span : c.advances) {
            clock.advance(span);
        }
        EXPECT_EQ(clock.now(), c.expected) << c.name;

        // The same from a pinned moment instead of the system clock.
        Clock pinned(&testSource);
        pinned.pin(c.system);
        systemTime = kEpoch;
        for (const Span span : c.advances) {
            pinned.advance(span);
        }
        EXPECT_EQ(pinned.now(), c.expected) << c.name << " (pinned)";
        pinned.unpin();
        EXPECT_EQ(pinned.now(), kEpoch) << c.name << ": unpinning drops the advances";
    }
}

TEST(ClockTest, ReadsTheSystemClockAsTimespecsSaturated) {
    constexpr std::int64_t maxInt = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t minInt = std::numeric_limits<std::int64_t>::min();
    struct Case {
        std::int64_t seconds;
        std::int64_t nanoseconds;
        DateTime expected;
    };
    const std::vector<Case> cases = {
        {0, 0, kEpoch},
        {1, 500'999, kEpoch + 1s + 500us},
        {-1, 999'999'999, kEpoch - 1us},
        {-1, 0, kEpoch - 1s},
        // The year 2300: past what std::chrono::system_clock's nanoseconds can hold.
        {10'413'792'000, 0, DateTime(std::chrono::sys_days{std::chrono::year{2300} / 1 / 1})},
        {9'223'372'036'854, 775'807'000, kLast},
        {9'223'372'036'854, 775'808'000, kLast},
        {9'223'372'036'855, 0, kLast},
        {maxInt, 999'999'999, kLast},
        {maxInt, maxInt, kLast},
        {-9'223'372'036'854, -775'808'000, kFirst},
        {-9'223'372'036'855, 0, kFirst},
        {minInt, 0, kFirst},
        {minInt, minInt, kFirst},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Clock::fromUnixTime(c.seconds, c.nanoseconds), c.expected)
            << c.seconds << " s " << c.nanoseconds << " ns";
    }

    // The real system clock, as std::chrono reads it today.
    const auto chronoNow = std::chrono::floor<Span>(std::chrono::system_clock::now());
    const DateTime ours = Clock::systemNow();
    EXPECT_LT(std::chrono::abs(ours - chronoNow), 5s);
    EXPECT_LT(std::chrono::abs(Clock().now() - chronoNow), 5s);
}

TEST(ClockTest, SpansOfSecondsSaturate) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds;
        Span expected;
    };
    const std::vector<Case> cases = {
        {0.0, 0us},
        {1.5, 1'500'000us},
        {-1.5, -1'500'000us},
        {1e-7, 0us},
        {3600.0, 1h},
        {app::maxClockSeconds, 3'155'760'000s},
        {9.2e12, 9'200'000'000'000s},
        {9.3e12, Span::max()},
        {1e300, Span::max()},
        {-1e300, Span::min()},
        {inf, Span::max()},
        {-inf, Span::min()},
        {std::nan(""), 0us},
        {std::numeric_limits<double>::max(), Span::max()},
        {std::numeric_limits<double>::lowest(), Span::min()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Clock::spanOf(c.seconds), c.expected) << c.seconds;
    }
}

// The culture's conversions to ICU's double milliseconds and back: at the ends of the range
// a date is written, and reads back as itself or as no date, never as an overflowed one.
TEST(ClockTest, TheCultureWritesAndReadsTheEndsOfTheRange) {
    const std::vector<DateTime> moments = {
        kYear2362, kLast, kFirst, kLast - 1h, kFirst + 1h, kEpoch - 1us,
    };
    for (const char* name : {"en-US", "de-DE"}) {
        const auto culture = Culture::named(name);
        ASSERT_TRUE(culture);
        for (const DateTime moment : moments) {
            const std::string text = culture->formatDateTime(moment);
            EXPECT_FALSE(text.empty());
            const auto back = culture->parseDateTime(text);
            if (moment == kYear2362) {
                EXPECT_EQ(back, moment) << name << ' ' << text;
                EXPECT_NE(text.find("2362"), std::string::npos) << text;
            } else if (back && moment > kEpoch) {
                EXPECT_EQ(*back, std::chrono::floor<std::chrono::seconds>(moment))
                    << name << ' ' << text;
            }
        }
    }
}

}  // namespace
}  // namespace raft::device
