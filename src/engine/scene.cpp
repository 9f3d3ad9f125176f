#include "engine/scene.hpp"

#include <algorithm>
#include <iterator>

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

std::optional<std::vector<SceneObject*>> Scene::fewTagged(std::string_view tag) const {
    // A tag few objects show (the camera, a raft's damage displays, most of them asleep on
    // the models not shown) is looked up in the engine's index; for a common one, such as
    // every floating material's, the walk is cheaper than putting the index in order.
    constexpr std::size_t fewShown = 32;
    constexpr std::size_t fewCarry = 512;
    const std::vector<SceneObject*>* tagged = engine_->taggedObjects(tag);
    if (tagged == nullptr) {
        return std::vector<SceneObject*>{};
    }
    if (tagged->size() > fewCarry) {
        return std::nullopt;
    }
    auto shown = [this](const SceneObject* o) {
        if (o->scene_ != this) {
            return false;
        }
        for (; o != root_.get(); o = o->parent_) {
            if (o == nullptr || !o->activeSelf() || o->isDestroyed()) {
                return false;  // switched off, doomed, or out of the tree already
            }
        }
        return true;
    };
    std::vector<SceneObject*> found;
    std::copy_if(tagged->begin(), tagged->end(), std::back_inserter(found), shown);
    if (found.size() > fewShown) {
        return std::nullopt;
    }
    std::sort(found.begin(), found.end(), [](const SceneObject* a, const SceneObject* b) {
        return SceneObject::precedes(*a, *b);
    });
    return found;
}

SceneObject* Scene::findWithTag(std::string_view tag) const {
    if (const auto few = fewTagged(tag)) {
        return few->empty() ? nullptr : few->front();
    }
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
    if (auto few = fewTagged(tag)) {
        return std::move(*few);
    }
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

void Scene::destroyAll() {
    if (!root_) {
        return;
    }
    // Asleep from here on, so nothing its last hooks create or switch on joins the lists.
    if (awake_) {
        awake_ = false;
        root_->relistBelow(false, false);
    }
    for (const auto& child : root_->children_) {
        child->notifyDestroyed();
    }
    engine_->forgetDoomed(*this);
    engine_->liveLists().flush();
    root_->children_.clear();
}

}  // namespace raft::engine
