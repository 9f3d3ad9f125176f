#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "device/clock.hpp"

namespace raft::device {

// An instant as ISO 8601 in UTC with 0, 3 or 6 decimals of the second: "2026-12-22T20:07:52Z",
// "…52.123Z", "…52.123456Z". Years outside 0000-9999 carry a sign ("+20000", "-0001"), so
// every moment DateTime can hold is written. Exact over the whole range of DateTime.
// The decimals are cut, not rounded, so a moment never reads as later than it was; a count
// of decimals outside 0-6 is taken as the nearer of 0 and 6.
std::string formatIsoUtc(DateTime moment, int fractionDigits);
// Reads back exactly what formatIsoUtc wrote with `fractionDigits` decimals, as the start of
// the second, millisecond or microsecond written (never earlier than DateTime's first
// moment); nullopt for any other text or a value out of range (no overflow on absurd input).
std::optional<DateTime> parseIsoUtc(std::string_view text, int fractionDigits);

}  // namespace raft::device
