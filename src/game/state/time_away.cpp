#include "game/state/data_controller.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <spdlog/fmt/ranges.h>
#include <spdlog/spdlog.h>

#include "device/device.hpp"
#include "device/iso_time.hpp"
#include "game/state/saved_text.hpp"

// The time-away stamp: when the game was last played, kept so that the time away can be
// paid for.
namespace raft::game {

namespace {

using saved_text::shownInLog;

// --- the exact instant of the last play ---
//
// lastPlayedTimeStampUtc is "<instant> <text>": the instant in UTC to the microsecond,
// "2026-12-22T20:07:52.123456Z" (a year outside 0000-9999 is signed, "+20000", "-0001"),
// one space, then the lastPlayedTimeStamp text written with it, byte for byte.

constexpr int instantDigits = 6;
// Date-time text as any culture writes it is a few dozen bytes; longer text is not one
// and is not handed to ICU, which would convert all of it for each culture tried.
constexpr std::size_t longestDateTimeText = 256;

// The instant of lastPlayedTimeStampUtc, when it is well formed and was written beside
// exactly this text.
std::optional<device::DateTime> instantBeside(std::string_view stored, std::string_view text) {
    const std::size_t space = stored.find(' ');
    if (space == std::string_view::npos || stored.substr(space + 1) != text) {
        return std::nullopt;
    }
    return device::parseIsoUtc(stored.substr(0, space), instantDigits);
}

}  // namespace

void DataController::updateLastPlayedTimeStamp() {
    auto& device = device::Device::current();
    const device::DateTime now = device.clock().now();
    // The stamp is the latest moment the game has seen, never moved back: a clock set back
    // would otherwise lower it, and setting the clock forward again would pay the same
    // hours twice. Only the game's own instant counts as seen; a text changed by hand is
    // replaced as before.
    if (const auto seen = instantBeside(lastPlayedTimeStampUtc.get(), lastPlayedTimeStamp.get());
        seen && *seen > now) {
        return;
    }
    const std::string text = device.culture().formatDateTime(now);
    lastPlayedTimeStamp = text;
    lastPlayedTimeStampUtc = device::formatIsoUtc(now, instantDigits) + ' ' + text;
}

std::optional<device::DateTime> DataController::lastPlayedMoment() {
    const std::string text = lastPlayedTimeStamp;
    if (const auto exact = instantBeside(lastPlayedTimeStampUtc.get(), text)) {
        return exact;
    }
    if (text.size() > longestDateTimeText) {
        spdlog::warn(
            "lastPlayedTimeStamp is {} bytes long, \"{}\", not a date-time; no time away is "
            "counted",
            text.size(), shownInLog(text));
        return std::nullopt;
    }
    // A save from before the instant was kept, or a text set by hand: what is left is to
    // read it as local time here, in the culture most likely to have written it. The order
    // is fixed, so a text that two cultures read differently always means the same moment.
    const auto& current = device::Device::current().culture();
    if (const auto moment = current.parseDateTime(text)) {
        return moment;
    }
    std::vector<std::string> tried{current.name()};
    std::vector<std::string> others;
    if (auto name = device::Culture::environmentName()) {
        others.push_back(std::move(*name));
    }
    others.emplace_back("en-US");
    for (const std::string& name : others) {
        const auto culture = device::Culture::named(name);
        if (!culture || std::find(tried.begin(), tried.end(), culture->name()) != tried.end()) {
            continue;
        }
        if (const auto moment = culture->parseDateTime(text)) {
            return moment;
        }
        tried.push_back(culture->name());
    }
    spdlog::warn("lastPlayedTimeStamp \"{}\" is not a date-time in {}; no time away is counted",
                 shownInLog(text), fmt::join(tried, ", "));
    return std::nullopt;
}

}  // namespace raft::game
