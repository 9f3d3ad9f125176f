/*
 * Turns numbers, time spans and colours into text and back, with small helpers for scene objects
 * and the network. The counter text and the step comparison walk the same unit table, so a change
 * to a row reaches both. Numbers go through the current device's culture, while colour parts go
 * through a parser of their own that ignores it. Input that can't be read is logged and replaced
 * by a fallback instead of being raised as an error. Nothing here keeps state between calls.
 */
#include "game/state/other_utilities.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include <spdlog/spdlog.h>

#include "compat/numbers_text.hpp"
#include "device/device.hpp"
#include "device/log_text.hpp"
#include "device/network.hpp"
#include "engine/engine.hpp"
#include "engine/scene_object.hpp"

namespace raft::game {

namespace {

// One unit of the shortened counters: values below `below` (and not below the row
// before) are divided by `divisor` and written with `fractionDigits` decimals.
struct ValueUnit {
    double below;
    double divisor;
    int fractionDigits;
    std::string_view suffix;
};

// T stops at 10^14 while aa divides by 10^15, so 5e14 reads "0.5aa": players know the
// counters that way, keep it.
constexpr std::array<ValueUnit, 11> kValueUnits = {{
    {1e4, 1.0, 0, ""},
    {1e6, 1e3, 1, "K"},
    {1e9, 1e6, 1, "M"},
    {1e12, 1e9, 1, "B"},
    {1e14, 1e12, 1, "T"},
    {1e18, 1e15, 1, "aa"},
    {1e21, 1e18, 1, "bb"},
    {1e24, 1e21, 1, "cc"},
    {1e27, 1e24, 1, "dd"},
    {1e30, 1e27, 1, "ee"},
    {std::numeric_limits<double>::infinity(), 1e30, 1, "ff"},
}};

// Looked up on each call and not cached, so a change of the current device applies from the next
// number on.
const device::Culture& culture() {
    return device::Device::current().culture();
}

// The result is a view into the caller's text and must not outlive it.
std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::optional<float> parseFloat(std::string_view text) {
    text = trimmed(text);
    float value = 0.0f;
    const auto [end, error] = compat::fromChars(text.data(), text.data() + text.size(), value);
    // The whole piece has to be consumed, so "0.5x" is refused and not read as 0.5. The finite
    // check turns away spellings such as "inf" and "nan" that a float parser may accept.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::string OtherUtilities::addCommaToValue(double value, bool shorten, bool suffixOnly) {
    if (std::isnan(value)) {
        value = 0.0;
    }
    if (!shorten) {
        return culture().formatNumber(value, 1);
    }
    // Infinity is below no row, not even the last, and negative infinity would match the first
    // one, so both are dealt with before the table.
    if (std::isinf(value)) {
        return suffixOnly ? std::string() : culture().formatNumber(value, 0);
    }
    // Rows ascend, so the first match is the right unit: 12,345 fails the 1e4 row, matches 1e6 and
    // is written as 12.345 with one decimal, "12.3K". Negative values match the first row at once
    // and stay unshortened. The unit is picked before rounding, so 999,960 is still counted in K.
    for (const ValueUnit& unit : kValueUnits) {
        if (value < unit.below) {
            if (suffixOnly) {
                return std::string(unit.suffix);
            }
            std::string text = culture().formatNumber(value / unit.divisor, unit.fractionDigits);
            text += unit.suffix;
            return text;
        }
    }
    return {};  // not reached: the last unit takes every finite value
}

// Has to scale exactly as addCommaToValue does, or equal steps would no longer mean equal text.
// 12,345 gives unit 1 and 123.45, so step 123; 12,349 gives 123.49 and the same step.
std::optional<OtherUtilities::ShownStep> OtherUtilities::shownStep(double value) {
    // Written as a negated comparison so that NaN, which fails every comparison, is refused too.
    if (!(value >= 0.0) || std::isinf(value)) {
        return std::nullopt;
    }
    for (std::size_t unit = 0; unit < kValueUnits.size(); ++unit) {
        const ValueUnit& shown = kValueUnits[unit];
        if (value < shown.below) {
            const double scaled =
                value / shown.divisor * std::pow(10.0, static_cast<double>(shown.fractionDigits));
            // The formatter rounds the exact value: far enough from a tie, the scaled value's
            // own rounding cannot take it to the other side.
            const double fromTie = std::abs(scaled - std::floor(scaled) - 0.5);
            // The margin grows with the scaled value because the spacing of doubles does. 12,350
            // scales to 123.5, right on a tie, and gets no step. Once the scaled value passes
            // 500,000, the margin exceeds the largest possible distance of 0.5, so values above
            // about 5e34 never get one.
            if (fromTie < 1e-6 * std::max(1.0, scaled)) {
                return std::nullopt;
            }
            return ShownStep{unit, std::nearbyint(scaled)};
        }
    }
    return std::nullopt;
}

std::string OtherUtilities::addCommaToValue(double value) {
    return addCommaToValue(value, true, false);
}

// Beyond 2^53 the conversion can round, but by far less than the last place shown.
std::string OtherUtilities::addCommaToValue(std::int64_t value) {
    return addCommaToValue(static_cast<double>(value));
}

std::string OtherUtilities::addCommaToValue(std::int32_t value) {
    return addCommaToValue(static_cast<double>(value));
}

std::string OtherUtilities::addCommaToValue(std::uint64_t value) {
    return addCommaToValue(static_cast<double>(value));
}

std::string OtherUtilities::convertTimeSpanToString(std::chrono::duration<double> timeLeft) {
    // A timer that ran past its end shows zero rather than garbage; the cap keeps the
    // conversion to whole seconds defined (it is still some 30 million years).
    constexpr double kLongestSeconds = 1e15;
    const double seconds = timeLeft.count();
    // NaN fails the comparison and takes the zero branch with the negative spans. The cap is
    // applied before the cast, since casting a double that doesn't fit is undefined.
    const auto total =
        seconds > 0.0 ? static_cast<std::int64_t>(std::min(seconds, kLongestSeconds)) : 0;

    // 183,845 seconds give 2 days, 51 % 24 = 3 hours, 3064 % 60 = 4 minutes and 5 seconds.
    const std::int64_t days = total / 86400;
    const std::int64_t hours = total / 3600 % 24;
    const std::int64_t minutes = total / 60 % 60;
    const std::int64_t secs = total % 60;

    std::string text;
    if (days >= 1) {
        text += std::to_string(days) + "days";
    }
    if (hours >= 1) {
        if (!text.empty()) {
            text += ' ';
        }
        text += std::to_string(hours) + "hr";
    }
    if (!text.empty()) {
        text += ' ';
    }
    text += std::to_string(minutes) + "min";
    text += ' ' + std::to_string(secs) + "sec";
    return text;
}

double OtherUtilities::converToDouble(std::string_view commaFormatNumber) {
    std::string digits;
    digits.reserve(commaFormatNumber.size());
    // Commas are dropped wherever they stand, so "1,5" reads as 15 in any culture.
    for (const char c : commaFormatNumber) {
        if (c != ',') {
            digits += c;
        }
    }
    if (const auto value = culture().parseNumber(digits)) {
        return *value;
    }
    spdlog::warn("'{}' is not a number; reading it as 0", device::printable(commaFormatNumber));
    return 0.0;
}

engine::Colour OtherUtilities::colourStringToColour(std::string_view colourString) {
    engine::Colour colour;
    if (trimmed(colourString).empty()) {
        spdlog::warn("empty colour text; using white");
        return colour;
    }
    std::array<float*, 4> channels = {&colour.r, &colour.g, &colour.b, &colour.a};
    bool unreadable = false;
    std::size_t start = 0;
    for (float* channel : channels) {
        const std::size_t comma = colourString.find(',', start);
        // After the last comma the length is huge, and substr cuts it to the rest of the text. A
        // trailing comma leaves an empty piece, which counts as unreadable: "1,1," sets blue to 0
        // and leaves alpha at its default.
        const std::string_view piece = colourString.substr(start, comma - start);
        if (const auto value = parseFloat(piece)) {
            *channel = *value;
        } else {
            *channel = 0.0f;
            unreadable = true;
        }
        if (comma == std::string_view::npos) {
            break;
        }
        // Text after a fourth comma is never looked at. Values are stored as read, without
        // clamping to 0..1.
        start = comma + 1;
    }
    if (unreadable) {
        spdlog::warn("colour text '{}' has a part that is not a number; that part is 0",
                     device::printable(colourString));
    }
    return colour;
}

engine::Colour OtherUtilities::CreateColorFromHex(std::string_view hexString) {
    const std::string_view text = trimmed(hexString);
    // Drops the first character whatever it is; the check for '#' comes separately below.
    const std::string_view digits = text.empty() ? text : text.substr(1);
    const bool shortForm = digits.size() == 3 || digits.size() == 4;
    const bool longForm = digits.size() == 6 || digits.size() == 8;
    bool valid = !text.empty() && text.front() == '#' && (shortForm || longForm);
    for (const char c : digits) {
        valid = valid && hexDigit(c) >= 0;
    }
    if (!valid) {
        spdlog::warn(
            "'{}' is not an HTML colour code (#RGB, #RGBA, #RRGGBB, #RRGGBBAA); "
            "using white",
            device::printable(hexString));
        return engine::Colour::white();
    }

    // "#0F8" is "#00FF88": a short digit stands for itself twice, 0xF is 0xFF.
    const std::size_t width = shortForm ? 1 : 2;
    // Indexes without a bounds check, so it may run only after validation, and for index 3 only
    // when there is an alpha digit. "#0F8" yields 0, 255 and 136, so 0, 1 and about 0.533.
    auto channel = [&](std::size_t index) {
        const std::size_t at = index * width;
        const int value = shortForm ? hexDigit(digits[at]) * 17
                                    : hexDigit(digits[at]) * 16 + hexDigit(digits[at + 1]);
        return static_cast<float>(value) / 255.0f;
    };
    const bool hasAlpha = digits.size() == 4 || digits.size() == 8;
    return {channel(0), channel(1), channel(2), hasAlpha ? channel(3) : 1.0f};
}

engine::SceneObject* OtherUtilities::getChild(const engine::SceneObject& parent,
                                              std::string_view childName) {
    return parent.findChild(childName);
}

engine::SceneObject* OtherUtilities::pickRandomObject(
    engine::Engine& engine, const std::vector<engine::SceneObject*>& list) {
    if (list.empty()) {
        return nullptr;
    }
    const int count = static_cast<int>(list.size());
    // The draw is used directly as an index, which relies on range leaving out its upper end.
    return list[static_cast<std::size_t>(engine.random().range(0, count))];
}

bool OtherUtilities::hasInternetConnection() {
    return device::isNetworkReachable();
}

}  // namespace raft::game
