#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

// Collects what is logged while it lives, one "level|message" line per message, to check
// that something is said once and that nothing leaks into the log.
class LogCapture {
  public:
    // Messages below `level` are not kept.
    explicit LogCapture(spdlog::level::level_enum level = spdlog::level::trace)
        : previous_(spdlog::default_logger()) {
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_st>(stream_);
        sink->set_pattern("%l|%v");
        auto logger = std::make_shared<spdlog::logger>("test", sink);
        logger->set_level(level);
        spdlog::set_default_logger(logger);
    }
    ~LogCapture() { spdlog::set_default_logger(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const { return stream_.str(); }
    std::vector<std::string> lines() const {
        std::istringstream in(stream_.str());
        std::vector<std::string> result;
        for (std::string line; std::getline(in, line);) {
            result.push_back(line);
        }
        return result;
    }
    // Lines logged at `level` ("info", "warning", "error") that contain `part`.
    int count(std::string_view level, std::string_view part = {}) const {
        int n = 0;
        for (const std::string& line : lines()) {
            const auto bar = line.find('|');
            if (line.substr(0, bar) == level && line.find(part, bar) != std::string::npos) {
                ++n;
            }
        }
        return n;
    }
    int warnings(std::string_view part = {}) const { return count("warning", part); }
    void clear() { stream_.str({}); }

  private:
    std::ostringstream stream_;
    std::shared_ptr<spdlog::logger> previous_;
};
