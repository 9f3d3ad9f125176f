#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "device/device.hpp"
#include "engine/engine.hpp"
#include "engine/screen.hpp"
#include "game/screens/tutorial_controller.hpp"
#include "kits/kit_set.hpp"
#include "tuning/tuning.hpp"

namespace raft::render {
class Offscreen;
}

namespace raft::app {

// The running game: the device it is on and the engine with both scenes. Opening it
// opens the save, makes the device its engine's and starts the loading scene. Several may
// live in one process and go in any order: each engine makes its own device current while
// it runs, and the newest app's answers for code outside every frame (a test's checks).
class GameApp {
  public:
    static constexpr float fixedFrameTime = 1.0f / 60.0f;

    // Kits left out of `kits` are recording ones, which reach nothing outside the game; the
    // scenes are built with `tuning`, the compiled defaults unless a sheet changed them.
    GameApp(std::unique_ptr<device::SaveStore> store, device::Culture culture, std::uint64_t seed,
            kits::KitSet kits = {}, tuning::Tuning tuning = {});
    ~GameApp();
    // What the game writes as it closes: the moment of the last play, then the commit. The
    // destructor does it; a run that cannot get that far (its display gone mid-frame) calls
    // it itself.
    void commitAtExit();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    engine::Engine& engine() { return engine_; }
    kits::KitSet& kits() { return kits_; }
    device::Device& device() { return device_; }
    // Whether the first-run hints show; off unless the run turns them on (see runGame).
    game::HintSwitch& hints() { return hints_; }

    // One frame at the fixed frame time; the frame's writes are committed at its end.
    // Stops early, doing nothing, once a quit has been asked for.
    void frame();
    void frames(std::uint64_t count);

    // What a window does around each frame: its events before, drawing and pacing after.
    struct FrameHooks {
        std::function<void(engine::Engine&)> before;
        std::function<void(engine::Engine&)> after;
        std::function<bool()> quitRequested;
    };
    void setFrameHooks(FrameHooks hooks) { hooks_ = std::move(hooks); }
    bool quitRequested() const { return hooks_.quitRequested && hooks_.quitRequested(); }

    // Writes a PNG of the current frame, drawn offscreen, checking every write (see
    // writeOutputFile). Returns nullopt when it is written, else why not.
    std::optional<std::string> saveScreenshot(const std::filesystem::path& file);
    // The screenshots' size in pixels, the design frame letterboxed into it; 540 x 960
    // unless set.
    void setScreenshotSize(glm::ivec2 size);
    std::uint64_t frameCount() const { return engine_.time().frameCount; }

  private:
    // What the engine makes current around the game code it runs: this app's device.
    class DeviceContext final : public engine::RunContext {
      public:
        explicit DeviceContext(device::Device& device) : device_(device) {}
        void enter() override { scope_.emplace(device_); }
        void leave() override { scope_.reset(); }

      private:
        device::Device& device_;
        std::optional<device::CurrentDevice> scope_;
    };

    device::Device device_;
    device::ResidentDevice resident_;
    DeviceContext deviceContext_{device_};
    kits::KitSet kits_;  // outlives the engine, whose scenes may still call a kit as they go
    game::HintSwitch hints_;
    tuning::Tuning tuning_;
    engine::Engine engine_;
    FrameHooks hooks_;
    std::unique_ptr<render::Offscreen> screenshots_;  // made on the first screenshot
    glm::ivec2 screenshotSize_ = engine::designResolution;
    // The save's log is checkpointed every minute of play at 60 frames a second.
    static constexpr std::uint64_t checkpointFrames = 3600;
    std::uint64_t lastCheckpointFrame_ = 0;
    bool hadFocus_ = true;
};

}  // namespace raft::app
