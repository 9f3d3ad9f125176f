#pragma once

#include <memory>

#include "kits/ad_kit.hpp"
#include "kits/attribution_kit.hpp"
#include "kits/link_opener.hpp"
#include "kits/notification_kit.hpp"
#include "kits/settings.hpp"
#include "kits/social_kit.hpp"

namespace raft::engine {
class Engine;
}

namespace raft::kits {

// The outside services of one run. The app makes them (desktop ones in a window, quiet
// ones headless) and the engine's registry hands them to the game; whatever is left empty
// is filled with a recording kit, so tests get those without asking.
struct KitSet {
    KitSettings settings;
    std::unique_ptr<SocialKit> social;
    std::unique_ptr<AttributionKit> attribution;
    std::unique_ptr<NotificationKit> notifications;
    std::unique_ptr<LinkOpener> links;
    std::unique_ptr<AdKit> ads;

    // Fills what is empty and provides everything to the engine's registry.
    void provideTo(engine::Engine& engine);
};

}  // namespace raft::kits
