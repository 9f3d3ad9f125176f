#pragma once

#include <glm/glm.hpp>

namespace raft::engine {

// The screen the game is laid out for, in pixels: portrait, a phone's shape. A window or a
// screenshot of another size shows it scaled, letterboxed.
inline constexpr glm::ivec2 designResolution{540, 960};
inline constexpr glm::vec2 designSize{static_cast<float>(designResolution.x),
                                      static_cast<float>(designResolution.y)};

}  // namespace raft::engine
