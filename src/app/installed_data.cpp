/*
 * Finds the running binary through /proc/self/exe and, when balance_report.py lies in the data
 * folder relative to it, names that script in RAFT_REPORT_SCRIPT; a failed lookup leaves the
 * environment as it was.
 */
#include "app/installed_data.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace raft::app {

void nameInstalledReportScript() {
    const char* named = std::getenv("RAFT_REPORT_SCRIPT");
    if (named != nullptr && *named != '\0') {
        return;
    }
    std::error_code error;
    const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return;
    }
    const std::filesystem::path script =
        binary.parent_path() / RAFT_DATA_FROM_BINARY / "balance_report.py";
    if (std::filesystem::is_regular_file(script, error)) {
        setenv("RAFT_REPORT_SCRIPT", script.c_str(), 0);
    }
}

}  // namespace raft::app
