#include "app/game_app.hpp"

#include <spdlog/spdlog.h>

#include "app/output_file.hpp"
#include "game/offline/offline_controller.hpp"
#include "game/state/data_controller.hpp"
#include "render/offscreen.hpp"
#include "scenes/scenes.hpp"
#include "scenes/sprite_art.hpp"

namespace raft::app {

GameApp::GameApp(std::unique_ptr<device::SaveStore> store, device::Culture culture,
                 std::uint64_t seed, kits::KitSet kits, tuning::Tuning tuning)
    : device_(std::move(store), std::move(culture)),
      resident_(device_),
      kits_(std::move(kits)),
      tuning_(std::move(tuning)),
      engine_(seed) {
    engine_.setRunContext(&deviceContext_);
    const device::CurrentDevice setUp(device_);
    kits_.provideTo(engine_);
    engine_.services().provide<game::HintSwitch>(&hints_);
    engine_.services().provide<tuning::Tuning>(&tuning_);
    // The voyage's progress changes every frame: alone, it is committed ten times a second.
    device_.store().deferWhenAlone(game::DataController::islandProgress.key());
    engine_.addFrameEndListener([this] {
        device::SaveStore& save = device_.store();
        const bool leftTheFront = hadFocus_ && !engine_.hasFocus();
        if (leftTheFront) {
            save.commit();
        } else {
            save.commitFrame();
        }
        // SQLite stops reading the log at a damaged frame, so what is committed but not yet
        // checkpointed is what such damage can cost: keep that to a minute of play, and to
        // nothing while the game is in the background, where it may never come back.
        const std::uint64_t frame = frameCount();
        hadFocus_ = engine_.hasFocus();
        if (leftTheFront || frame >= lastCheckpointFrame_ + checkpointFrames) {
            save.checkpoint();
            lastCheckpointFrame_ = frame;
        }
    });
    scenes::registerAll(engine_);
    engine_.loadScene(scenes::loadingSceneName);
}

GameApp::~GameApp() {
    commitAtExit();
}

void GameApp::commitAtExit() {
    const device::CurrentDevice closing(device_);
    if (auto* offline = game::OfflineController::find(engine_)) {
        offline->stampAtExit();
    }
    // Whatever the last frame wrote reaches the disk before the scenes go.
    device_.store().commit();
}

std::optional<std::string> GameApp::saveScreenshot(const std::filesystem::path& file) {
    if (!screenshots_) {
        screenshots_ = std::make_unique<render::Offscreen>(screenshotSize_, scenes::spriteArt());
    }
    screenshots_->draw(engine_);
    std::string error;
    const auto png = screenshots_->encodePng(error);
    if (!png) {
        return error;
    }
    return writeOutputFile(file, *png);
}

void GameApp::setScreenshotSize(glm::ivec2 size) {
    if (size != screenshotSize_) {
        screenshotSize_ = size;
        screenshots_.reset();
    }
}

void GameApp::frame() {
    if (quitRequested()) {
        return;
    }
    if (hooks_.before) {
        hooks_.before(engine_);
    }
    // While the game is not in front it stands still, as a phone's app does: the time is
    // paid as time away when it comes back, and never played as well.
    engine_.tick(engine_.hasFocus() ? fixedFrameTime : 0.0f);
    if (hooks_.after) {
        hooks_.after(engine_);
    }
}

void GameApp::frames(std::uint64_t count) {
    for (std::uint64_t i = 0; i < count && !quitRequested(); ++i) {
        frame();
    }
}

}  // namespace raft::app
