#include "engine/scene.hpp"
#include "scenes/main_scene_parts.hpp"

namespace raft::scenes {

void buildAnalytics(engine::Scene& /*scene*/) {}

}  // namespace raft::scenes
