// The benchmarks' own main: Google Benchmark exits 0 even when a benchmark reported an
// error, so a run that failed its set-up or missed a target would pass unseen. This one
// prints the console report as usual, each run's target lines under its row, and a list
// of what failed at the end, and exits 1 if anything did.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "targets.hpp"

namespace {

class FailureRecordingReporter : public benchmark::ConsoleReporter {
  public:
    using benchmark::ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& reports) override {
        benchmark::ConsoleReporter::ReportRuns(reports);
        auto& out = GetOutputStream();
        for (const Run& run : reports) {
            if (run.error_occurred) {
                failures_.push_back(run.benchmark_name() + ": " + run.error_message);
            }
        }
        for (const std::string& line : targetLines()) {
            out << "    " << line << '\n';
        }
        targetLines().clear();
        out.flush();
    }

    const std::vector<std::string>& failures() const { return failures_; }

  private:
    std::vector<std::string> failures_;
};

// Colour only for a terminal, as the library's own default does.
benchmark::ConsoleReporter::OutputOptions consoleOptions() {
    const char* term = std::getenv("TERM");
    const bool colour =
        isatty(STDOUT_FILENO) != 0 && term != nullptr && std::string(term) != "dumb";
    return colour ? benchmark::ConsoleReporter::OO_Color : benchmark::ConsoleReporter::OO_None;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    FailureRecordingReporter reporter{consoleOptions()};
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.failures().empty()) {
        return 0;
    }
    std::cerr << reporter.failures().size() << " benchmark run(s) failed:\n";
    for (const std::string& failure : reporter.failures()) {
        std::cerr << "  " << failure << '\n';
    }
    return 1;
}
