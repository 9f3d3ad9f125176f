#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/colour.hpp"
#include "tuning/sheet.hpp"

namespace raft::engine {
class Engine;
class Scene;
class SceneObject;
}  // namespace raft::engine

namespace raft::tuning {

inline constexpr std::size_t entryCount = sizeof(sheet) / sizeof(sheet[0]);

// The place of a key in the sheet, found while compiling: a key that is not in the sheet,
// or is of another kind, does not compile.
consteval std::size_t indexOf(std::string_view key, Kind kind) {
    for (std::size_t i = 0; i < entryCount; ++i) {
        if (sheet[i].key == key) {
            if (sheet[i].kind != kind) {
                throw "this tuning key is of another kind";
            }
            return i;
        }
    }
    throw "no such tuning key in tuning/sheet.hpp";
}

// Each pair of orders names two keys of one kind whose defaults keep the order, and whose
// ranges let a sheet set both to either end of them without breaking it.
consteval bool ordersHold() {
    // Found by index, not by pointer: GCC under AddressSanitizer cannot compare a pointer
    // into the sheet with null in a constant expression.
    constexpr std::size_t none = std::size(sheet);
    for (const Order& order : orders) {
        std::size_t lowerAt = none;
        std::size_t higherAt = none;
        for (std::size_t i = 0; i < std::size(sheet); ++i) {
            lowerAt = sheet[i].key == order.lower ? i : lowerAt;
            higherAt = sheet[i].key == order.higher ? i : higherAt;
        }
        if (lowerAt == none || higherAt == none) {
            return false;
        }
        const Entry& lower = sheet[lowerAt];
        const Entry& higher = sheet[higherAt];
        if (lower.kind != higher.kind ||
            (lower.kind != Kind::Number && lower.kind != Kind::Whole) ||
            lower.value[0] > higher.value[0] || lower.min > higher.min || lower.max > higher.max) {
            return false;
        }
    }
    return true;
}
static_assert(ordersHold(), "an order in tuning/sheet.hpp names a key badly or breaks its own");

template <Kind K>
struct Key {
    std::size_t index;
    // NOLINTNEXTLINE(google-explicit-constructor): keys are written as plain strings
    consteval Key(const char* key) : index(indexOf(key, K)) {}
};

// The compiled default of a number, for what is fixed when the game is built (the bounds
// of a saved value) and for tests.
consteval float compiled(Key<Kind::Number> key) {
    return sheet[key.index].value[0];
}
consteval int compiledWhole(Key<Kind::Whole> key) {
    return static_cast<int>(sheet[key.index].value[0]);
}

// The values in force for one run: the compiled defaults, with whatever a sheet changed.
class Tuning {
  public:
    Tuning();

    float number(Key<Kind::Number> key) const { return values_[key.index][0]; }
    int whole(Key<Kind::Whole> key) const { return static_cast<int>(values_[key.index][0]); }
    glm::vec3 vector(Key<Kind::Vector> key) const {
        const auto& v = values_[key.index];
        return {v[0], v[1], v[2]};
    }
    engine::Colour colour(Key<Kind::Colour> key) const {
        const auto& v = values_[key.index];
        return {v[0], v[1], v[2], v[3]};
    }

    // By the key's text, for the sheet reader; nullopt when the sheet has no such key.
    static std::optional<std::size_t> find(std::string_view key);
    const std::array<float, 4>& raw(std::size_t index) const { return values_[index]; }
    void setRaw(std::size_t index, const std::array<float, 4>& value) { values_[index] = value; }

    // The compiled defaults, the same for every run.
    static const Tuning& defaults();

  private:
    std::vector<std::array<float, 4>> values_;
};

// The values in force for the run an engine plays: what the app provided, else the
// compiled defaults (a test's engine needs none).
const Tuning& of(const engine::Engine& engine);
const Tuning& of(const engine::Scene& scene);
const Tuning& of(const engine::SceneObject& object);

// A value as text, the way a sheet would write it: 3.0, 16, [0.0, 1.5, 0.0].
std::string written(const Tuning& tuning, std::size_t index);

}  // namespace raft::tuning
