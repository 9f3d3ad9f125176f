#pragma once

#include <time.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "device/culture.hpp"

// What the culture and date-time tests share: the environment a culture is made from, and
// cultures by name.
namespace raft::test {

// Sets (or, with nullopt, unsets) an environment variable and puts it back afterwards. A
// culture takes the zone from TZ when it is made.
class EnvOverride {
  public:
    EnvOverride(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        apply(value);
    }
    ~EnvOverride() { apply(old_); }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

  private:
    void apply(const std::optional<std::string>& value) {
        if (value) {
            setenv(name_, value->c_str(), 1);
        } else {
            unsetenv(name_);
        }
        tzset();
    }

    const char* name_;
    std::optional<std::string> old_;
};

inline device::Culture culture(const char* name) {
    auto found = device::Culture::named(name);
    EXPECT_TRUE(found) << name;
    return found ? *found : device::Culture::invariantEnglish();
}

}  // namespace raft::test
