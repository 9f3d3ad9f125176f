/*
 * Holds one run's tuning values in a vector that runs parallel to `sheet`, and finds the set a
 * caller should use. An object asks its scene, the scene its engine, and the engine its services,
 * with the compiled defaults standing in when none was provided. Values are also turned into sheet
 * text here, in a form the sheet reader accepts for the same kind.
 */
#include "tuning/tuning.hpp"

#include <charconv>

#include "compat/numbers_text.hpp"
#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"

namespace raft::tuning {

Tuning::Tuning() : values_(entryCount) {
    for (std::size_t i = 0; i < entryCount; ++i) {
        values_[i] = sheet[i].value;
    }
}

std::optional<std::size_t> Tuning::find(std::string_view key) {
    for (std::size_t i = 0; i < entryCount; ++i) {
        if (sheet[i].key == key) {
            return i;
        }
    }
    return std::nullopt;
}

const Tuning& Tuning::defaults() {
    // Built on the first call and shared from then on, so it can be used even while other globals
    // are being initialised.
    static const Tuning compiled;
    return compiled;
}

const Tuning& of(const engine::Engine& engine) {
    const auto* provided = engine.services().get<Tuning>();
    return provided != nullptr ? *provided : Tuning::defaults();
}

const Tuning& of(const engine::Scene& scene) {
    return of(scene.engine());
}

const Tuning& of(const engine::SceneObject& object) {
    return of(object.scene());
}

namespace {

// The shortest text that reads back as the same float, always with a decimal point so
// that a sheet written from it keeps the value a float.
std::string shortest(float value) {
    std::array<char, 32> buffer{};
    const auto end = compat::toChars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
    std::string text(buffer.data(), end);
    // 3 would read back as a TOML integer, so it becomes 3.0. Text such as 1e+20, inf or nan is
    // left alone, as the search finds its e or n.
    if (text.find_first_of(".en") == std::string::npos) {
        text += ".0";
    }
    return text;
}

}  // namespace

std::string written(const Tuning& tuning, std::size_t index) {
    const Entry& entry = sheet[index];
    const auto& v = tuning.raw(index);
    switch (entry.kind) {
        case Kind::Number:
            return shortest(v[0]);
        case Kind::Whole:
            // Written without a point, because the reader refuses 16.0 for a Whole.
            return std::to_string(static_cast<int>(v[0]));
        case Kind::Vector:
            return "[" + shortest(v[0]) + ", " + shortest(v[1]) + ", " + shortest(v[2]) + "]";
        case Kind::Colour:
            return "[" + shortest(v[0]) + ", " + shortest(v[1]) + ", " + shortest(v[2]) + ", " +
                   shortest(v[3]) + "]";
    }
    return {};
}

}  // namespace raft::tuning
