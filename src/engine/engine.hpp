#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/input.hpp"
#include "engine/instances.hpp"
#include "engine/live_lists.hpp"
#include "engine/physics.hpp"
#include "engine/random.hpp"
#include "engine/scene.hpp"
#include "engine/scene_load.hpp"
#include "engine/screen.hpp"
#include "engine/services.hpp"
#include "engine/time.hpp"
#include "engine/ui_events.hpp"

namespace raft::engine {

class Camera;

using SceneBuilder = std::function<void(Scene&)>;

// What an engine makes current while it runs game code, for the class-level faces that
// have no object at hand (the save behind the game state's static functions). The engine
// enters it around each frame, each scene switch, focus change and tap, and its own
// teardown, and leaves it as it found it, so two engines interleaved in one process each
// see their own.
class RunContext {
  public:
    virtual ~RunContext() = default;
    virtual void enter() = 0;
    virtual void leave() = 0;
};

// Owns the loaded scenes and runs the frame: background loads, pointer, start, frame, the
// fixed physics steps that fall due (see Time), delayed calls, destruction, scene switches
// and the frame-end listeners, in that order.
class Engine {
  public:
    explicit Engine(std::uint64_t seed = 0);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Made current while this engine runs game code; the context outlives the engine.
    void setRunContext(RunContext* context) { runContext_ = context; }

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    Services& services() { return services_; }
    // The awake single instances (see SingleInstance).
    Instances& instances() { return instances_; }
    const Instances& instances() const { return instances_; }
    const Services& services() const { return services_; }
    Physics& physics() { return physics_; }
    Input& input() { return input_; }
    UiEvents& uiEvents() { return uiEvents_; }

    // Screen size in pixels; the camera's aspect follows it.
    glm::ivec2 screenSize() const { return screenSize_; }
    void setScreenSize(glm::ivec2 size) { screenSize_ = size; }

    void registerScene(std::string name, SceneBuilder builder);
    bool hasScene(std::string_view name) const;
    // Replaces the active scene with a new copy of the named one, at the end of this frame
    // (at once when no frame is running). Objects kept with keepAcrossScenes stay.
    void loadScene(std::string_view name);
    // Starts building the named scene in the background.
    std::shared_ptr<SceneLoad> loadSceneAsync(std::string_view name);
    // How many frames a background load takes to reach 0.9.
    int sceneLoadFrames = 3;

    Scene* activeScene() const { return active_.get(); }
    Scene& persistentScene() { return *persistent_; }
    // Moves a top object into the scene that survives scene changes.
    void keepAcrossScenes(SceneObject& object);

    // One frame of the game.
    void tick(float unscaledDeltaTime);
    bool inFrame() const { return inFrame_; }

    // Application focus: the window or the script runner reports it.
    void setFocus(bool hasFocus);
    bool hasFocus() const { return hasFocus_; }

    // Sends onTap to the behaviours of the nearest collider under a screen point.
    SceneObject* tapAt(const glm::vec2& screenPoint);

    void addFrameEndListener(std::function<void()> listener);

    // Active objects with a tag or name in every loaded scene, the persistent one first.
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    SceneObject* findByName(std::string_view name) const;
    // The object with this id if it still exists, active or not.
    SceneObject* findById(std::uint64_t id) const;
    // The active camera tagged "MainCamera".
    Camera* mainCamera() const;

    // Every active and enabled behaviour of every loaded scene, in hierarchy order.
    std::vector<Behaviour*> activeBehaviours() const;
    // The live behaviours in a role, in hierarchy order, enabled or not (check `enabled`).
    // Valid until the tree next changes, so a caller that runs hooks over it copies it.
    const std::vector<Behaviour*>& liveBehaviours(Role role) const { return lists_.list(role); }

    // Delayed calls by name (Behaviour::invoke).
    void schedule(Behaviour& target, std::string_view name, float seconds);
    void cancel(Behaviour& target, std::string_view name);
    bool isScheduled(const Behaviour& target, std::string_view name) const;
    void forget(Behaviour& target);
    // Told by scene objects each time a behaviour is created, so a frame knows whether it
    // has anything new to start.
    void behaviourCreated() { ++behavioursCreated_; }

  private:
    friend class SceneObject;
    friend class Scene;
    // The run context entered for as long as it lives; only the outermost one enters.
    class InContext {
      public:
        explicit InContext(const Engine& engine);
        ~InContext();
        InContext(const InContext&) = delete;
        InContext& operator=(const InContext&) = delete;

      private:
        const Engine& engine_;
    };
    std::uint64_t nextObjectId() { return nextObjectId_++; }
    std::uint64_t nextOrder() { return nextOrder_++; }
    LiveLists& liveLists() { return lists_; }
    // Objects marked for destruction, so the end of the frame need not look for them.
    void doom(SceneObject& object) { doomed_.push_back(&object); }
    void forgetDoomed(const Scene& scene);
    void destroyDoomed();
    void startPending();
    void tagged(SceneObject& object, bool carries);
    void identified(SceneObject& object, bool exists);
    // Every object of this engine that carries the tag, in any scene, active or not, in no
    // order; nullptr when none does.
    const std::vector<SceneObject*>* taggedObjects(std::string_view tag) const;
    std::unique_ptr<Scene> buildScene(std::string_view name);
    void activate(std::unique_ptr<Scene> scene);
    void advanceLoads();
    void runDelayedCalls();
    // The frame itself, apart from tick's context guard: in the browser build every call
    // made while a destructor is pending leaves the wasm and comes back, so the behaviours'
    // calls are kept out of the guard's scope, and this out of line.
    [[gnu::noinline]] void runFrame(float unscaledDeltaTime);
    void runPhysicsSteps();
    void switchScenes();

    struct DelayedCall {
        Behaviour* target;
        std::string name;
        double due;
    };

    // Before the scenes: they tell these what goes until the last of them is gone.
    mutable LiveLists lists_;
    Instances instances_;
    std::uint64_t nextObjectId_ = 1;
    // Children are only ever added at the end, so siblings stand in the order they were
    // adopted: a stamp taken then orders them without looking them up.
    std::uint64_t nextOrder_ = 1;
    RunContext* runContext_ = nullptr;
    mutable int contextDepth_ = 0;
    std::vector<SceneObject*> doomed_;
    std::vector<Behaviour*> frameBatch_;  // kept for its capacity
    struct TagHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view tag) const {
            return std::hash<std::string_view>{}(tag);
        }
    };
    std::unordered_map<std::string, std::vector<SceneObject*>, TagHash, std::equal_to<>> tagged_;
    // Every object of this engine by id, in any scene: a handle is checked without a walk.
    std::unordered_map<std::uint64_t, SceneObject*> byId_;
    Time time_;
    Random random_;
    Services services_;
    Physics physics_;
    double physicsBacklog_ = 0.0;  // game time the fixed physics steps have not covered yet
    Input input_;
    UiEvents uiEvents_{*this};
    glm::ivec2 screenSize_ = designResolution;
    std::map<std::string, SceneBuilder, std::less<>> builders_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> active_;
    std::string pendingSceneName_;
    std::vector<std::shared_ptr<SceneLoad>> loads_;
    std::vector<DelayedCall> delayed_;
    std::vector<std::function<void()>> frameEndListeners_;
    std::uint64_t behavioursCreated_ = 0;
    bool hasFocus_ = true;
    bool inFrame_ = false;
};

}  // namespace raft::engine
