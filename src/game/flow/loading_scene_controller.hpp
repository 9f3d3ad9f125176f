#pragma once

#include <memory>
#include <string>

#include "engine/label.hpp"
#include "engine/scene_load.hpp"
#include "engine/single_instance.hpp"
#include "engine/widget.hpp"

namespace raft::game {

// The first scene: makes sure a save exists, then loads the main scene in the background
// while the percentage counts up.
class LoadingSceneController : public engine::SingleInstance<LoadingSceneController> {
  public:
    engine::SceneObject* loadingScreen = nullptr;
    engine::Label* loadingPercentageLabel = nullptr;
    std::string sceneName = "Main";
    // The fill of the loading bar: its width follows the progress up to `loadingBarWidth`.
    engine::Widget* loadingBar = nullptr;
    float loadingBarWidth = 0.0f;

    void onStart() override;
    void onFrame(float deltaTime) override;

    // The label text for a load progress from 0 to 1: whole percent, no decimals.
    static std::string percentageText(float progress);

  private:
    enum class Step { WaitOneFrame, StartLoad, Loading, Done };
    void showProgress();

    Step step_ = Step::WaitOneFrame;
    std::shared_ptr<engine::SceneLoad> load_;
};

}  // namespace raft::game
