#pragma once

#include <typeinfo>

#include <spdlog/spdlog.h>

#include "engine/behaviour.hpp"

namespace raft::engine {

// A behaviour of which a scene holds one: it is the global instance of its class from the
// moment it is attached until its object is destroyed, so controllers reach each other
// through T::instance() without wiring, and nothing of it outlives its scene.
template <class T>
class SingleInstance : public Behaviour {
  public:
    static T* instance() { return static_cast<T*>(instance_); }

  protected:
    SingleInstance() {
        if (instance_ != nullptr) {
            spdlog::warn("a second {} was created; it replaces the first", typeid(T).name());
        }
        instance_ = this;
    }
    ~SingleInstance() override {
        if (instance_ == this) {
            instance_ = nullptr;
        }
    }

  private:
    // The base, not T: while the base is being built the object is not a T yet.
    static inline SingleInstance* instance_ = nullptr;
};

}  // namespace raft::engine
