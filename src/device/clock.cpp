#include "device/clock.hpp"

namespace raft::device {

DateTime Clock::now() const {
    const DateTime base = pinned_ ? pinnedAt_ : std::chrono::system_clock::now();
    return base + offset_;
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

}  // namespace raft::device
