#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// A benchmark's targets: each figure held against its reference and written as their ratio,
// met or not, so every run shows how far it is from its goal. A missed one fails the run
// (SkipWithError), which the benchmarks' main turns into a failing exit.
//
//     Targets targets{state};
//     targets.atLeast("last raft", fpsLast, "the first raft's speed", fpsFirst, 1.0 / 3.0);
//
// The lines wait in targetLines() until the reporter prints them under the run's row.

inline std::vector<std::string>& targetLines() {
    static std::vector<std::string> lines;
    return lines;
}

class Targets {
  public:
    explicit Targets(benchmark::State& state) : state_(state) {}
    Targets(const Targets&) = delete;
    Targets& operator=(const Targets&) = delete;
    // Google Benchmark keeps the first error of a run only, so every miss goes into one;
    // its report of a failed run leaves the counters out, so they are written with the
    // targets (those set by the time this goes out of scope).
    ~Targets() {
        if (missed_.empty()) {
            return;
        }
        state_.SkipWithError(missed_.c_str());
        std::string figures = "figures:";
        for (const auto& [name, counter] : state_.counters) {
            char value[32];
            std::snprintf(value, sizeof value, "%.6g", counter.value);
            figures += " " + name + "=" + value;
        }
        targetLines().push_back(figures);
    }

    // `value` is to be at least `least` times `reference`.
    void atLeast(const std::string& figure, double value, const std::string& referenceName,
                 double reference, double least) {
        hold(figure, value, referenceName, reference, "at least", least,
             value >= least * reference);
    }
    // `value` is to be at most `most` times `reference`.
    void atMost(const std::string& figure, double value, const std::string& referenceName,
                double reference, double most) {
        hold(figure, value, referenceName, reference, "at most", most, value <= most * reference);
    }

    // A condition with no figure to it (a state the run must end in): failed with `what`.
    void require(bool holds, const std::string& what) {
        if (!holds) {
            targetLines().push_back("target MISSED: " + what);
            missed_ += missed_.empty() ? what : "; " + what;
        }
    }

  private:
    void hold(const std::string& figure, double value, const std::string& referenceName,
              double reference, const char* bound, double limit, bool met) {
        const double ratio = reference != 0.0 ? value / reference : 0.0;
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", ratio);
        char raw[96];
        std::snprintf(raw, sizeof raw, " (%.6g against %.6g; target %s %.2f)", value, reference,
                      bound, limit);
        std::string line = figure + " " + text + " of " + referenceName + raw;
        targetLines().push_back((met ? "target met: " : "target MISSED: ") + line);
        if (!met) {
            missed_ += missed_.empty() ? line : "; " + line;
        }
    }

    benchmark::State& state_;
    std::string missed_;
};
