#include "compat/numbers_text.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace raft::compat::fallback {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool startsWithNoCase(const char* first, const char* last, const char* word) {
    for (; *word != '\0'; ++word, ++first) {
        if (first == last || (*first | 0x20) != *word) {
            return false;
        }
    }
    return true;
}

// How much of [first, last) the library's general format would read: a decimal number with
// an optional point and exponent, or inf, infinity, nan, nan(...). No leading space, no '+',
// no hexadecimal; strtod would take all three.
std::size_t numberLength(const char* first, const char* last) {
    const char* p = first;
    if (p != last && *p == '-') {
        ++p;
    }
    if (startsWithNoCase(p, last, "infinity")) {
        return static_cast<std::size_t>(p + 8 - first);
    }
    if (startsWithNoCase(p, last, "inf")) {
        return static_cast<std::size_t>(p + 3 - first);
    }
    if (startsWithNoCase(p, last, "nan")) {
        p += 3;
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last &&
                   (isDigit(*q) || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') || *q == '_')) {
                ++q;
            }
            if (q != last && *q == ')') {
                p = q + 1;
            }
        }
        return static_cast<std::size_t>(p - first);
    }
    const char* digitsStart = p;
    while (p != last && isDigit(*p)) {
        ++p;
    }
    bool anyDigit = p != digitsStart;
    if (p != last && *p == '.') {
        const char* afterPoint = ++p;
        while (p != last && isDigit(*p)) {
            ++p;
        }
        anyDigit = anyDigit || p != afterPoint;
    }
    if (!anyDigit) {
        return 0;
    }
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) {
            ++q;
        }
        if (q != last && isDigit(*q)) {
            while (q != last && isDigit(*q)) {
                ++q;
            }
            p = q;
        }
    }
    return static_cast<std::size_t>(p - first);
}

template <class T>
std::from_chars_result parse(const char* first, const char* last, T& value) {
    const std::size_t length = numberLength(first, last);
    if (length == 0) {
        return {first, std::errc::invalid_argument};
    }
    const std::string copy(first, length);
    errno = 0;
    char* end = nullptr;
    T parsed{};
    if constexpr (std::is_same_v<T, float>) {
        parsed = std::strtof(copy.c_str(), &end);
    } else {
        parsed = std::strtod(copy.c_str(), &end);
    }
    const char* stop = first + (end - copy.c_str());
    // Too large for the type, or too small to be told from zero: the value stays as it was.
    if (errno == ERANGE && (std::isinf(parsed) || parsed == T(0))) {
        return {stop, std::errc::result_out_of_range};
    }
    value = parsed;
    return {stop, std::errc{}};
}

// The fewest significant digits that read back as the same value; printf rounds each
// candidate correctly, so the first that reads back is the shortest.
struct Digits {
    bool negative = false;
    std::string digits;  // no point, no leading zero unless the value is zero
    int exponent = 0;    // of the first digit
};

template <class T>
Digits shortestDigits(T value) {
    char buffer[64];
    for (int precision = 0;; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*e", precision, static_cast<double>(value));
        T back{};
        if constexpr (std::is_same_v<T, float>) {
            back = std::strtof(buffer, nullptr);
        } else {
            back = std::strtod(buffer, nullptr);
        }
        if (back == value || precision + 1 >= std::numeric_limits<T>::max_digits10) {
            break;
        }
    }
    Digits out;
    const char* p = buffer;
    if (*p == '-') {
        out.negative = true;
        ++p;
    }
    for (; *p != 'e'; ++p) {
        if (*p != '.') {
            out.digits += *p;
        }
    }
    out.exponent = std::atoi(p + 1);
    return out;
}

std::string scientificText(const Digits& d) {
    std::string text = d.negative ? "-" : "";
    text += d.digits[0];
    if (d.digits.size() > 1) {
        text += '.';
        text.append(d.digits, 1);
    }
    const int magnitude = d.exponent < 0 ? -d.exponent : d.exponent;
    text += d.exponent < 0 ? "e-" : "e+";
    if (magnitude < 10) {
        text += '0';
    }
    text += std::to_string(magnitude);
    return text;
}

template <class T>
std::string fixedText(const Digits& d, T value) {
    std::string text = d.negative ? "-" : "";
    const int count = static_cast<int>(d.digits.size());
    if (d.exponent >= count - 1) {
        // Padding the shortest digits with zeros would be as long as the whole number's
        // own digits, and further from it: the library writes those.
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(value));
        return buffer;
    }
    if (d.exponent < 0) {
        text += "0.";
        text.append(static_cast<std::size_t>(-d.exponent - 1), '0');
        text += d.digits;
    } else {
        text.append(d.digits, 0, static_cast<std::size_t>(d.exponent + 1));
        text += '.';
        text.append(d.digits, static_cast<std::size_t>(d.exponent + 1));
    }
    return text;
}

std::string nonFinite(double value) {
    const std::string sign = std::signbit(value) ? "-" : "";
    return sign + (std::isnan(value) ? "nan" : "inf");
}

std::to_chars_result write(char* first, char* last, const std::string& text) {
    if (text.size() > static_cast<std::size_t>(last - first)) {
        return {last, std::errc::value_too_large};
    }
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc{}};
}

template <class T>
std::to_chars_result shortest(char* first, char* last, T value) {
    if (!std::isfinite(value)) {
        return write(first, last, nonFinite(static_cast<double>(value)));
    }
    const Digits d = shortestDigits(value);
    const std::string fixed = fixedText(d, value);
    const std::string scientific = scientificText(d);
    // The shorter form, fixed when both are as long.
    return write(first, last, fixed.size() <= scientific.size() ? fixed : scientific);
}
}  // namespace

std::from_chars_result fromChars(const char* first, const char* last, float& value) {
    return parse(first, last, value);
}

std::from_chars_result fromChars(const char* first, const char* last, double& value) {
    return parse(first, last, value);
}

std::to_chars_result toChars(char* first, char* last, float value) {
    return shortest(first, last, value);
}

std::to_chars_result toChars(char* first, char* last, double value) {
    return shortest(first, last, value);
}

std::to_chars_result toCharsScientific(char* first, char* last, double value) {
    if (!std::isfinite(value)) {
        return write(first, last, nonFinite(value));
    }
    return write(first, last, scientificText(shortestDigits(value)));
}

}  // namespace raft::compat::fallback
