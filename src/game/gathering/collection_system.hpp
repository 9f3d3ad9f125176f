/*
 * Declares the collector that turns a resource type into a flight of icons from a source object to
 * a counter. The lists and the turn indexes are per material, and the pools must be filled by
 * setupMappings() before Collect() can find a manager. Objects are held by plain pointers and are
 * not owned here.
 */
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/scene_template.hpp"
#include "engine/single_instance.hpp"

namespace raft::engine {
class Camera;
class Canvas;
class SceneObject;
}  // namespace raft::engine

namespace raft::fx {
class CollectEffectManager;
}

namespace raft::game {

// The game's front to the fly-to-counter package: pops icons of a material over the
// object that yielded it and flies them to that material's counter.
class CollectionSystem : public engine::SingleInstance<CollectionSystem> {
  public:
    engine::SceneObject* startPointsParent = nullptr;
    engine::SceneObject* endPointsParent = nullptr;
    engine::SceneObject* mgrParent_Wood = nullptr;
    engine::SceneObject* mgrParent_Plastic = nullptr;
    engine::SceneObject* mgrParent_Metal = nullptr;
    // Indexed by resource type, as is `endPoints`; Collect() shows nothing for a type past the end
    // of either.
    std::vector<engine::SceneTemplate> collectItemTemplates;
    std::vector<engine::SceneObject*> startPoints;
    std::vector<engine::SceneObject*> endPoints;
    std::vector<fx::CollectEffectManager*> collectMgr_Wood;
    std::vector<fx::CollectEffectManager*> collectMgr_Plastic;
    std::vector<fx::CollectEffectManager*> collectMgr_Metal;
    // Position in each material's pool of the manager to use next.
    std::array<std::int32_t, 3> nextManagerIndexes{0, 0, 0};
    engine::Camera* mainCamera = nullptr;
    engine::Canvas* canvas = nullptr;

    void onCreated() override;

    void Collect(std::int32_t resourceType, std::int32_t amount,
                 const engine::SceneObject& sourceObject);
    void setupMappings();
    // Also advances the turn; null for an unknown type or an empty pool.
    fx::CollectEffectManager* getNextAvailableManager(std::int32_t resourceType);
    void SetStartPosition(fx::CollectEffectManager& manager,
                          const engine::SceneObject& sourceObject);
};

}  // namespace raft::game
