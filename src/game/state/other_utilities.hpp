#pragma once

#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/colour.hpp"

namespace raft::engine {
class Engine;
class SceneObject;
}  // namespace raft::engine

namespace raft::game {

// The game's own number, time and colour text. Numbers are written in the device culture
// (Device::current().culture()), so a current device is needed.
class OtherUtilities {
  public:
    OtherUtilities() = delete;

    // A resource count as the counters show it. Shortened, values from 10,000 up are
    // divided into K, M, B, T, aa ... ff with one decimal ("12.3K"); below that, and every
    // negative value, in full without decimals ("9,999"). Not shortened, in full with one
    // decimal ("12,345.0"). suffixOnly gives just the unit ("K", or "" below 10,000).
    // NaN counts as 0; infinities are the culture's infinity sign and have no unit.
    static std::string addCommaToValue(double value, bool shorten, bool suffixOnly);
    // Shortened, digits and unit.
    static std::string addCommaToValue(double value);
    static std::string addCommaToValue(std::int64_t value);
    static std::string addCommaToValue(std::int32_t value);
    static std::string addCommaToValue(std::uint64_t value);
    // Any other integer type (long long, unsigned, ...) would be ambiguous between the
    // overloads above; it is shown the same way.
    template <std::integral T>
    requires(!std::same_as<T, bool>) static std::string addCommaToValue(T value) {
        return addCommaToValue(static_cast<double>(value));
    }
    // What the shortened text of a value shows, short of writing it: its unit and its
    // digits as a whole number of the last place shown. Two values with the same step read
    // the same, so a counter running up need not write every frame's value. nullopt where
    // that cannot be told for sure without writing it: a value next to a rounding tie,
    // negative, infinite or NaN.
    struct ShownStep {
        std::size_t unit;
        double steps;
        bool operator==(const ShownStep&) const = default;
    };
    static std::optional<ShownStep> shownStep(double value);

    // "2days 3hr 4min 5sec", "0min 45sec": days and hours only when there are any, the
    // fraction of a second dropped. A negative or NaN span reads as zero (a timer that ran
    // past its end); longer than 10^15 seconds, infinity included, reads as 10^15 seconds.
    static std::string convertTimeSpanToString(std::chrono::duration<double> timeLeft);

    // Reads a number written with commas between the digit groups: the commas are
    // removed and the rest is read in the device culture. 0 when it is not a number.
    static double converToDouble(std::string_view commaFormatNumber);

    // "r,g,b,a" with each part a float in the C locale ("1,0.5,0" or "1, 0.5, 0"). Parts
    // that are missing keep Colour's defaults (1); a part that is not a number is 0.
    static engine::Colour colourStringToColour(std::string_view colourString);

    // An HTML colour code: "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA", any case. Anything
    // else is white, with a warning.
    static engine::Colour CreateColorFromHex(std::string_view hexString);

    // The first direct child with exactly this name; grandchildren are not searched.
    static engine::SceneObject* getChild(const engine::SceneObject& parent,
                                         std::string_view childName);
    // One element drawn uniformly with the game's random source; nullptr for an empty list.
    static engine::SceneObject* pickRandomObject(engine::Engine& engine,
                                                 const std::vector<engine::SceneObject*>& list);
    static bool hasInternetConnection();
};

}  // namespace raft::game
