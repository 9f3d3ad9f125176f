#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "device/device.hpp"
#include "engine/engine.hpp"

namespace raft::app {

// The running game: the device it is on and the engine with both scenes. Opening it
// opens the save, makes the device current and starts the loading scene.
class GameApp {
  public:
    static constexpr float fixedFrameTime = 1.0f / 60.0f;

    GameApp(std::unique_ptr<device::SaveStore> store, device::Culture culture, std::uint64_t seed);
    ~GameApp();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    engine::Engine& engine() { return engine_; }
    device::Device& device() { return device_; }

    // One frame at the fixed frame time; the frame's writes are committed at its end.
    void frame();
    void frames(std::uint64_t count);
    std::uint64_t frameCount() const { return engine_.time().frameCount; }

  private:
    device::Device device_;
    device::CurrentDevice currentDevice_;
    engine::Engine engine_;
};

}  // namespace raft::app
