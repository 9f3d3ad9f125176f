#pragma once

#include <chrono>

namespace raft::device {

// A moment on the device's wall clock. Stored as an instant; the culture turns it into
// local date-time text.
using DateTime = std::chrono::system_clock::time_point;

// The device's wall clock. QA scripts move it forward to test time away, and tests can
// pin it to a fixed moment.
class Clock {
  public:
    DateTime now() const;

    // Moves the clock forward (or back, for a negative span) from wherever it is.
    void advance(std::chrono::system_clock::duration span) { offset_ += span; }
    // Pins the clock: now() returns this moment (plus later advances) until unpinned.
    void pin(DateTime moment);
    void unpin();

  private:
    std::chrono::system_clock::duration offset_{};
    bool pinned_ = false;
    DateTime pinnedAt_{};
};

}  // namespace raft::device
