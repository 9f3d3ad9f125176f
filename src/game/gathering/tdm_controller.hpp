#pragma once

#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/single_instance.hpp"

namespace raft::engine {
class SceneObject;
}

namespace raft::game {

// The game's front to the floating-text package. Without the package in the scene the
// texts are dropped.
class TDMController : public engine::SingleInstance<TDMController> {
  public:
    // The package's manager object; found by itself when the scene leaves it empty.
    engine::SceneObject* textManager = nullptr;

    void onCreated() override;
    void DisplayText(const std::string& message, const glm::vec3& globalPosition);
    void DisplayText(const std::string& message, const glm::vec3& globalPosition,
                     std::string_view key);
};

}  // namespace raft::game
