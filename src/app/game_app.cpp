#include "app/game_app.hpp"

#include <spdlog/spdlog.h>

#include "render/offscreen.hpp"
#include "scenes/scenes.hpp"

namespace raft::app {

GameApp::GameApp(std::unique_ptr<device::SaveStore> store, device::Culture culture,
                 std::uint64_t seed)
    : device_(std::move(store), std::move(culture)), currentDevice_(device_), engine_(seed) {
    engine_.addFrameEndListener([this] { device_.store().commit(); });
    scenes::registerAll(engine_);
    engine_.loadScene(scenes::loadingSceneName);
}

GameApp::~GameApp() {
    // Whatever the last frame wrote reaches the disk before the scenes go.
    device_.store().commit();
}

bool GameApp::saveScreenshot(const std::filesystem::path& file) {
    if (!screenshots_) {
        screenshots_ = std::make_unique<render::Offscreen>();
    }
    screenshots_->draw(engine_);
    return screenshots_->savePng(file);
}

void GameApp::frame() {
    if (quitRequested()) {
        return;
    }
    if (hooks_.before) {
        hooks_.before(engine_);
    }
    engine_.tick(fixedFrameTime);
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
