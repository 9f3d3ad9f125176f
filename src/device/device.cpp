/*
 * Resolves the current device from two shared places: a pointer set by nested scopes, which wins,
 * and a list of resident claims, newest last. Both hold plain pointers, so a device must outlive
 * its scopes and claims.
 */
#include "device/device.hpp"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <spdlog/spdlog.h>

namespace raft::device {

namespace {
Device* scopedDevice = nullptr;
// Built on the first call, so static initialization order cannot matter.
std::vector<Device*>& residents() {
    static std::vector<Device*> devices;
    return devices;
}
}  // namespace

Device::Device(std::unique_ptr<SaveStore> store, Culture culture)
    : store_(std::move(store)), culture_(std::move(culture)) {}

Device& Device::current() {
    if (scopedDevice != nullptr) {
        return *scopedDevice;
    }
    if (residents().empty()) {
        spdlog::critical("no device is current: the game code ran outside the app or a test");
        std::abort();
    }
    return *residents().back();
}

bool Device::hasCurrent() {
    return scopedDevice != nullptr || !residents().empty();
}

CurrentDevice::CurrentDevice(Device& device) : previous_(scopedDevice) {
    scopedDevice = &device;
}

CurrentDevice::~CurrentDevice() {
    scopedDevice = previous_;
}

ResidentDevice::ResidentDevice(Device& device) : device_(&device) {
    residents().push_back(device_);
}

ResidentDevice::~ResidentDevice() {
    auto& devices = residents();
    // The newest claim of this device: the same device may be resident twice.
    const auto mine = std::find(devices.rbegin(), devices.rend(), device_);
    if (mine != devices.rend()) {
        // base() of a reverse iterator points one past its element, so it is advanced first: in
        // {A, B, A} the A at index 2 goes.
        devices.erase(std::next(mine).base());
    }
}

}  // namespace raft::device
