#include "engine/scene_object.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "engine/scene.hpp"

namespace raft::engine {

SceneObject::SceneObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

bool SceneObject::activeInHierarchy() const {
    for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
        if (!o->active_) {
            return false;
        }
    }
    return true;
}

void SceneObject::setActive(bool active) {
    if (active_ == active) {
        return;
    }
    active_ = active;
    if (active && awake_ && activeInHierarchy()) {
        // Behaviours of an object that was inactive when it woke up are created now.
        wake();
    }
}

SceneObject* SceneObject::parent() const {
    if (parent_ == nullptr || parent_ == &scene_->root()) {
        return nullptr;
    }
    return parent_;
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorldPose) {
    SceneObject& target = newParent == nullptr ? scene_->root() : *newParent;
    if (&target == parent_ || &target == this) {
        return;
    }
    const glm::vec3 worldPosition = transform_.position();
    const glm::quat worldRotation = transform_.rotation();
    std::unique_ptr<SceneObject> self = parent_->detachChild(*this);
    target.adoptChild(std::move(self));
    if (&target.scene() != scene_) {
        setSceneRecursive(target.scene());
    }
    if (keepWorldPose) {
        transform_.setPosition(worldPosition);
        transform_.setRotation(worldRotation);
    }
}

SceneObject& SceneObject::createChild(std::string name) {
    auto child = std::make_unique<SceneObject>(*scene_, std::move(name));
    child->awake_ = awake_;
    SceneObject& ref = *child;
    adoptChild(std::move(child));
    return ref;
}

SceneObject* SceneObject::findChild(std::string_view childName) const {
    for (const auto& child : children_) {
        if (child->name_ == childName) {
            return child.get();
        }
    }
    return nullptr;
}

void SceneObject::create(Behaviour& behaviour) {
    behaviour.created_ = true;
    scene_->engine().behaviourCreated();
    behaviour.onCreated();
}

void SceneObject::attach(std::unique_ptr<Behaviour> behaviour) {
    behaviour->object_ = this;
    Behaviour& ref = *behaviour;
    behaviours_.push_back(std::move(behaviour));
    if (awake_ && activeInHierarchy()) {
        create(ref);
    }
}

void SceneObject::wake() {
    awake_ = true;
    if (!activeInHierarchy()) {
        // Children wake with it but create their behaviours only once they are active.
        for (const auto& child : children_) {
            child->wake();
        }
        return;
    }
    // Index loops: onCreated may add behaviours or children.
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour& b = *behaviours_[i];
        if (!b.created_) {
            create(b);
        }
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        children_[i]->wake();
    }
}

void SceneObject::destroy() {
    destroyPending_ = true;
    for (const auto& child : children_) {
        child->destroy();
    }
}

void SceneObject::notifyDestroyed() {
    // By index: a hook may add children or behaviours to what is going.
    for (std::size_t i = 0; i < children_.size(); ++i) {
        children_[i]->notifyDestroyed();
    }
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour& b = *behaviours_[i];
        scene_->engine().forget(b);
        if (b.created_) {
            b.onDestroyed();
        }
    }
}

std::unique_ptr<SceneObject> SceneObject::detachChild(SceneObject& child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const auto& c) { return c.get() == &child; });
    std::unique_ptr<SceneObject> owned = std::move(*it);
    children_.erase(it);
    owned->parent_ = nullptr;
    return owned;
}

void SceneObject::adoptChild(std::unique_ptr<SceneObject> child) {
    child->parent_ = this;
    children_.push_back(std::move(child));
}

void SceneObject::setSceneRecursive(Scene& scene) {
    scene_ = &scene;
    for (const auto& child : children_) {
        child->setSceneRecursive(scene);
    }
}

}  // namespace raft::engine
