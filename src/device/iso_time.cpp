#include "device/iso_time.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include <fmt/format.h>

namespace raft::device {

namespace {

// The calendar is computed on 64-bit days because a QA script may move the clock to any
// moment DateTime holds, far past the years std::chrono::year can name. It is plain
// character arithmetic, never ICU or the C locale, so the text means the same moment
// whatever culture and zone the next run has.

constexpr std::int64_t microsPerDay = 86'400'000'000;
constexpr int mostDigits = 6;
// "-MM-DDThh:mm:ssZ", what follows the year before any decimals.
constexpr std::size_t shortestTail = 16;
// The year is 4 digits, or a sign and 4 to 6 digits at DateTime's ends.
constexpr std::size_t longestYear = 7;

struct CivilDate {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// Days since 1970-01-01 to the proleptic Gregorian date and back, counted in eras of 400
// years, which repeat exactly.
CivilDate civilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 is March
    const unsigned day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const unsigned month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    const std::int64_t year = static_cast<std::int64_t>(yearOfEra) + era * 400;
    return {month <= 2 ? year + 1 : year, month, day};
}

std::int64_t daysFromCivil(const CivilDate& date) {
    const std::int64_t year = date.month <= 2 ? date.year - 1 : date.year;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned shiftedMonth = date.month > 2 ? date.month - 3 : date.month + 9;
    const unsigned dayOfYear = (153 * shiftedMonth + 2) / 5 + date.day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

// How many microseconds the last written decimal stands for.
std::int64_t unitOf(int fractionDigits) {
    std::int64_t unit = 1;
    for (int i = fractionDigits; i < mostDigits; ++i) {
        unit *= 10;
    }
    return unit;
}

// Exactly `digits` decimal digits, no sign.
std::optional<std::int64_t> fixedDigits(std::string_view text, std::size_t at, std::size_t digits) {
    if (at + digits > text.size()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : text.substr(at, digits)) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::string formatIsoUtc(DateTime moment, int fractionDigits) {
    const int digits = std::clamp(fractionDigits, 0, mostDigits);
    const std::int64_t micros = moment.time_since_epoch().count();
    // Before 1970 the day and the time within it are floored, so the moment just before
    // the epoch is 1969-12-31T23:59:59.999999Z, not a negative time of day.
    std::int64_t days = micros / microsPerDay;
    std::int64_t ofDay = micros % microsPerDay;
    if (ofDay < 0) {
        ofDay += microsPerDay;
        --days;
    }
    const CivilDate date = civilFromDays(days);
    const std::int64_t seconds = ofDay / 1'000'000;
    fmt::memory_buffer text;
    if (date.year >= 0 && date.year <= 9999) {
        fmt::format_to(std::back_inserter(text), "{:04}", date.year);
    } else {
        fmt::format_to(std::back_inserter(text), "{:+05}", date.year);
    }
    fmt::format_to(std::back_inserter(text), "-{:02}-{:02}T{:02}:{:02}:{:02}", date.month, date.day,
                   seconds / 3600, seconds / 60 % 60, seconds % 60);
    if (digits > 0) {
        fmt::format_to(std::back_inserter(text), ".{:0{}}", ofDay % 1'000'000 / unitOf(digits),
                       digits);
    }
    text.push_back('Z');
    return fmt::to_string(text);
}

// Only the form formatIsoUtc writes is accepted: anything else (a day 31 in February, a
// missing sign on "+20000", a moment past the end of DateTime) is not our instant.
std::optional<DateTime> parseIsoUtc(std::string_view text, int fractionDigits) {
    if (fractionDigits < 0 || fractionDigits > mostDigits) {
        return std::nullopt;
    }
    const auto digits = static_cast<std::size_t>(fractionDigits);
    const std::size_t tailLength = shortestTail + (digits > 0 ? digits + 1 : 0);
    if (text.size() < 4 + tailLength || text.size() > longestYear + tailLength) {
        return std::nullopt;
    }
    const std::size_t yearLength = text.size() - tailLength;
    const bool signedYear = text[0] == '+' || text[0] == '-';
    const auto yearDigits =
        fixedDigits(text, signedYear ? 1 : 0, yearLength - (signedYear ? 1 : 0));
    const std::string_view tail = text.substr(yearLength);
    if (!yearDigits || tail[0] != '-' || tail[3] != '-' || tail[6] != 'T' || tail[9] != ':' ||
        tail[12] != ':' || (digits > 0 && tail[15] != '.') || tail.back() != 'Z') {
        return std::nullopt;
    }
    const auto month = fixedDigits(tail, 1, 2);
    const auto day = fixedDigits(tail, 4, 2);
    const auto hour = fixedDigits(tail, 7, 2);
    const auto minute = fixedDigits(tail, 10, 2);
    const auto second = fixedDigits(tail, 13, 2);
    const auto fraction =
        digits > 0 ? fixedDigits(tail, 16, digits) : std::optional<std::int64_t>{0};
    if (!month || !day || !hour || !minute || !second || !fraction || *month < 1 || *month > 12 ||
        *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    const CivilDate date{text[0] == '-' ? -*yearDigits : *yearDigits, static_cast<unsigned>(*month),
                         static_cast<unsigned>(*day)};
    const std::int64_t ofDay =
        ((*hour * 60 + *minute) * 60 + *second) * 1'000'000 + *fraction * unitOf(fractionDigits);
    // Before 1970 the day is counted from its end, so that the first microsecond DateTime
    // holds, part way into its day, does not overflow on the way.
    const std::int64_t days = daysFromCivil(date);
    const std::int64_t wholeDays = days < 0 ? days + 1 : days;
    std::int64_t micros = 0;
    if (__builtin_mul_overflow(wholeDays, microsPerDay, &micros) ||
        __builtin_add_overflow(micros, days < 0 ? ofDay - microsPerDay : ofDay, &micros)) {
        // With fewer than 6 decimals the first moments DateTime holds are written as a
        // second or millisecond that began before it; that text still reads back, as the
        // first moment.
        if (days < 0 && formatIsoUtc(DateTime::min(), fractionDigits) == text) {
            return DateTime::min();
        }
        return std::nullopt;
    }
    const DateTime moment{DateTime::duration(micros)};
    // Writing it again rejects what the fields alone let through: a day past the end of its
    // month, an unsigned five-digit year, a sign on a year that needs none.
    if (formatIsoUtc(moment, fractionDigits) != text) {
        return std::nullopt;
    }
    return moment;
}

}  // namespace raft::device
