#pragma once

#include <glm/glm.hpp>

#include "engine/single_instance.hpp"
#include "game/state/signal.hpp"

namespace raft::engine {
class SceneObject;
}

namespace raft::game {

// Credits one catch: ten times the catch bonus to one material, a floating "+amount" over
// the catch and three icons flying to that material's counter.
class ResourceCollectController : public engine::SingleInstance<ResourceCollectController> {
  public:
    static constexpr float catchMultiplier = 10.0f;
    static constexpr int iconsPerCatch = 3;

    glm::vec3 resourceOverHeadDisplayOffset{0.0f};  // from the catch to its floating text

    // A material has been credited, for whoever learns from catches (the first-run hints).
    Signal<> caught;

    void CollectedItem(engine::SceneObject& item);
};

}  // namespace raft::game
