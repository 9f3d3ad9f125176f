/*
 * Routes the stopping signals to one handler, which only passes the request on to the device
 * layer. Ordinary code then polls for it through stopSignalled(), so the real work of ending
 * happens outside signal context.
 */
#include "app/stop_signals.hpp"

#include <csignal>

#include <array>
#include <iostream>

#include "device/log_text.hpp"
#include "device/stop_request.hpp"

namespace raft::app {

namespace {

extern "C" void requestStop(int /*signal*/) {
    device::requestStop();
}

void handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    // No further signals are blocked while the handler runs, beyond the one being handled.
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
    // The C library may work out SIGRTMIN and SIGRTMAX at run time, so they cannot go in the
    // constexpr array above.
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        handle(signal, requestStop);
    }
    handle(SIGPIPE, SIG_IGN);
    handle(SIGXFSZ, SIG_IGN);
}

bool stopSignalled() {
    return device::stopRequested();
}

bool stoppedWhileReading(std::string_view flag, const std::filesystem::path& file,
                         std::string_view outcome) {
    if (!stopSignalled()) {
        return false;
    }
    std::cerr << "raft: " << flag << ": stopped while reading '" << device::printable(file.string())
              << "'; " << outcome << "\n";
    return true;
}

}  // namespace raft::app
