/*
 * Settles type, look and catch count once at start; DeductResource then counts the catches down
 * until the object is destroyed.
 */
#include "game/gathering/resource.hpp"

#include <spdlog/spdlog.h>

#include "engine/engine.hpp"
#include "engine/scene_object.hpp"

namespace raft::game {

void Resource::onStart() {
    std::size_t look = 0;
    if (isBag) {
        type = ResourceType::Bag;
        resourceAmount = bagCatches;
    } else {
        // The upper bound is exclusive, so the draw is 0, 1 or 2 and serves as both type and mesh
        // index. A bag keeps look 0, as its type value is no index.
        const int drawn = engine().random().range(0, 3);
        type = static_cast<ResourceType>(drawn);
        look = static_cast<std::size_t>(drawn);
        resourceAmount = 1;
    }
    if (look < mesh.size() && mesh[look] != nullptr) {
        mesh[look]->setActive(true);
    } else {
        // Still catchable, just invisible: a template without that look is a scene mistake.
        spdlog::warn("'{}' has no look {} for its material; it floats unseen", sceneObject().name(),
                     look);
    }
}

void Resource::DeductResource() {
    --resourceAmount;
    if (resourceAmount <= 0) {
        sceneObject().destroy();
    }
}

}  // namespace raft::game
