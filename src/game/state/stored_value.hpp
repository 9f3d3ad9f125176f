#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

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

  public:
    constexpr StoredValue(const char* key, Store store = Store::Protected)
        : key_(key), store_(store) {}
    StoredValue(const StoredValue&) = delete;
    StoredValue& operator=(const StoredValue&) = delete;

    T get() const {
        const auto& view = this->view();
        if constexpr (std::is_same_v<T, bool>) {
            return view.getBool(key_);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
            return view.getInt(key_);
        } else if constexpr (std::is_same_v<T, float>) {
            return view.getFloat(key_);
        } else if constexpr (std::is_same_v<T, double>) {
            return view.getDouble(key_);
        } else {
            return view.getText(key_);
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
    device::StoreView& view() const {
        auto& save = device::Device::current().store();
        return store_ == Store::Plain ? save.plain() : save.protectedValues();
    }

    const char* key_;
    Store store_;
};

}  // namespace raft::game
