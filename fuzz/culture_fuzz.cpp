// Culture numbers and date-times as the game reads them back: Culture::parseNumber and
// Culture::parseDateTime in a spread of cultures, each under a time zone of its own (the
// culture takes its zone from TZ when it is made), and the round trips between them and
// formatNumber / formatDateTime.
//
// Every culture reads the whole input as text. The first eight bytes are also read as a
// moment (whole seconds, folded into the range below) that each culture writes and must
// read back, as must the moments next to a date-time the input spells.
//
// Two switches in the environment, to look at what the default run lets pass:
//   RAFT_FUZZ_STRICT_DATES=1  every moment written must read back as the same moment, also
//                             in the hour that repeats when the clocks go back;
//   RAFT_FUZZ_WIDE_DATES=1    moments from the whole range of DateTime, not 1900 to 2400.

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/spdlog.h>

#include "device/culture.hpp"
#include "fuzz_check.hpp"

namespace {

using raft::device::Culture;
using raft::device::DateTime;
using std::chrono::seconds;

// Cultures with different digits, separators, calendars and AM/PM markers, each in a zone
// with its own daylight-saving rules (or none).
struct Setup {
    const char* culture;
    const char* zone;
};
constexpr Setup setups[] = {
    {"en-US", "America/New_York"}, {"de-DE", "Europe/Berlin"},    {"en-GB", "Europe/London"},
    {"fr-FR", "Europe/Paris"},     {"es-ES", "Atlantic/Canary"},  {"pt-BR", "America/Sao_Paulo"},
    {"ru-RU", "Europe/Moscow"},    {"ja-JP", "Asia/Tokyo"},       {"zh-CN", "Asia/Shanghai"},
    {"ko-KR", "Asia/Seoul"},       {"hi-IN", "Asia/Kolkata"},     {"ar-EG", "Africa/Cairo"},
    {"ar-SA", "Asia/Riyadh"},      {"fa-IR", "Asia/Tehran"},      {"he-IL", "Asia/Jerusalem"},
    {"th-TH", "Asia/Bangkok"},     {"tr-TR", "Europe/Istanbul"},  {"en-AU", "Australia/Lord_Howe"},
    {"de-CH", "Europe/Zurich"},    {"sv-SE", "Europe/Stockholm"},
};

struct Subject {
    Culture culture;
    std::string zone;
};

std::vector<Subject>* subjects = nullptr;
bool strictDates = false;

const char* zoneOf(const Culture& culture) {
    for (const Subject& subject : *subjects) {
        if (&subject.culture == &culture) {
            return subject.zone.c_str();
        }
    }
    return "?";
}

// The moments that are written and read back, in whole seconds: by default those a device
// clock really shows, 1900 to 2400; with RAFT_FUZZ_WIDE_DATES=1 every moment a DateTime
// can hold (some 292,000 years either side of 1970).
std::int64_t secondsSince1970(std::chrono::sys_days day) {
    return std::chrono::duration_cast<seconds>(day.time_since_epoch()).count();
}
std::int64_t earliestSecond = secondsSince1970(std::chrono::year{1900} / 1 / 1);
std::int64_t latestSecond = secondsSince1970(std::chrono::year{2400} / 1 / 1);

std::string withoutNarrowSpaces(std::string_view text) {
    // parseDateTime takes U+202F (UTF-8 E2 80 AF) for a plain space.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, 3) == "\xE2\x80\xAF") {
            out += ' ';
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

void checkNumber(const Culture& culture, std::string_view text) {
    const auto value = culture.parseNumber(text);
    if (!value || !std::isfinite(*value)) {
        // ICU reads the culture's infinity and NaN symbols; nothing to write back then.
        return;
    }
    for (const int digits : {0, 2}) {
        const std::string written = culture.formatNumber(*value, digits);
        const auto again = culture.parseNumber(written);
        check(again.has_value(), "a number the culture wrote does not read back");
        // Rounded to `digits` decimals, give or take the last bits of the double.
        const double allowed =
            0.5 * std::pow(10.0, -digits) * (1.0 + 1e-9) + std::abs(*value) * 1e-15;
        check(std::abs(*again - *value) <= allowed, "a number read back is not the one written");
    }
}

// A moment the culture wrote must read back. The text holds local time without its
// offset, so in the hour that repeats when the clocks go back two moments are written the
// same and the text can only give one of them: that is the one case where the moment read
// back may differ, and then it must be written the same way. RAFT_FUZZ_STRICT_DATES=1
// turns that case into a failure too.
void checkMoment(const Culture& culture, DateTime moment) {
    const std::string written = culture.formatDateTime(moment);
    const auto again = culture.parseDateTime(written);
    const auto wholeSeconds = [](DateTime m) {
        return static_cast<long long>(std::chrono::floor<seconds>(m.time_since_epoch()).count());
    };
    const DateTime expected = std::chrono::floor<seconds>(moment);
    if (!again) {
        std::fprintf(stderr, "culture_fuzz: %s (TZ %s) writes %lld s as \"%s\"\n",
                     culture.name().c_str(), zoneOf(culture), wholeSeconds(expected),
                     written.c_str());
        check(false, "a date-time the culture wrote does not read back");
    }
    if (*again != expected) {
        if (strictDates) {
            std::fprintf(stderr, "culture_fuzz: %s (TZ %s) writes %lld s as \"%s\", reads %lld s\n",
                         culture.name().c_str(), zoneOf(culture), wholeSeconds(expected),
                         written.c_str(), wholeSeconds(*again));
        }
        check(!strictDates, "strict: a moment read back is not the moment written");
        check(culture.formatDateTime(*again) == written,
              "a date-time read back as a moment that is written differently");
    }
}

void checkDateText(const Culture& culture, std::string_view text) {
    const auto moment = culture.parseDateTime(text);
    if (!moment) {
        return;
    }
    check(std::chrono::floor<seconds>(*moment) == *moment,
          "a date-time read with a fraction of a second");
    // What was read is exactly what the culture writes for it (the parser's own promise),
    // and reading that again gives the same moment.
    const std::string written = culture.formatDateTime(*moment);
    check(written == withoutNarrowSpaces(text), "a date-time read is written differently");
    const auto again = culture.parseDateTime(written);
    check(again.has_value() && *again == *moment, "a date-time does not read back the same");
    // Moments near the one read: the next second, hour and day, the last hour.
    for (const seconds offset : {seconds(1), seconds(-3600), seconds(3600), seconds(86400)}) {
        const auto s = std::chrono::floor<seconds>(moment->time_since_epoch()).count();
        if (s + offset.count() >= earliestSecond && s + offset.count() <= latestSecond) {
            checkMoment(culture, *moment + offset);
        }
    }
}

// Whole seconds from the first eight bytes, folded into the range of moments checked, plus
// a fraction of a second from the next two (the stored text drops it).
std::optional<DateTime> momentOf(const std::uint8_t* data, std::size_t size) {
    if (size < 8) {
        return std::nullopt;
    }
    std::uint64_t raw = 0;
    std::memcpy(&raw, data, sizeof raw);
    const auto span = static_cast<std::uint64_t>(latestSecond - earliestSecond) + 1;
    const auto s = earliestSecond + static_cast<std::int64_t>(raw % span);
    std::int64_t millis = 0;
    if (size >= 10 && s < latestSecond) {
        millis = (data[8] | (data[9] << 8)) % 1000;
    }
    return DateTime(seconds(s)) + std::chrono::milliseconds(millis);
}

constexpr std::size_t maxInput = 1024;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    spdlog::set_level(spdlog::level::off);
    if (const char* strict = std::getenv("RAFT_FUZZ_STRICT_DATES")) {
        strictDates = std::strcmp(strict, "1") == 0;
    }
    if (const char* wide = std::getenv("RAFT_FUZZ_WIDE_DATES");
        wide && std::strcmp(wide, "1") == 0) {
        earliestSecond = std::chrono::ceil<seconds>(DateTime::duration::min()).count();
        latestSecond = std::chrono::floor<seconds>(DateTime::duration::max()).count();
    }
    subjects = new std::vector<Subject>();
    for (const Setup& setup : setups) {
        setenv("TZ", setup.zone, 1);
        auto culture = Culture::named(setup.culture);
        check(culture.has_value(), "a culture of the list is unknown to ICU");
        subjects->push_back({std::move(*culture), setup.zone});
    }
    unsetenv("TZ");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > maxInput) {
        return -1;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto moment = momentOf(data, size);
    for (const Subject& subject : *subjects) {
        checkNumber(subject.culture, text);
        checkDateText(subject.culture, text);
        if (moment) {
            checkMoment(subject.culture, *moment);
        }
    }
    return 0;
}
