#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/autoplay.hpp"

namespace raft::app {

// Why the folder holds no finished series that a report can read, or nullopt when it does:
// its series.sqlite must be a plain file and a database with at least one policy table
// holding rows (as tools/report/balance_report.py reads it). The file is opened read-only.
std::optional<std::string> seriesProblem(const std::filesystem::path& folder);

// The series so far goes under a temporary name; the rename at the end is what makes it
// complete. Later reports (charts, comparisons) read the finished file.
class SeriesWriter {
  public:
    // nullopt when it is open, else why not.
    std::optional<std::string> open(const std::filesystem::path& dir, std::string_view table);
    void write(const Sample& sample);
    // close() then publish(): the rename that makes the series complete.
    std::optional<std::string> finish();
    // Writes the rest and closes the temporary file, not yet renamed; a comparison closes
    // both of its series before it publishes either.
    std::optional<std::string> close();
    std::optional<std::string> publish();
    // Closes and removes the unfinished file: the finished one, if any, stays as it was.
    void abandon();
    ~SeriesWriter();

  private:
    struct Handles;
    Handles* handles_ = nullptr;
    std::filesystem::path temporary_;
    std::filesystem::path final_;
    std::string error_;
};

}  // namespace raft::app
