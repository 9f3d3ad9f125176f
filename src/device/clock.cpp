/*
 * Gives the time as a base, the source's reading or the pinned moment, plus an offset that advance
 * accumulates. Both pin and unpin clear the offset, so earlier advances do not carry over. Sums of
 * microsecond counts go through saturatingAdd, which stops at the ends of the range.
 */
#include "device/clock.hpp"

#include <cmath>
#include <ctime>
#include <limits>

namespace raft::device {

namespace {

using Count = Clock::Span::rep;
constexpr Count maxCount = std::numeric_limits<Count>::max();
constexpr Count minCount = std::numeric_limits<Count>::min();
constexpr Count perSecond = 1'000'000;

// Checks the room left before adding, because signed overflow is undefined.
Count saturatingAdd(Count a, Count b) {
    if (b > 0 && a > maxCount - b) {
        return maxCount;
    }
    if (b < 0 && a < minCount - b) {
        return minCount;
    }
    return a + b;
}

}  // namespace

DateTime Clock::now() const {
    const DateTime base = pinned_ ? pinnedAt_ : source_();
    return DateTime(Span(saturatingAdd(base.time_since_epoch().count(), offset_.count())));
}

void Clock::advance(Span span) {
    offset_ = Span(saturatingAdd(offset_.count(), span.count()));
}

void Clock::pin(DateTime moment) {
    pinned_ = true;
    pinnedAt_ = moment;
    offset_ = {};
}

void Clock::unpin() {
    pinned_ = false;
    offset_ = {};
}

DateTime Clock::systemNow() {
    std::timespec now{};
    if (std::timespec_get(&now, TIME_UTC) != TIME_UTC) {
        return {};
    }
    return fromUnixTime(static_cast<std::int64_t>(now.tv_sec),
                        static_cast<std::int64_t>(now.tv_nsec));
}

DateTime Clock::fromUnixTime(std::int64_t seconds, std::int64_t nanoseconds) {
    Count micros = 0;
    if (seconds > maxCount / perSecond) {
        micros = maxCount;
    } else if (seconds < minCount / perSecond) {
        micros = minCount;
    } else {
        micros = seconds * perSecond;
    }
    // Whole microseconds of the fraction, towards minus infinity like the seconds.
    const Count fraction = nanoseconds / 1000 - (nanoseconds % 1000 < 0 ? 1 : 0);
    // At 9223372036854 seconds the product still fits with 775807 microseconds to spare, so a
    // fraction of 999999 would overflow a plain sum.
    return DateTime(Span(saturatingAdd(micros, fraction)));
}

Clock::Span Clock::spanOf(double seconds) {
    // NaN fails both limit comparisons below and would reach the cast, which is undefined for it;
    // infinities are caught by the limits.
    if (std::isnan(seconds)) {
        return {};
    }
    const double micros = std::round(seconds * static_cast<double>(perSecond));
    // 2^63 is exactly representable, and every double below it converts.
    constexpr double limit = 9223372036854775808.0;
    if (micros >= limit) {
        return Span::max();
    }
    if (micros <= -limit) {
        return Span::min();
    }
    return Span(static_cast<Count>(micros));
}

}  // namespace raft::device
