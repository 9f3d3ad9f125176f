#pragma once

#include <charconv>
#include <concepts>
#include <cstring>
#include <system_error>
#include <type_traits>

// The same code builds against standard libraries that lack floating-point <charconv> or
// std::bit_cast (the browser build's). Where the library has them they are used as they are;
// elsewhere the fallbacks below give the same answers.
namespace raft::compat {

template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) To bitCast(const From& from) {
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// Parsing and shortest round-trip formatting without a library's floating-point <charconv>:
// strtof/strtod on a NUL-terminated copy, and printf's digits, in the "C" locale. Always
// compiled, so the desktop can check them against the library's own.
namespace fallback {
std::from_chars_result fromChars(const char* first, const char* last, float& value);
std::from_chars_result fromChars(const char* first, const char* last, double& value);
// The shortest text that reads back as the same value, fixed or scientific as is shorter.
std::to_chars_result toChars(char* first, char* last, float value);
std::to_chars_result toChars(char* first, char* last, double value);
// The same digits, always in the scientific form: 1.5e+07.
std::to_chars_result toCharsScientific(char* first, char* last, double value);
}  // namespace fallback

#if defined(__cpp_lib_to_chars)
inline constexpr bool libraryHasFloatCharconv = true;
#else
inline constexpr bool libraryHasFloatCharconv = false;
#endif

template <std::integral T>
std::from_chars_result fromChars(const char* first, const char* last, T& value) {
    return std::from_chars(first, last, value);
}

template <std::floating_point T>
std::from_chars_result fromChars(const char* first, const char* last, T& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    return fallback::fromChars(first, last, value);
#endif
}

template <std::floating_point T>
std::to_chars_result toChars(char* first, char* last, T value) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value);
#else
    return fallback::toChars(first, last, value);
#endif
}

inline std::to_chars_result toCharsScientific(char* first, char* last, double value) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value, std::chars_format::scientific);
#else
    return fallback::toCharsScientific(first, last, value);
#endif
}

}  // namespace raft::compat
