#pragma once

#include <typeinfo>
#include <vector>

#include <spdlog/spdlog.h>

#include "engine/behaviour.hpp"

namespace raft::engine {

// A behaviour of which a scene holds one: it is the global instance of its class from the
// moment it is attached until its object is destroyed, so controllers reach each other
// through T::instance() without wiring, and nothing of it outlives its scene. Should two
// live at once, the newer one answers, and the older one again once the newer is gone.
template <class T>
class SingleInstance : public Behaviour {
  public:
    static T* instance() { return live_.empty() ? nullptr : static_cast<T*>(live_.back()); }

  protected:
    SingleInstance() {
        if (!live_.empty()) {
            spdlog::warn("a second {} was created; it replaces the first", typeid(T).name());
        }
        live_.push_back(this);
    }
    ~SingleInstance() override { std::erase(live_, this); }

  private:
    // The base, not T: while the base is being built the object is not a T yet.
    static inline std::vector<SingleInstance*> live_;
};

}  // namespace raft::engine
