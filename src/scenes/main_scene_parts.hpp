#pragma once

#include <vector>

namespace raft::engine {
class Button;
class Label;
class Scene;
class SceneObject;
class Sprite;
}  // namespace raft::engine

namespace raft::game {
class RewardedOffer;
}

namespace raft::scenes {

// The main scene in parts, each with its objects, templates and editor values together.
void buildGathering(engine::Scene& scene);   // spawners, floating materials, touch volume
void buildHud(engine::Scene& scene);         // screens, counters, fly-to-counter, floating text
void buildRaft(engine::Scene& scene);        // a raft for every level, its damage and upgrades
void buildRaftPanels(engine::Scene& scene);  // the upgrade and repair panels, on the HUD canvas
void buildSharks(engine::Scene& scene);      // shark spawn points, templates and controllers
void buildVoyage(engine::Scene& scene);    // the voyage meter, islands, camera views, island panel
void buildTutorial(engine::Scene& scene);  // the first-run hints, over the panels of play
void buildOfflinePanel(engine::Scene& scene);   // pay for time away, over every other panel
void buildAnalytics(engine::Scene& scene);      // the event logger and install attribution
void buildAds(engine::Scene& scene);            // rewarded advertisements for the panels
void buildNotifications(engine::Scene& scene);  // the call-back notifications
void buildRatingPanel(engine::Scene& scene);    // the one-time rating prompt
void buildDebugPanel(engine::Scene& scene);     // cheats and the ad test screen, development only
// The crew of every raft (one per level, in order) in its three stances.
void buildCrew(engine::Scene& scene, const std::vector<engine::SceneObject*>& rafts);

// Makes a panel's button an offer that needs a rewarded break: live green while one can
// play, greyed with the reason on `note` while none can.
game::RewardedOffer& rewardedOffer(engine::Button& button, engine::Sprite& icon,
                                   engine::Label& note);

}  // namespace raft::scenes
