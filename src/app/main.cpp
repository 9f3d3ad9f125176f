/*
 * Sets up stop signals, environment and log pattern before parsing; parseOptions then yields
 * either an exit code, returned at once, or the options runGame plays by.
 */
#include <spdlog/spdlog.h>

#include "app/installed_data.hpp"
#include "app/options.hpp"
#include "app/run.hpp"
#include "app/stop_signals.hpp"

int main(int argc, char** argv) {
    raft::app::installStopSignals();
    raft::app::nameInstalledReportScript();
    spdlog::set_pattern("[%l] %v");
    auto parsed = raft::app::parseOptions(argc, argv);
    if (const int* exitCode = std::get_if<int>(&parsed)) {
        return *exitCode;
    }
    const auto& options = std::get<raft::app::Options>(parsed);
    return raft::app::runGame(options);
}
