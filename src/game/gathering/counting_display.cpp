/*
 * Runs a displayed number towards a target and writes it to a label, with an optional colour flash
 * and scale pulse when the text changes. setValue() starts a run and setValueImmediately() jumps;
 * in both cases refresh(), called on creation and on each frame, does the writing. It moves the
 * number, lets updateLabel() decide whether the text really changed, and drives colour and scale
 * from that answer. The text comes from a custom format, a comma style or the general form, and
 * the formatting helpers take separators from the device culture.
 */
#include "game/gathering/counting_display.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>

#include <spdlog/spdlog.h>

#include "compat/numbers_text.hpp"
#include "device/device.hpp"
#include "engine/engine.hpp"
#include "engine/label.hpp"
#include "engine/transform.hpp"
#include "game/state/other_utilities.hpp"

namespace raft::game {

namespace {

// The device culture's decimal separator, read off a formatted half so that it is the
// same one every other number of the game uses. A point without a device.
const std::string& decimalSeparator() {
    // Cached across calls and worked out again when the culture's name changes, since the
    // separator is needed for many labels.
    static std::string cultureName;
    static std::string separator = ".";
    if (!device::Device::hasCurrent()) {
        static const std::string point = ".";
        return point;
    }
    const device::Culture& culture = device::Device::current().culture();
    if (culture.name() != cultureName) {
        cultureName = culture.name();
        const std::string half = culture.formatNumber(0.5, 1);
        // Cultures with their own digits do not read "0" and "5"; a point is the fallback.
        separator = half.size() > 2 && half.front() == '0' && half.back() == '5'
                        ? half.substr(1, half.size() - 2)
                        : ".";
    }
    return separator;
}

// Decimals of the number formats the counters use: "#,0", "#,##0.00", "N", "N2".
std::optional<int> fractionDigitsOf(std::string_view numberFormat) {
    if (numberFormat == "N" || numberFormat == "n") {
        return 2;
    }
    if (numberFormat.size() >= 2 && (numberFormat[0] == 'N' || numberFormat[0] == 'n')) {
        int digits = 0;
        const auto* first = numberFormat.data() + 1;
        const auto* last = numberFormat.data() + numberFormat.size();
        const auto [end, error] = std::from_chars(first, last, digits);
        // Trailing characters after the digits make the format unreadable, as does a precision
        // above 15.
        if (error != std::errc{} || end != last || digits > 15) {
            return std::nullopt;
        }
        return digits;
    }
    const auto point = numberFormat.find('.');
    // Without a point, find() returns npos and substr() takes the whole text, so one check covers
    // both forms.
    const std::string_view whole = numberFormat.substr(0, point);
    if (whole != "#,0" && whole != "#,##0") {
        return std::nullopt;
    }
    if (point == std::string_view::npos) {
        return 0;
    }
    const std::string_view fraction = numberFormat.substr(point + 1);
    // Only zeros may follow the point, and their number is the precision: "#,##0.00" gives 2.
    if (fraction.empty() || fraction.size() > 15 ||
        fraction.find_first_not_of('0') != std::string_view::npos) {
        return std::nullopt;
    }
    return static_cast<int>(fraction.size());
}

// One placeholder's text ("0" or "0:FORMAT"), or nullopt when it is not one we write.
std::optional<std::string> placeholderText(std::string_view placeholder, double value) {
    const auto colon = placeholder.find(':');
    if (placeholder.substr(0, colon) != "0") {
        return std::nullopt;
    }
    if (colon == std::string_view::npos) {
        return CountingDisplay::generalText(value);
    }
    const auto digits = fractionDigitsOf(placeholder.substr(colon + 1));
    if (!digits) {
        return std::nullopt;
    }
    return device::Device::current().culture().formatNumber(value, *digits);
}

}  // namespace

// The label has to be found before refresh(), which writes the first text at once rather than a
// frame later.
void CountingDisplay::onCreated() {
    targetLabel = sceneObject().getBehaviour<engine::Label>();
    if (targetLabel == nullptr) {
        spdlog::warn("counting display on '{}' has no label to write to", sceneObject().name());
    }
    refresh();
}

void CountingDisplay::onFrame(float /*deltaTime*/) {
    refresh();
}

void CountingDisplay::setValue(double newValue) {
    // Repeating the current target must not restart the run: the speed would be taken again from
    // the shorter distance left, and the number would slow down.
    if (targetValue == newValue) {
        return;
    }
    targetValue = newValue;
    // Whatever the distance, the run takes one second from what is shown now.
    changeSpeed = std::abs(newValue - displayingValue);
}

void CountingDisplay::setValueImmediately(double newValue) {
    // Both values become equal below, so refresh() would see no movement to colour. This flag
    // makes it keep the direction set here for one pass.
    forceColourChange = newValue != displayingValue;
    if (newValue > displayingValue) {
        isAdd = true;
    } else if (newValue < displayingValue) {
        isMinus = true;
    }
    displayingValue = newValue;
    targetValue = newValue;
}

// A custom format wins over the comma style; prefix and suffix go around whichever form is used.
std::string CountingDisplay::textFor(double value) const {
    if (customFormat) {
        return prefix + compositeText(formatString, value) + suffix;
    }
    if (addComma) {
        return prefix + OtherUtilities::addCommaToValue(value) + suffix;
    }
    return prefix + generalText(value) + suffix;
}

// Returns true only when the label's text was replaced. The cheap comparisons come first, so a
// resting counter builds no string.
bool CountingDisplay::updateLabel() {
    if (targetLabel == nullptr) {
        return false;
    }
    if (labelledValue_ == displayingValue) {
        return false;
    }
    labelledValue_ = displayingValue;
    if (addComma && !customFormat) {
        const auto step = OtherUtilities::shownStep(displayingValue);
        // An equal step means the shown text would be the same, so formatting is skipped. An empty
        // step proves nothing and goes on to the full text comparison.
        if (step && step == labelledStep_) {
            return false;
        }
        labelledStep_ = step;
    }
    std::string text = textFor(displayingValue);
    if (text == targetLabel->text) {
        return false;
    }
    targetLabel->text = std::move(text);
    return true;
}

void CountingDisplay::refresh() {
    const float deltaTime = engine().time().deltaTime;
    // Directions normally last one pass; those set by setValueImmediately() survive until the
    // label has been updated.
    if (!forceColourChange) {
        isAdd = false;
        isMinus = false;
    }
    const double step = changeSpeed * static_cast<double>(deltaTime);
    if (displayingValue < targetValue) {
        // Clamping to the target prevents overshoot. From 100 to 400 the speed is 300, so a frame
        // of 0.1 seconds adds 30.
        displayingValue = std::min(displayingValue + step, targetValue);
        isAdd = true;
    } else if (displayingValue > targetValue) {
        displayingValue = std::max(displayingValue - step, targetValue);
        isMinus = true;
    }

    // Must follow the move and precede the effects: a value that moves without altering its text
    // starts no flash or pulse.
    const bool changed = updateLabel();
    if (changeColor && targetLabel != nullptr) {
        if (isAdd && changed) {
            targetLabel->colour = addColor;
            colorChangeDT = colorChangeDuration;
        } else if (isMinus && changed) {
            targetLabel->colour = minusColor;
            colorChangeDT = colorChangeDuration;
        } else if (colorChangeDT > 0.0f) {
            // The flash holds a little past the last change, so a fast run reads as one.
            colorChangeDT -= deltaTime;
        } else {
            targetLabel->colour = normalColor;
        }
    }
    forceColourChange = false;
    isAdd = false;
    isMinus = false;

    if (changeScale && targetLabel != nullptr) {
        // Grows while the text keeps changing and shrinks back on frames where it does not.
        const glm::vec3 goal = changed ? updatingScale : normalScale;
        const glm::vec3 now =
            engine::moveTowards(glm::vec3(targetLabel->scale), goal, scaleSpeed * deltaTime);
        // The label has a single scale, so the x component stands for all three.
        targetLabel->scale = now.x;
    }
}

// Splits the scientific form into sign, digits and exponent, then places the decimal point itself.
// 1234.5 arrives as 1.2345e+03, which gives the digits 12345 and the exponent 3; four digits go
// before the point.
std::string CountingDisplay::generalText(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "\u221e" : "-\u221e";
    }
    // The shortest digits that read back to the same double, from the scientific form.
    char buffer[64];
    const auto [end, error] = compat::toCharsScientific(buffer, buffer + sizeof buffer, value);
    (void)error;  // 64 characters hold any double
    std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
    const bool negative = scientific.front() == '-';
    if (negative) {
        scientific.remove_prefix(1);
    }
    const auto e = scientific.find('e');
    std::string digits;
    for (const char c : scientific.substr(0, e)) {
        if (c != '.') {
            digits += c;
        }
    }
    std::string_view exponentText = scientific.substr(e + 1);
    // from_chars() does not accept a leading plus, so it is removed; a minus is read as part of
    // the number.
    if (exponentText.front() == '+') {
        exponentText.remove_prefix(1);
    }
    int exponent = 0;
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

