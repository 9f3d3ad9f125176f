#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "device/clock.hpp"

namespace raft::device {

// The device's culture: how numbers and local date-times are written and read back.
// Backed by ICU.
class Culture {
  public:
    // From LC_ALL, else LANG ("de_DE.UTF-8" is de-DE); en-US when neither is set or the
    // culture is unknown.
    static Culture fromEnvironment();
    // The culture name LC_ALL, else LANG, asks for ("de_DE" of "de_DE.UTF-8", "en-US" for
    // the C locale), whether or not ICU knows it; nullopt when neither is set.
    static std::optional<std::string> environmentName();
    // A culture by its name ("de-DE", "en_US"); nullopt when ICU does not know it.
    static std::optional<Culture> named(std::string_view name);
    static Culture invariantEnglish();  // en-US

    Culture(const Culture&);
    Culture& operator=(const Culture&);
    Culture(Culture&&) noexcept;
    Culture& operator=(Culture&&) noexcept;
    ~Culture();

    // BCP 47 name, such as "en-US" or "de-DE".
    const std::string& name() const;

    // The value rounded to `fractionDigits` decimals (halves away from zero), with the
    // culture's digit grouping always on and its decimal separator: 1,234.5 or 1.234,5.
    std::string formatNumber(double value, int fractionDigits) const;
    // Parses a number written in this culture; nullopt when the whole text is not one.
    std::optional<double> parseNumber(std::string_view text) const;

    // Local date and time in the culture's short date (four-digit year) and time to the
    // second: "12/22/2026 9:07:52 PM", "22.12.2026 21:07:52".
    std::string formatDateTime(DateTime moment) const;
    // Reads back what formatDateTime wrote; nullopt when the text is not such a date-time.
    std::optional<DateTime> parseDateTime(std::string_view text) const;

    struct Impl;

  private:
    explicit Culture(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace raft::device
