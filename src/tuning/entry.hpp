#pragma once

#include <array>
#include <string_view>

// What one tunable value is: its key in a tuning sheet, its kind, its compiled default,
// the range a sheet may set it to, its unit and why it has the value it has. The entries
// themselves are in tuning/sheet.hpp.
namespace raft::tuning {

enum class Kind {
    Number,  // a float
    Whole,   // an int
    Vector,  // three floats: a position, an offset, a size, angles, or one of each material
    Colour,  // red, green, blue, alpha from 0 to 1
};

struct Entry {
    std::string_view key;
    Kind kind = Kind::Number;
    std::array<float, 4> value{};  // Number and Whole in [0], Vector in [0..2], Colour all
    float min = 0.0f;              // each component, for Number, Whole and Vector
    float max = 0.0f;
    std::string_view unit;
    std::string_view reason;
    std::string_view parts;  // what a Vector's three numbers are, as a sheet's reader sees them
};

constexpr Entry number(std::string_view key, float value, float min, float max,
                       std::string_view unit, std::string_view reason) {
    return {key, Kind::Number, {value, 0.0f, 0.0f, 0.0f}, min, max, unit, reason, {}};
}

constexpr Entry whole(std::string_view key, int value, int min, int max, std::string_view unit,
                      std::string_view reason) {
    return {key,
            Kind::Whole,
            {static_cast<float>(value), 0.0f, 0.0f, 0.0f},
            static_cast<float>(min),
            static_cast<float>(max),
            unit,
            reason,
            {}};
}

constexpr Entry vector(std::string_view key, std::array<float, 3> value, float min, float max,
                       std::string_view unit, std::string_view reason) {
    return {key,    Kind::Vector, {value[0], value[1], value[2], 0.0f}, min, max, unit,
            reason, "x, y, z"};
}

// One number for each material, in the order the counters show them.
constexpr Entry materials(std::string_view key, std::array<float, 3> value, float min, float max,
                          std::string_view unit, std::string_view reason) {
    return {key,    Kind::Vector,          {value[0], value[1], value[2], 0.0f}, min, max, unit,
            reason, "wood, plastic, metal"};
}

constexpr Entry colour(std::string_view key, std::array<float, 4> rgba, std::string_view reason) {
    return {key, Kind::Colour, rgba, 0.0f, 1.0f, "rgba", reason, {}};
}

// A colour brighter than white, which the renderer draws as a highlight that glows.
constexpr Entry glow(std::string_view key, std::array<float, 4> rgba, std::string_view reason) {
    return {key, Kind::Colour, rgba, 0.0f, 4.0f, "rgba", reason, {}};
}

// Two values of which the first may not be above the second (a least and a most, a wait and
// a cap). A sheet that sets them the other way round keeps both as they were, in one line.
struct Order {
    std::string_view lower;
    std::string_view higher;
    std::string_view broken;  // what would go wrong, for that line
};

}  // namespace raft::tuning
