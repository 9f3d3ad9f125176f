#pragma once

#include <vector>

namespace raft::engine {
class Scene;
class SceneObject;
}  // namespace raft::engine

namespace raft::scenes {

// The main scene in parts, each with its objects, templates and editor values together.
void buildGathering(engine::Scene& scene);   // spawners, floating materials, touch volume
void buildHud(engine::Scene& scene);         // screens, counters, fly-to-counter, floating text
void buildRaft(engine::Scene& scene);        // a raft for every level, its damage and upgrades
void buildRaftPanels(engine::Scene& scene);  // the upgrade and repair panels, on the HUD canvas
void buildSharks(engine::Scene& scene);      // shark spawn points, templates and controllers
void buildVoyage(engine::Scene& scene);  // the voyage meter, islands, camera views, island panel
void buildOfflinePanel(engine::Scene& scene);   // pay for time away, over every other panel
void buildAnalytics(engine::Scene& scene);      // the event logger and install attribution
void buildAds(engine::Scene& scene);            // rewarded advertisements for the panels
void buildNotifications(engine::Scene& scene);  // the call-back notifications
void buildRatingPanel(engine::Scene& scene);    // the one-time rating prompt
void buildDebugPanel(engine::Scene& scene);     // cheats and the ad test screen, development only
// The crew of every raft (one per level, in order) in its three stances.
void buildCrew(engine::Scene& scene, const std::vector<engine::SceneObject*>& rafts);

}  // namespace raft::scenes
