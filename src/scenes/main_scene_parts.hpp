#pragma once

namespace raft::engine {
class Scene;
}

namespace raft::scenes {

// The main scene in parts, each with its objects, templates and editor values together.
void buildGathering(engine::Scene& scene);  // spawners, floating materials, touch volume
void buildHud(engine::Scene& scene);        // screens, counters, fly-to-counter, floating text

}  // namespace raft::scenes
