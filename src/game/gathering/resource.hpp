#pragma once

#include <cstdint>
#include <vector>

#include "engine/behaviour.hpp"

namespace raft::engine {
class SceneObject;
}

namespace raft::game {

// What a floating object yields and how many catches it still holds. A plain material
// picks wood, plastic or metal when it starts and shows that look; a bag holds twenty
// catches, each of a material drawn when it is caught.
class Resource : public engine::Behaviour {
  public:
    // 0 to 2 index every per-material list; Bag never does.
    enum class ResourceType : std::int32_t { Wood = 0, Plastic = 1, Metal = 2, Bag = 10 };

    static constexpr std::int32_t bagCatches = 20;

    ResourceType type = ResourceType::Wood;
    // The looks, all inactive in the template: wood, plastic and metal for a plain
    // material, the sack alone for a bag.
    std::vector<engine::SceneObject*> mesh;
    bool isBag = false;
    std::int32_t resourceAmount = 0;  // catches left

    void onStart() override;
    // One catch has been credited: the object goes with its last one (at the end of the frame).
    void DeductResource();
};

}  // namespace raft::game
