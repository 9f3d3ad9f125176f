#include "game/flow/loading_scene_controller.hpp"

#include <cmath>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "device/device.hpp"
#include "engine/engine.hpp"
#include "game/services/sound_controller.hpp"
#include "game/state/data_controller.hpp"
#include "tuning/tuning.hpp"

namespace raft::game {

std::string LoadingSceneController::percentageText(float progress) {
    return fmt::format("{}%", std::lround(progress * 100.0f));
}

void LoadingSceneController::onStart() {
    engine().time().targetFrameRate = 60;
    if (loadingScreen != nullptr) {
        loadingScreen->setActive(true);
    }
    device::StoreView& saved = device::Device::current().store().protectedValues();
    if (!DataController::hasSaveGame && !saved.values().empty()) {
        // The mark of a started game was lost (edited or removed outside the game, which
        // the store has already reported and kept a copy of), but the rest of the progress
        // still reads: that is the player's game, not a new one. Only what is missing gets
        // its new-game value.
        const device::ValueMap held = saved.values();
        DataController::setupNewGameVariables(tuning::of(engine()));
        for (const auto& [key, value] : held) {
            saved.set(key, value);
        }
        spdlog::warn(
            "the save has lost its started-game mark but holds {} other values; "
            "continuing that game",
            held.size());
    } else if (!DataController::hasSaveGame) {
        DataController::soundOn = true;
        DataController::vibrateOn = true;
        DataController::setupNewGameVariables(tuning::of(engine()));
        spdlog::info("no saved game to continue: a new game was written");
    }
    DataController::checkSavedValues();
    // The player's sound setting from the first frame on, whichever game this is. A save
    // without the setting (lost outside the game) plays, as a new game would.
    if (SoundController* sound = SoundController::instance(engine())) {
        sound->toggleSound(!saved.has(DataController::soundOn.key()) || DataController::soundOn);
    }
    step_ = Step::WaitOneFrame;
}

void LoadingSceneController::onFrame(float /*deltaTime*/) {
    switch (step_) {
        case Step::WaitOneFrame:
            // The frame that started the scene shows the screen as it is.
            step_ = Step::StartLoad;
            return;
        case Step::StartLoad:
            load_ = engine().loadSceneAsync(sceneName);
            load_->allowSceneActivation = false;
            step_ = Step::Loading;
            showProgress();
            return;
        case Step::Loading:
            showProgress();
            return;
        case Step::Done:
            return;
    }
}

void LoadingSceneController::showProgress() {
    if (load_->isDone()) {
        step_ = Step::Done;
        return;
    }
    if (loadingPercentageLabel != nullptr) {
        loadingPercentageLabel->text = percentageText(load_->progress());
    }
    if (loadingBar != nullptr) {
        loadingBar->setWidth(loadingBarWidth * load_->progress());
    }
    // The engine holds a background load at 0.9 until activation is allowed.
    if (load_->progress() >= 0.9f && !load_->allowSceneActivation) {
        DataController::loadingSceneName = std::string();
        load_->allowSceneActivation = true;
    }
}

}  // namespace raft::game
