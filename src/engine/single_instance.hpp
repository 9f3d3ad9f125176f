#pragma once

#include "engine/behaviour.hpp"
#include "engine/instances.hpp"

namespace raft::engine {

class Engine;

// Lookups in an engine's single instances (Engine::instances), out of line so that a
// controller's header need not see the engine.
Behaviour* findInstance(const Engine& engine, const InstanceKind& kind);
Behaviour* needInstance(const Engine& engine, const InstanceKind& kind);

// A behaviour of which a scene holds one: from the moment its scene wakes until its object
// is destroyed it is the instance of its class in its engine, so controllers reach each
// other without wiring, and nothing of it outlives its scene or reaches another engine.
// Whose engine is asked is always said: T::instance(engine()) from a behaviour,
// T::instance(app.engine()) from outside. instance() says once when there is none;
// find() is for callers to whom that is normal. `Base` is the behaviour class it extends.
template <class T, class Base = Behaviour>
class SingleInstance : public Base {
  public:
    static T* instance(const Engine& engine) { return static_cast<T*>(needInstance(engine, kind)); }
    static T* find(const Engine& engine) { return static_cast<T*>(findInstance(engine, kind)); }

    static constexpr InstanceKind kind{readableTypeName<T>()};

  protected:
    SingleInstance() { Behaviour::singleInstanceOf(kind); }
};

}  // namespace raft::engine
