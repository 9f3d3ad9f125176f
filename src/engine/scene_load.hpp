#pragma once

#include <memory>
#include <string>

namespace raft::engine {

class Scene;

// A scene being loaded in the background. While allowSceneActivation is false the
// progress stops at 0.9; once allowed, the scene replaces the active one at the end of
// that frame and isDone turns true.
class SceneLoad {
  public:
    explicit SceneLoad(std::string sceneName) : sceneName_(std::move(sceneName)) {}

    const std::string& sceneName() const { return sceneName_; }
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;

  private:
    friend class Engine;
    std::string sceneName_;
    float progress_ = 0.0f;
    bool done_ = false;
    int stepsTaken_ = 0;
    std::unique_ptr<Scene> staged_;
};

}  // namespace raft::engine