    const std::string sign = negative ? "-" : "";
    if (digits == "0") {
        return sign + "0";
    }
    const std::string& point = decimalSeparator();
    const int count = static_cast<int>(digits.size());
    const int before = exponent + 1;  // digits before the decimal point
    // Very large and very small values switch to exponent form: 1e15 needs 16 places and becomes
    // "1E+15", while 1e14 is written out. At the small end 0.0001 stays plain and 0.00001 becomes
    // "1E-05".
    if (before > std::max(count, 15) || before < -3) {
        std::string text = sign + digits.substr(0, 1);
        if (count > 1) {
            text += point + digits.substr(1);
        }
        const int shown = std::abs(exponent);
        text += exponent < 0 ? "E-" : "E+";
        // The exponent is padded to at least two digits.
        text += (shown < 10 ? "0" : "") + std::to_string(shown);
        return text;
    }
    if (before <= 0) {
        // For 0.05 the digits are "5" and `before` is -1, so one zero goes between the point and
        // the digits.
        return sign + "0" + point + std::string(static_cast<std::size_t>(-before), '0') + digits;
    }
    if (before >= count) {
        // Whole numbers lose their trailing zeros in the shortest form, so they are put back: 1500
        // has the digits "15" and needs two more places.
        return sign + digits + std::string(static_cast<std::size_t>(before - count), '0');
    }
    const auto split = static_cast<std::size_t>(before);
    return sign + digits.substr(0, split) + point + digits.substr(split);
}

