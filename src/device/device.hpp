#pragma once

#include <memory>

#include "device/clock.hpp"
#include "device/culture.hpp"
#include "device/save_store.hpp"

namespace raft::device {

// What the phone gives the game: its save, its wall clock and its culture. The app makes
// one and makes it current for as long as the game runs; tests make their own.
class Device {
  public:
    Device(std::unique_ptr<SaveStore> store, Culture culture);

    SaveStore& store() { return *store_; }
    Clock& clock() { return clock_; }
    const Culture& culture() const { return culture_; }
    void setCulture(Culture culture) { culture_ = std::move(culture); }

    // The device the game code talks to. Only valid inside a CurrentDevice scope.
    static Device& current();
    static bool hasCurrent();

  private:
    std::unique_ptr<SaveStore> store_;
    Clock clock_;
    Culture culture_;
};

// Makes a device current for the lifetime of this object and restores the previous one.
class CurrentDevice {
  public:
    explicit CurrentDevice(Device& device);
    ~CurrentDevice();
    CurrentDevice(const CurrentDevice&) = delete;
    CurrentDevice& operator=(const CurrentDevice&) = delete;

  private:
    Device* previous_;
};

}  // namespace raft::device
