#include <spdlog/spdlog.h>

#include "app/headless.hpp"
#include "app/options.hpp"

int main(int argc, char** argv) {
    spdlog::set_pattern("[%l] %v");
    auto parsed = raft::app::parseOptions(argc, argv);
    if (const int* exitCode = std::get_if<int>(&parsed)) {
        return *exitCode;
    }
    const auto& options = std::get<raft::app::Options>(parsed);
    if (!options.headless) {
        spdlog::info("this build has no window yet; running headless");
    }
    return raft::app::runHeadless(options);
}
