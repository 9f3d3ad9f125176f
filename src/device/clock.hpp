#pragma once

#include <chrono>
#include <cstdint>

namespace raft::device {

// A moment on the device's wall clock, to the microsecond: about 292,000 years either side
// of 1970, so no clock the game accepts runs off its end (nanoseconds would, in 2262). Stored
// as an instant; the culture turns it into local date-time text.
using DateTime = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

// The device's wall clock. QA scripts move it forward to test time away, and tests can
// pin it to a fixed moment.
//
// Nothing here overflows: the offset and the moment saturate at the ends of DateTime's
// range, wherever the system clock stands and however far the clock is moved.
class Clock {
  public:
    using Span = std::chrono::microseconds;
    // Where unpinned time comes from; the system's wall clock unless a test says otherwise.
    using Source = DateTime (*)();

    explicit Clock(Source source = &systemNow) : source_(source) {}

    DateTime now() const;

    // Moves the clock forward (or back, for a negative span) from wherever it is.
    void advance(Span span);
    // Pins the clock: now() returns this moment (plus later advances) until unpinned.
    void pin(DateTime moment);
    void unpin();

    // The system's wall clock, read without std::chrono::system_clock, whose nanoseconds
    // would overflow for a clock set past 2262.
    static DateTime systemNow();
    // A moment given as seconds and nanoseconds since 1970 (a timespec), saturated to
    // DateTime's range.
    static DateTime fromUnixTime(std::int64_t seconds, std::int64_t nanoseconds);
    // A span of seconds, rounded to the microsecond and saturated to Span's range; NaN is
    // no span at all.
    static Span spanOf(double seconds);

  private:
    Source source_;
    Span offset_{};
    bool pinned_ = false;
    DateTime pinnedAt_{};
};

}  // namespace raft::device
