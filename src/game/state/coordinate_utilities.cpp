/*
 * Turns positions from one space into another and finds what lies under a touch or ahead of the
 * camera. The screen queries cast a ray through the physics world and filter the hits by layer,
 * and a miss comes back as a null object or EMPTY_POSITION, which callers must check for. The text
 * and integer conversions stand apart from the engine and replace unreadable or non-finite input
 * with 0 instead of failing.
 */
#include "game/state/coordinate_utilities.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "compat/numbers_text.hpp"
#include "engine/camera.hpp"
#include "engine/canvas.hpp"
#include "engine/engine.hpp"

namespace raft::game {

namespace {

// The sea floor is among these layers, so a touch on open water can return the sea floor's object
// rather than null.
constexpr std::array<int, 5> touchableLayers = {10, 11, seaFloorLayer, 16, 19};

std::vector<engine::RaycastHit> hitsThroughScreenPoint(const engine::Engine& engine, float x,
                                                       float y) {
    // Without a main camera the list is empty, so both touch queries fall through to their
    // ordinary result for a miss.
    engine::Camera* camera = engine.mainCamera();
    if (camera == nullptr) {
        return {};
    }
    return camera->engine().physics().raycastAll(camera->screenPointToRay({x, y}), camera->farClip);
}

std::vector<engine::RaycastHit> hitsAhead(const engine::Camera& camera, float maxDistance) {
    const engine::Ray ray{camera.transform().position(), camera.transform().forward()};
    return camera.engine().physics().raycastAll(ray, maxDistance);
}

// A whole-number part that fits an int32, so a wild coordinate cannot overflow.
std::int64_t truncated(float v) {
    if (!std::isfinite(v)) {
        return 0;
    }
    // The limit is a double because a float cannot hold 2147483647 and would round it up to
    // 2147483648, one past the range. For example, 3.9 gives 3, -3.9 gives -3 and 3e9 gives
    // 2147483647.
    constexpr double limit = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int64_t>(std::clamp(static_cast<double>(std::trunc(v)), -limit, limit));
}

}  // namespace

glm::vec2 CoordinateUtilities::worldPositionToScreenPosition(const engine::SceneObject& worldObject,
                                                             const engine::Canvas& canvas,
                                                             const engine::Camera& cam) {
    const glm::vec3 viewport = cam.worldToViewportPoint(worldObject.transform().position());
    const float w = canvas.size.x;
    const float h = canvas.size.y;
    // Viewport coordinates run from 0 to 1 across the view, so subtracting half the size moves the
    // origin to the centre: 0.75 on a canvas 800 wide gives 600 - 400 = 200.
    return {viewport.x * w - w * 0.5f, viewport.y * h - h * 0.5f};
}

glm::vec3 CoordinateUtilities::getScreenCentreHitPoint(const engine::Camera& camera) {
    const auto hits = hitsAhead(camera, 5000.0f);
    return hits.empty() ? EMPTY_POSITION : hits.front().point;
}

engine::SceneObject* CoordinateUtilities::getObjectByTouchedScreenXY(const engine::Engine& engine,
                                                                     float touchedX,
                                                                     float touchedY) {
    for (const auto& hit : hitsThroughScreenPoint(engine, touchedX, touchedY)) {
        if (std::find(touchableLayers.begin(), touchableLayers.end(), hit.layer) !=
            touchableLayers.end()) {
            return hit.object;
        }
    }
    return nullptr;
}

glm::vec3 CoordinateUtilities::getWorldLocationByTouchedScreenXY(const engine::Engine& engine,
                                                                 float touchedX, float touchedY) {
    for (const auto& hit : hitsThroughScreenPoint(engine, touchedX, touchedY)) {
        // Hits on other layers are passed over, so an object in front of the sea floor does not
        // block the answer.
        if (hit.layer == seaFloorLayer) {
            return hit.point;
        }
    }
    return EMPTY_POSITION;
}

engine::SceneObject* CoordinateUtilities::getScreenCentreHitObject(const engine::Engine& engine,
                                                                   std::int32_t layerIndex) {
    engine::Camera* camera = engine.mainCamera();
    if (camera == nullptr) {
        return nullptr;
    }
    // The loop has no early exit: each match replaces the one before, so the result depends on the
    // order in which raycastAll lists its hits.
    engine::SceneObject* last = nullptr;
    for (const auto& hit : hitsAhead(*camera, 500.0f)) {
        if (hit.layer == layerIndex) {
            last = hit.object;
        }
    }
    return last;
}

glm::vec3 CoordinateUtilities::getScreenCentreMousePoint(const engine::Engine& engine) {
    const glm::ivec2 screen = engine.screenSize();
    // The halves are taken in whole pixels, so a width of 1081 gives 540.
    return {static_cast<float>(screen.x / 2), static_cast<float>(screen.y / 2), 0.0f};
}

glm::vec3 CoordinateUtilities::stringToVector3(std::string_view text) {
    // Missing or unreadable pieces read as 0.
    glm::vec3 out(0.0f);
    for (int axis = 0; axis < 3; ++axis) {
        const auto comma = text.find(',');
        // With no comma left, the piece is all the remaining text. "1,,3" reads as (1, 0, 3),
        // "4,5" as (4, 5, 0), and anything after a third comma is ignored.
        std::string_view piece = text.substr(0, comma);
        while (!piece.empty() && piece.front() == ' ') {
            piece.remove_prefix(1);
        }
        float value = 0.0f;
        const auto [ptr, ec] = compat::fromChars(piece.data(), piece.data() + piece.size(), value);
        // The finite check is needed because text such as "inf" or "nan" can parse without an
        // error.
        out[axis] = ec == std::errc() && std::isfinite(value) ? value : 0.0f;
        (void)ptr;
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    return out;
}

std::string CoordinateUtilities::Vector3ToString(const glm::vec3& townPosition) {
    // Shortest text that reads back to the same float, with a point for the decimal in
    // every culture: a decimal comma would be taken for the separator.
    return fmt::format("{},{},{}", townPosition.x, townPosition.y, townPosition.z);
}

// Packs the whole parts of x and z into one number and ignores y: x 12.7 and z 34.2 give 12 *
// 10000 + 34 = 120034. Within the range that does not wrap, a value stands for a single pair only
// while z stays within 4999 of zero; x 12, z -5 and x 11, z 9995 both give 119995.
std::int32_t CoordinateUtilities::convertVector3ToPositionInt(const glm::vec3& position) {
    // Wraps like 32-bit arithmetic for coordinates past ±214748; the game stays far inside.
    const std::int64_t packed = truncated(position.x) * 10000 + truncated(position.z);
    // The sum is formed in 64 bits, where it cannot overflow, and going through the unsigned type
    // keeps just its low 32 bits.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(packed));
}

}  // namespace raft::game
