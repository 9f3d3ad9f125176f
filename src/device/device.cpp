#include "device/device.hpp"

#include <cstdlib>

#include <spdlog/spdlog.h>

namespace raft::device {

namespace {
Device* currentDevice = nullptr;
}

Device::Device(std::unique_ptr<SaveStore> store, Culture culture)
    : store_(std::move(store)), culture_(std::move(culture)) {}

Device& Device::current() {
    if (currentDevice == nullptr) {
        spdlog::critical("no device is current: the game code ran outside the app or a test");
        std::abort();
    }
    return *currentDevice;
}

bool Device::hasCurrent() {
    return currentDevice != nullptr;
}

CurrentDevice::CurrentDevice(Device& device) : previous_(currentDevice) {
    currentDevice = &device;
}

CurrentDevice::~CurrentDevice() {
    currentDevice = previous_;
}

}  // namespace raft::device
