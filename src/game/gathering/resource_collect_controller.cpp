#include "game/gathering/resource_collect_controller.hpp"

#include <string>

#include <spdlog/spdlog.h>

#include "engine/engine.hpp"
#include "engine/scene_object.hpp"
#include "game/gathering/collection_system.hpp"
#include "game/gathering/resource.hpp"
#include "game/gathering/tdm_controller.hpp"
#include "game/services/sound_controller.hpp"
#include "game/state/data_controller.hpp"
#include "game/state/other_utilities.hpp"

namespace raft::game {

void ResourceCollectController::CollectedItem(engine::SceneObject& item) {
    const auto* resource = item.getBehaviour<Resource>();
    if (resource == nullptr) {
        spdlog::warn("'{}' was caught but carries no Resource; nothing is credited", item.name());
        return;
    }
    auto type = static_cast<std::int32_t>(resource->type);
    if (resource->type == Resource::ResourceType::Bag) {
        // Each catch from a bag draws its material afresh.
        type = engine().random().range(0, 3);
    }
    // In single precision, then widened; the catch bonus has its own floor, so even a
    // wrecked raft's catch brings something.
    const float bonus = DataController::GetCatchBonus() * catchMultiplier;
    const double amount = bonus;
    switch (type) {
        case static_cast<std::int32_t>(Resource::ResourceType::Metal):
            DataController::metal += amount;
            break;
        case static_cast<std::int32_t>(Resource::ResourceType::Plastic):
            DataController::plastic += amount;
            break;
        default:
            DataController::wood += amount;
            break;
    }

    if (auto* text = TDMController::instance(engine())) {
        text->DisplayText("+" + OtherUtilities::addCommaToValue(amount, true, false),
                          item.transform().position() + resourceOverHeadDisplayOffset);
    }
    if (auto* icons = CollectionSystem::instance(engine())) {
        icons->Collect(type, iconsPerCatch, item);
    }
    // Every catch is heard as well as seen.
    if (auto* sound = SoundController::instance(engine())) {
        sound->playEffect();
    }
    caught.emit();
}

}  // namespace raft::game
