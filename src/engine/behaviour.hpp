#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace raft::engine {

class Collider;
class Engine;
struct InstanceKind;
class SceneObject;
class Transform;

// Base of every controller and small behaviour. The engine calls the hooks in this order:
// onCreated once when the object first wakes up active, onStart before its first frame,
// onFrame every frame, the trigger hooks in the physics step, onTap when the pointer taps
// its collider, onFocusChanged when the application gains or loses the front, and
// onDestroyed when its object goes. An inactive object's behaviours get no calls.
class Behaviour {
  public:
    Behaviour() = default;
    virtual ~Behaviour() = default;
    Behaviour(const Behaviour&) = delete;
    Behaviour& operator=(const Behaviour&) = delete;

    SceneObject& sceneObject() const { return *object_; }
    Transform& transform() const;
    Engine& engine() const;

    // A disabled behaviour gets no frame, trigger, tap or focus calls; its object stays.
    bool enabled = true;
    bool isActiveAndEnabled() const;

    // Calls the handler bound to `name` after `seconds` of game time.
    void invoke(std::string_view name, float seconds);
    void cancelInvoke(std::string_view name);
    bool isInvoking(std::string_view name) const;
    // Runs a bound handler now; false when nothing is bound to `name`.
    bool callByName(std::string_view name);

    virtual void onCreated() {}
    virtual void onStart() {}
    // Not overridden, this tells the engine the behaviour has no frame hook, and it is not
    // called again; an override must not call it.
    virtual void onFrame(float deltaTime) {
        (void)deltaTime;
        frameless_ = true;
    }
    virtual void onTriggerEnter(Collider& other) { (void)other; }
    virtual void onTriggerStay(Collider& other) { (void)other; }
    virtual void onTap() {}
    virtual void onFocusChanged(bool hasFocus) { (void)hasFocus; }
    virtual void onDestroyed() {}

  protected:
    // Makes a handler reachable by name for invoke() and callByName().
    void bindCall(std::string name, std::function<void()> handler);
    // Marks this as the single instance of a class (see SingleInstance).
    void singleInstanceOf(const InstanceKind& kind) { instanceKind_ = &kind; }

  private:
    friend class SceneObject;
    friend class Engine;
    friend class LiveLists;
    struct NamedCall {
        std::string name;
        std::function<void()> handler;
    };

    SceneObject* object_ = nullptr;
    bool created_ = false;
    bool started_ = false;
    // What the engine's live lists know of it (see LiveLists).
    bool listed_ = false;  // created, on a live object of an awake scene
    bool frameless_ = false;
    bool startQueued_ = false;
    bool rolesKnown_ = false;
    std::uint8_t roles_ = 0;
    std::uint8_t inList_ = 0;                     // per role: has an entry in that list
    std::uint8_t queued_ = 0;                     // per role: waits to join that list
    std::uint8_t dropping_ = 0;                   // per role: its entry there is out of date
    std::uint64_t order_ = 0;                     // attach order on its object
    const InstanceKind* instanceKind_ = nullptr;  // set for a single instance
    bool instanceEntered_ = false;                // answers for its class in its engine
    std::vector<NamedCall> calls_;
};

}  // namespace raft::engine
