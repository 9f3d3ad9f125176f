#pragma once

#include <cassert>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "device/device.hpp"

namespace raft::game {

enum class Store : std::uint8_t { Plain, Protected };

// One persistent value of the game under a fixed key. Every read goes to the device store
// and every write goes straight back to it, so there is no copy to keep in step:
//
//     DataController::wood += 10.0 * DataController::GetCatchBonus();
//
// Copying a StoredValue is not allowed, so `auto w = DataController::wood;` does not
// compile; write `double w = DataController::wood;` or `.get()`.
template <class T>
class StoredValue {
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, std::int32_t> ||
                      std::is_same_v<T, float> || std::is_same_v<T, double> ||
                      std::is_same_v<T, std::string>,
                  "the store holds bool, int32, float, double and text");

    static constexpr bool isNumber = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;
    using Number = std::conditional_t<isNumber, T, int>;

  public:
    // The values the game itself can reach, and what a saved value outside them reads as
    // instead: the highest for one above them, the new-game value for any other (one below
    // them, or not a finite number).
    struct Bounds {
        Number lowest;
        Number highest;
        Number fallback;
    };

    constexpr StoredValue(const char* key, Store store = Store::Protected)
        : key_(key), store_(store) {}
    constexpr StoredValue(const char* key, Bounds bounds,
                          Store store = Store::Protected) requires isNumber : key_(key),
                                                                              store_(store),
                                                                              bounded_(true),
                                                                              bounds_(bounds) {}
    StoredValue(const StoredValue&) = delete;
    StoredValue& operator=(const StoredValue&) = delete;

    // Every read goes through one rule: a saved value of another type, or a number the game
    // could never have written (edited, or left by an older version's fault), is said once
    // and replaced in the save by a sound one, so it cannot poison what is computed from it.
    T get() const {
        const device::Value* stored = find();
        if (stored == nullptr) {
            return T{};  // never written
        }
        if (const T* value = std::get_if<T>(stored)) {
            if constexpr (isNumber) {
                if (bounded_ && !(*value >= bounds_.lowest && *value <= bounds_.highest)) {
                    return replace(isFinite(*value) && *value > bounds_.highest ? bounds_.highest
                                                                                : bounds_.fallback,
                                   describe(*value));
                }
            }
            return *value;
        }
        if constexpr (isNumber) {
            return replace(bounded_ ? bounds_.fallback : T{}, "of another type");
        } else {
            return replace(T{}, "of another type");
        }
    }

    void set(const T& value) const {
        auto& view = this->view();
        if constexpr (std::is_same_v<T, bool>) {
            view.setBool(key_, value);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
            view.setInt(key_, value);
        } else if constexpr (std::is_same_v<T, float>) {
            view.setFloat(key_, value);
        } else if constexpr (std::is_same_v<T, double>) {
            view.setDouble(key_, value);
        } else {
            view.setText(key_, value);
        }
    }

    operator T() const { return get(); }
    const StoredValue& operator=(const T& value) const {
        set(value);
        return *this;
    }
    template <class U = T,
              class = std::enable_if_t<std::is_arithmetic_v<U> && !std::is_same_v<U, bool>>>
    const StoredValue& operator+=(U delta) const {
        set(static_cast<T>(get() + delta));
        return *this;
    }
    template <class U = T,
              class = std::enable_if_t<std::is_arithmetic_v<U> && !std::is_same_v<U, bool>>>
    const StoredValue& operator-=(U delta) const {
        set(static_cast<T>(get() - delta));
        return *this;
    }

    std::string_view key() const { return key_; }
    Store store() const { return store_; }

  private:
    // The value in the store, found by its key once and then kept while the store keeps it
    // in place: a frame reads the stocks and levels dozens of times.
    const device::Value* find() const {
        const device::StoreView& view = this->view();
        if (&view == seen_.view && view.stamp() == seen_.stamp) {
            // The view keeps a value where it is until its stamp changes; were it to move
            // one without a new stamp, this would read freed memory.
            assert(seen_.value == view.find(key_));
            return seen_.value;
        }
        const device::Value* found = view.find(key_);
        if (found != nullptr) {
            seen_ = {&view, view.stamp(), found};
        }
        return found;
    }

    device::StoreView& view() const {
        auto& save = device::Device::current().store();
        return store_ == Store::Plain ? save.plain() : save.protectedValues();
    }

    static bool isFinite(Number value) {
        if constexpr (std::is_floating_point_v<Number>) {
            return std::isfinite(value);
        } else {
            return true;
        }
    }

    static std::string describe(Number value) {
        if constexpr (std::is_floating_point_v<Number>) {
            return fmt::format("{}", value);
        } else {
            return std::to_string(value);
        }
    }

    T replace(const T& sound, const std::string& found) const {
        if constexpr (isNumber) {
            spdlog::warn("the saved {} is {}, which the game never writes; it reads as {} now",
                         key_, found, describe(sound));
        } else {
            spdlog::warn("the saved {} is {}; it reads as never written from now on", key_, found);
        }
        set(sound);
        return sound;
    }

    const char* key_;
    Store store_;
    bool bounded_ = false;
    Bounds bounds_{};
    struct Seen {
        const device::StoreView* view = nullptr;
        std::uint64_t stamp = 0;
        const device::Value* value = nullptr;
    };
    mutable Seen seen_{};
};

}  // namespace raft::game
