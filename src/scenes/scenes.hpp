#pragma once

namespace raft::engine {
class Engine;
class Scene;
}  // namespace raft::engine

namespace raft::scenes {

inline constexpr const char* loadingSceneName = "Loading";
inline constexpr const char* mainSceneName = "Main";

// The scenes as the editor would hold them: their objects, templates and field values.
void buildLoadingScene(engine::Scene& scene);
void buildMainScene(engine::Scene& scene);

// Makes both scenes known to the engine by name.
void registerAll(engine::Engine& engine);

}  // namespace raft::scenes
