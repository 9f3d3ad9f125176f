#include "engine/scene.hpp"

#include <algorithm>

#include "engine/engine.hpp"

namespace raft::engine {

Scene::Scene(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)), root_(std::make_unique<SceneObject>(*this, "")) {}

Scene::~Scene() {
    destroyAll();
}

SceneObject& Scene::createObject(std::string name, SceneObject* parent) {
    return (parent == nullptr ? *root_ : *parent).createChild(std::move(name));
}

SceneObject& Scene::instantiate(const SceneTemplate& sceneTemplate, SceneObject* parent) {
    SceneObject& host = parent == nullptr ? *root_ : *parent;
    // Built asleep, so that every field the template sets is in place before onCreated.
    auto object = std::make_unique<SceneObject>(*this, sceneTemplate.name);
    SceneObject& ref = *object;
    host.adoptChild(std::move(object));
    if (sceneTemplate.build) {
        sceneTemplate.build(ref);
    }
    if (host.awake_) {
        ref.wake();
    }
    return ref;
}

SceneObject& Scene::instantiate(const SceneTemplate& sceneTemplate, SceneObject* parent,
                                const glm::vec3& worldPosition, const glm::quat& worldRotation) {
    SceneObject& host = parent == nullptr ? *root_ : *parent;
    auto object = std::make_unique<SceneObject>(*this, sceneTemplate.name);
    SceneObject& ref = *object;
    host.adoptChild(std::move(object));
    if (sceneTemplate.build) {
        sceneTemplate.build(ref);
    }
    ref.transform().setPosition(worldPosition);
    ref.transform().setRotation(worldRotation);
    if (host.awake_) {
        ref.wake();
    }
    return ref;
}

const std::vector<std::unique_ptr<SceneObject>>& Scene::topObjects() const {
    return root_->children();
}

void Scene::forEachObject(const std::function<void(SceneObject&)>& visit) const {
    std::function<void(SceneObject&)> walk = [&](SceneObject& object) {
        visit(object);
        for (std::size_t i = 0; i < object.children().size(); ++i) {
            walk(*object.children()[i]);
        }
    };
    for (std::size_t i = 0; i < root_->children().size(); ++i) {
        walk(*root_->children()[i]);
    }
}

namespace {
// Depth first over active objects only; stops when visit returns true.
bool walkActive(const SceneObject& object, const std::function<bool(SceneObject&)>& visit) {
    for (const auto& child : object.children()) {
        if (!child->activeSelf() || child->isDestroyed()) {
            continue;
        }
        if (visit(*child) || walkActive(*child, visit)) {
            return true;
        }
    }
    return false;
}
}  // namespace

SceneObject* Scene::findWithTag(std::string_view tag) const {
    SceneObject* found = nullptr;
    walkActive(*root_, [&](SceneObject& o) {
        if (o.tag() == tag) {
            found = &o;
        }
        return found != nullptr;
    });
    return found;
}

std::vector<SceneObject*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> found;
    walkActive(*root_, [&](SceneObject& o) {
        if (o.tag() == tag) {
            found.push_back(&o);
        }
        return false;
    });
    return found;
}

SceneObject* Scene::findByName(std::string_view name) const {
    SceneObject* found = nullptr;
    walkActive(*root_, [&](SceneObject& o) {
        if (o.name() == name) {
            found = &o;
        }
        return found != nullptr;
    });
    return found;
}

void Scene::wake() {
    awake_ = true;
    root_->wake();
}

void Scene::destroyPending() {
    std::function<void(SceneObject&)> sweep = [&](SceneObject& parent) {
        auto& children = parent.children_;
        const auto marked = [](const auto& child) { return child->destroyPending_; };
        if (std::any_of(children.begin(), children.end(), marked)) {
            // Out of the tree before they hear of it, so whatever their onDestroyed does to
            // the tree (marking or moving others) cannot shift this walk.
            std::vector<std::unique_ptr<SceneObject>> kept;
            std::vector<std::unique_ptr<SceneObject>> gone;
            for (auto& child : children) {
                (child->destroyPending_ ? gone : kept).push_back(std::move(child));
            }
            children = std::move(kept);
            for (const auto& child : gone) {
                child->notifyDestroyed();
            }
        }
        for (std::size_t i = 0; i < children.size(); ++i) {
            sweep(*children[i]);
        }
    };
    sweep(*root_);
}

void Scene::destroyAll() {
    if (!root_) {
        return;
    }
    for (const auto& child : root_->children_) {
        child->notifyDestroyed();
    }
    root_->children_.clear();
}

}  // namespace raft::engine
