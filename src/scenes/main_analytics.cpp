// The event logger and install attribution: no panel, two objects that live as long as
// the main scene.

#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "game/services/attribution_controller.hpp"
#include "game/services/event_log_controller.hpp"
#include "scenes/main_scene_parts.hpp"

namespace raft::scenes {

void buildAnalytics(engine::Scene& scene) {
    scene.createObject("EventLogController").addBehaviour<game::SocialEventLogController>();
    scene.createObject("AttributionController").addBehaviour<game::AttributionController>();
}

}  // namespace raft::scenes
