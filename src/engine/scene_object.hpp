#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/behaviour.hpp"
#include "engine/transform.hpp"

namespace raft::engine {

class Scene;

// A node of a scene: a name, a tag, an active flag, a transform, children and the
// behaviours attached to it. Parents own their children; scenes own their top objects.
class SceneObject {
  public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    // Unique for the life of its engine: a handle that cannot dangle, for code that must
    // find out later whether an object it saw still exists.
    std::uint64_t id() const { return id_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    // The parent object, or nullptr for an object at the top of its scene.
    SceneObject* parent() const;
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    // Moves this object under another parent (nullptr: the top of its scene). With
    // keepWorldPose the object stays where it is in the world.
    void setParent(SceneObject* newParent, bool keepWorldPose = true);
    SceneObject& createChild(std::string name);
    // The first direct child with this exact name.
    SceneObject* findChild(std::string_view childName) const;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }

    template <class T, class... Args>
    T& addBehaviour(Args&&... args) {
        static_assert(std::is_base_of_v<Behaviour, T>);
        auto behaviour = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *behaviour;
        attach(std::move(behaviour));
        return ref;
    }
    template <class T>
    T* getBehaviour() const {
        for (const auto& b : behaviours_) {
            if (auto* t = dynamic_cast<T*>(b.get())) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    T* getBehaviourInChildren() const {
        if (auto* own = getBehaviour<T>()) {
            return own;
        }
        for (const auto& child : children_) {
            if (auto* t = child->getBehaviourInChildren<T>()) {
                return t;
            }
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }

    // Marks the object for destruction at the end of the frame.
    void destroy();
    bool isDestroyed() const { return destroyPending_; }

    // Whether a comes before b depth first, a parent before its children, the persistent
    // scene before the active one.
    static bool precedes(const SceneObject& a, const SceneObject& b);

  private:
    friend class Scene;
    friend class Engine;
    void create(Behaviour& behaviour);  // marks it created, tells the engine, then onCreated
    void attach(std::unique_ptr<Behaviour> behaviour);
    void wake();  // calls onCreated on the behaviours of every active object below
    void wakeBelow();
    // The single instances of this subtree answer from now on, before any onCreated runs,
    // so a controller finds another that stands later in the scene.
    void enterInstances();
    void notifyDestroyed();
    void markDestroyed();
    // Active all the way up, not marked for destruction, in an awake scene.
    bool live() const;
    // Tells the engine's live lists what this subtree is now; `moved` when its place in
    // the hierarchy changed.
    void relist(bool moved);
    void relistBelow(bool live, bool moved);
    std::unique_ptr<SceneObject> detachChild(SceneObject& child);
    void adoptChild(std::unique_ptr<SceneObject> child);
    void setSceneRecursive(Scene& scene);

    Scene* scene_;
    std::uint64_t id_;
    std::uint64_t order_;            // among its siblings (see Engine::nextOrder)
    SceneObject* parent_ = nullptr;  // the scene's root for a top object
    std::string name_;
    std::string tag_;
    int layer_ = 0;
    bool active_ = true;
    bool awake_ = false;
    bool destroyPending_ = false;
    Transform transform_;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
};

}  // namespace raft::engine
