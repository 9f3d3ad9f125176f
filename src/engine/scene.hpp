#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene_object.hpp"
#include "engine/scene_template.hpp"

namespace raft::engine {

class Engine;

// One loaded scene: a tree of scene objects under an invisible root.
class Scene {
  public:
    Scene(Engine& engine, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    Engine& engine() const { return *engine_; }

    // A new object at the top of the scene, or under `parent`.
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    // Builds the template under `parent` (the top of the scene when nullptr); the new
    // object keeps the template's local pose.
    SceneObject& instantiate(const SceneTemplate& sceneTemplate, SceneObject* parent = nullptr);
    // Same, then places the object at a world position and rotation.
    SceneObject& instantiate(const SceneTemplate& sceneTemplate, SceneObject* parent,
                             const glm::vec3& worldPosition, const glm::quat& worldRotation);

    const std::vector<std::unique_ptr<SceneObject>>& topObjects() const;
    SceneObject& root() { return *root_; }

    // Active objects with this tag, in hierarchy order.
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    // The first active object with this name anywhere in the scene.
    SceneObject* findByName(std::string_view name) const;

    // Every object, depth first, active or not.
    void forEachObject(const std::function<void(SceneObject&)>& visit) const;

    bool isAwake() const { return awake_; }

  private:
    friend class Engine;
    void wake();
    void destroyAll();
    // The shown objects with a tag few carry, in hierarchy order; nullopt for a common tag.
    std::optional<std::vector<SceneObject*>> fewTagged(std::string_view tag) const;

    Engine* engine_;
    std::string name_;
    std::unique_ptr<SceneObject> root_;
    bool awake_ = false;
};

}  // namespace raft::engine
