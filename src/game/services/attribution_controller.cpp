/*
 * Builds the attribution kit's configuration from the run's settings and starts the kit from
 * onStart, or logs a warning and does nothing when there is no kit.
 */
#include "game/services/attribution_controller.hpp"

#include <spdlog/spdlog.h>

#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "kits/attribution_kit.hpp"
#include "kits/settings.hpp"

namespace raft::game {

void AttributionController::onStart() {
    const auto* settings = engine().services().get<kits::KitSettings>();
    // Missing settings give an empty token and follow the same path as a token left empty.
    InitAttribution(settings == nullptr ? std::string() : settings->attributionAppToken);
}

void AttributionController::InitAttribution(const std::string& appToken) {
    kits::AttributionKit* kit = engine().services().get<kits::AttributionKit>();
    if (kit == nullptr) {
        spdlog::warn("attribution: this run has no attribution kit; it is not started");
        return;
    }
    kits::AttributionConfig config;
    config.appToken = appToken;
    config.production = true;
    config.allowSuppressLogLevel = true;
    config.logLevel = "info";
    config.sendInBackground = true;
    // The kit keeps its own object in the scene; on the desktop it needs nothing on it.
    sceneObject().scene().createObject(kitObjectName);
    // Comes last, once the configuration is filled in and the kit's object exists.
    kit->start(config);
}

}  // namespace raft::game
