/*
 * Picks an effect manager for a collected material, points it at the source object and the
 * material's counter, and lets it pop the icons. onCreated() builds one pool of managers per
 * material from the scene's child objects. Collect() then validates the type, takes the next
 * manager of that pool in turn, sets it up and starts it. Setup gaps are logged and cost only the
 * icons, since no resource amounts are kept here.
 */
#include "game/gathering/collection_system.hpp"

#include <spdlog/spdlog.h>

#include "engine/camera.hpp"
#include "engine/canvas.hpp"
#include "engine/scene_object.hpp"
#include "engine/widget.hpp"
#include "fx/collect_effect_manager.hpp"
#include "game/state/coordinate_utilities.hpp"

namespace raft::game {

namespace {

// The order is the resource type: 0 wood, 1 plastic, 2 metal. The icon templates, the counters and
// the turn indexes are looked up by the same number, so a new material has to be added to them
// together.
constexpr const char* materialNames[] = {"wood", "plastic", "metal"};

bool isMaterial(std::int32_t resourceType) {
    return resourceType >= 0 && resourceType < 3;
}

// The effect managers under a parent, in child order, the k-th starting at startPoints[k].
std::vector<fx::CollectEffectManager*> poolUnder(const engine::SceneObject* parent,
                                                 const std::vector<engine::SceneObject*>& starts,
                                                 const char* material) {
    std::vector<fx::CollectEffectManager*> pool;
    if (parent == nullptr) {
        spdlog::warn("collection system: no manager parent for {}; its icons will not fly",
                     material);
        return pool;
    }
    std::size_t k = 0;
    for (const auto& child : parent->children()) {
        auto* manager = child->getBehaviour<fx::CollectEffectManager>();
        if (manager == nullptr) {
            spdlog::warn("collection system: '{}' under the {} managers has no effect manager",
                         child->name(), material);
        } else {
            if (k < starts.size()) {
                // The three pools are built from the same list, so managers at the same child
                // position share one start rectangle across materials.
                manager->startRect = starts[k];
            } else {
                spdlog::warn("collection system: {} manager {} has no start point of its own",
                             material, k);
            }
            pool.push_back(manager);
        }
        // Counts children, not pool entries, so a child without a manager still uses up its start
        // point. If child 1 has none, child 2 becomes pool entry 1 but keeps starts[2].
        ++k;
    }
    return pool;
}

}  // namespace

void CollectionSystem::onCreated() {
    setupMappings();
}

void CollectionSystem::setupMappings() {
    // The start points are rebuilt before the pools, because poolUnder() hands them out. Clearing
    // first lets the set-up run again without doubling the list.
    startPoints.clear();
    if (startPointsParent != nullptr) {
        for (const auto& child : startPointsParent->children()) {
            startPoints.push_back(child.get());
        }
    } else {
        spdlog::warn("collection system: no start points parent");
    }
    collectMgr_Wood = poolUnder(mgrParent_Wood, startPoints, materialNames[0]);
    collectMgr_Plastic = poolUnder(mgrParent_Plastic, startPoints, materialNames[1]);
    collectMgr_Metal = poolUnder(mgrParent_Metal, startPoints, materialNames[2]);
}

void CollectionSystem::Collect(std::int32_t resourceType, std::int32_t amount,
                               const engine::SceneObject& sourceObject) {
    if (!isMaterial(resourceType)) {
        spdlog::warn("collection system: resource type {} is not a material; no icons fly",
                     resourceType);
        return;
    }
    const auto index = static_cast<std::size_t>(resourceType);
    // Checked before a manager is taken, so a call that cannot show icons does not use up a turn.
    if (index >= collectItemTemplates.size() || index >= endPoints.size()) {
        spdlog::warn("collection system: no icon template or counter for {}", materialNames[index]);
        return;
    }
    fx::CollectEffectManager* manager = getNextAvailableManager(resourceType);
    if (manager == nullptr) {
        return;
    }
    // Managers are reused, so the template, target and start position are set again before pop()
    // on each run.
    manager->iconTemplate = collectItemTemplates[index];
    manager->targetRect = endPoints[index];
    SetStartPosition(*manager, sourceObject);
    manager->pop(amount);
}

fx::CollectEffectManager* CollectionSystem::getNextAvailableManager(std::int32_t resourceType) {
    if (!isMaterial(resourceType)) {
        return nullptr;
    }
    const auto& pool = resourceType == 2   ? collectMgr_Metal
                       : resourceType == 1 ? collectMgr_Plastic
                                           : collectMgr_Wood;
    // A reference, so the advance below is kept for the next call. With three managers the turns
    // run 0, 1, 2, 0.
    std::int32_t& next = nextManagerIndexes[static_cast<std::size_t>(resourceType)];
    if (pool.empty()) {
        spdlog::warn("collection system: no {} managers", materialNames[resourceType]);
        return nullptr;
    }
    // An index edited past the pool starts the turn again rather than reading past it.
    if (next < 0 || static_cast<std::size_t>(next) >= pool.size()) {
        next = 0;
    }
    fx::CollectEffectManager* manager = pool[static_cast<std::size_t>(next)];
    ++next;
    // Wrapping here keeps the stored index inside the pool between calls.
    if (static_cast<std::size_t>(next) >= pool.size()) {
        next = 0;
    }
    return manager;
}

void CollectionSystem::SetStartPosition(fx::CollectEffectManager& manager,
                                        const engine::SceneObject& sourceObject) {
    auto* start =
        manager.startRect == nullptr ? nullptr : manager.startRect->getBehaviour<engine::Widget>();
    if (start == nullptr || canvas == nullptr || mainCamera == nullptr) {
        spdlog::warn(
            "collection system: no start rectangle, canvas or camera; icons pop where "
            "the rectangle was");
        return;
    }
    // The source lives in the world and the rectangle on the canvas, so the position is converted
    // through the camera before it is stored.
    start->position =
        CoordinateUtilities::worldPositionToScreenPosition(sourceObject, *canvas, *mainCamera);
}

}  // namespace raft::game
