/*
 * Turns stop signals into a flag the run can poll: installStopSignals points them at one handler,
 * which sets the flag that stopSignalled reads. Nothing here clears it, so a request stays.
 */
#include "app/stop_signals.hpp"

#include <csignal>

#include <array>
#include <atomic>

namespace raft::app {

namespace {

std::atomic<bool> stopRequested{false};
// The handler may interrupt a thread at any point, so its store must not wait on a lock.
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void requestStop(int /*signal*/) {
    stopRequested.store(true, std::memory_order_relaxed);
}

void handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Interrupted calls go on: the run notices the request at its next frame.
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

}  // namespace

void installStopSignals() {
    constexpr std::array stopping = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,
                                     SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                                     SIGIO,   SIGPWR,  SIGSTKFLT};
    for (const int signal : stopping) {
        handle(signal, requestStop);
    }
    // SIGRTMIN is a runtime value in glibc, so this range cannot join the constexpr array.
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        handle(signal, requestStop);
    }
    handle(SIGPIPE, SIG_IGN);
    handle(SIGXFSZ, SIG_IGN);
}

bool stopSignalled() {
    return stopRequested.load(std::memory_order_relaxed);
}

}  // namespace raft::app