// Walks the format once, copying plain text and replacing placeholders. The first part it cannot
// read ends the loop, and the partial text is dropped for a plain whole number.
std::string CountingDisplay::compositeText(const std::string& format, double value) {
    std::string text;
    bool readable = true;
    for (std::size_t i = 0; i < format.size() && readable;) {
        const char c = format[i];
        // Doubled braces stand for one literal brace and must be tested before a single one is
        // taken as a placeholder.
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
            text += c;
            i += 2;
        } else if (c == '{') {
            // A brace that is never closed counts as unreadable, and `close` is not used as a
            // position in that case.
            const auto close = format.find('}', i);
            const auto placeholder =
                close == std::string::npos
                    ? std::nullopt
                    : placeholderText(std::string_view(format).substr(i + 1, close - i - 1), value);
            readable = placeholder.has_value();
            if (readable) {
                text += *placeholder;
                i = close + 1;
            }
        } else if (c == '}') {
            // A lone closing brace has no placeholder to end, so the format is rejected.
            readable = false;
        } else {
            text += c;
            ++i;
        }
    }
    if (readable) {
        return text;
    }
    // A counter edited with a format we do not write still shows its number.
    struct LastWarned {
        std::string format;
    };
    // Remembers the last rejected format, since this can run on many frames. The same format in a
    // row is logged once; a different one is logged again.
    std::string& lastWarned = device::Device::current().memory<LastWarned>().format;
    if (format != lastWarned) {
        lastWarned = format;
        spdlog::warn("counter format \"{}\" is not one the game writes; using \"{{0:#,0}}\"",
                     format);
    }
    return device::Device::current().culture().formatNumber(value, 0);
}

}  // namespace raft::game
