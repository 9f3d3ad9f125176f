#pragma once

#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "device/clock.hpp"
#include "device/culture.hpp"
#include "device/save_store.hpp"

namespace raft::device {

// What the phone gives the game: its save, its wall clock and its culture. The app makes
// one, and its engine makes it current while it runs the game; tests make their own.
class Device {
  public:
    Device(std::unique_ptr<SaveStore> store, Culture culture);

    SaveStore& store() { return *store_; }
    Clock& clock() { return clock_; }
    const Culture& culture() const { return culture_; }
    void setCulture(Culture culture) { culture_ = std::move(culture); }

    // What this device remembers for the game beside its save, by type, made on first use:
    // the problems already logged once, so what one run said does not silence another's.
    template <class T>
    T& memory() {
        auto& held = memories_[std::type_index(typeid(T))];
        if (!held) {
            held = std::shared_ptr<void>(std::make_shared<T>());
        }
        return *static_cast<T*>(held.get());
    }

    // The device the game code talks to: the one made current by the innermost
    // CurrentDevice scope (an engine opens one around the game code it runs); outside any,
    // the newest resident device (see ResidentDevice). Aborts when there is none.
    static Device& current();
    static bool hasCurrent();

  private:
    std::unique_ptr<SaveStore> store_;
    Clock clock_;
    Culture culture_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> memories_;
};

// Makes a device current for the lifetime of this object and restores the previous one:
// a scope, never outliving the one it was opened in.
class CurrentDevice {
  public:
    explicit CurrentDevice(Device& device);
    ~CurrentDevice();
    CurrentDevice(const CurrentDevice&) = delete;
    CurrentDevice& operator=(const CurrentDevice&) = delete;

  private:
    Device* previous_;
};

// The answer of Device::current() for code that runs outside any engine's work (a test
// between frames, the app as it starts and closes) for as long as this lives. An app holds
// one for its life; apps may go in any order, each taking only its own claim away.
class ResidentDevice {
  public:
    explicit ResidentDevice(Device& device);
    ~ResidentDevice();
    ResidentDevice(const ResidentDevice&) = delete;
    ResidentDevice& operator=(const ResidentDevice&) = delete;

  private:
    Device* device_;
};

}  // namespace raft::device
