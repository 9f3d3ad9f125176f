/*
 * Completes a run's outside services with in-memory defaults, then registers them with the engine
 * by interface type.
 */
#include "kits/kit_set.hpp"

#include "engine/engine.hpp"

namespace raft::kits {

void KitSet::provideTo(engine::Engine& engine) {
    if (!social) {
        social = std::make_unique<RecordingSocialKit>();
    }
    if (!attribution) {
        attribution = std::make_unique<RecordingAttributionKit>();
    }
    if (!notifications) {
        notifications = std::make_unique<RecordingNotificationKit>();
    }
    if (!links) {
        links = std::make_unique<RecordingLinkOpener>();
    }
    if (!ads) {
        ads = std::make_unique<RecordingAdKit>();
    }
    auto& services = engine.services();
    // The registry gets plain pointers while this set keeps ownership, so the set must neither
    // move nor die while they are in use.
    services.provide<KitSettings>(&settings);
    services.provide<SocialKit>(social.get());
    services.provide<AttributionKit>(attribution.get());
    services.provide<NotificationKit>(notifications.get());
    services.provide<LinkOpener>(links.get());
    services.provide<AdKit>(ads.get());
    // Comes last, when the settings and all five kits are already registered.
    ads->attachTo(engine);
}

}  // namespace raft::kits
