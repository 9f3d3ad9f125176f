/*
 * One process-wide flag, not cleared here; relaxed order publishes no other memory, so readers may
 * infer nothing else.
 */
#include "device/stop_request.hpp"

#include <atomic>

namespace raft::device {

namespace {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void requestStop() noexcept {
    requested.store(true, std::memory_order_relaxed);
}

bool stopRequested() noexcept {
    return requested.load(std::memory_order_relaxed);
}

}  // namespace raft::device
