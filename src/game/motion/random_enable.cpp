/*
 * Hides the filled items, then shows one of them, named by a preset pick or drawn. The draw runs
 * over the filled slots, while pick counts places in items, so a drawn look is turned back into
 * its place there.
 */
#include "game/motion/random_enable.hpp"

#include <algorithm>
#include <cstddef>

#include <spdlog/spdlog.h>

#include "engine/engine.hpp"
#include "engine/scene_object.hpp"

namespace raft::game {

void RandomEnable::onStart() {
    // Empty slots (an item left blank in the editor) are passed over, so one real look
    // still shows and each of them is as likely as the others.
    std::vector<engine::SceneObject*> looks;
    looks.reserve(items.size());
    for (engine::SceneObject* item : items) {
        if (item != nullptr) {
            looks.push_back(item);
        }
    }
    if (looks.size() != items.size()) {
        spdlog::warn("random look on '{}' has {} of its {} items empty", sceneObject().name(),
                     items.size() - looks.size(), items.size());
    }
    if (looks.empty()) {
        if (items.empty()) {
            spdlog::warn("random look on '{}' has no items; nothing is shown or hidden",
                         sceneObject().name());
        }
        return;
    }
    // This covers the chosen look too, so it has to come before the setActive(true) at the end.
    for (engine::SceneObject* look : looks) {
        look->setActive(false);
    }
    const bool chosen = pick >= 0 && static_cast<std::size_t>(pick) < items.size() &&
                        items[static_cast<std::size_t>(pick)] != nullptr;
    if (!chosen) {
        if (pick != -1) {
            spdlog::warn("random look on '{}' has no item {}; one is drawn instead",
                         sceneObject().name(), pick);
        }
        const int drawn = engine().random().range(0, static_cast<int>(looks.size()));
        // With items {null, A, B}, a draw of 1 gives B, and pick becomes 2. An object listed twice
        // yields its first place.
        const auto at =
            std::find(items.begin(), items.end(), looks[static_cast<std::size_t>(drawn)]);
        pick = static_cast<int>(at - items.begin());
    }
    items[static_cast<std::size_t>(pick)]->setActive(true);
}

}  // namespace raft::game
