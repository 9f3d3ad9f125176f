#include "engine/scene_object.hpp"

#include <algorithm>
#include <cassert>

#include "engine/engine.hpp"
#include "engine/scene.hpp"

namespace raft::engine {

SceneObject::SceneObject(Scene& scene, std::string name)
    : scene_(&scene),
      id_(scene.engine().nextObjectId()),
      order_(scene.engine().nextOrder()),
      name_(std::move(name)),
      transform_(*this) {
    scene_->engine().identified(*this, true);
}

SceneObject::~SceneObject() {
    Engine& engine = scene_->engine();
    engine.tagged(*this, false);
    engine.identified(*this, false);
    for (const auto& b : behaviours_) {
        // The live lists hold plain pointers and run them next frame: whoever destroys an
        // object flushes the lists first, or a freed behaviour would be called.
        assert(b->inList_ == 0 && b->queued_ == 0 && !b->startQueued_);
        if (b->instanceEntered_) {
            engine.instances().leave(*b->instanceKind_, *b);
        }
    }
}

void SceneObject::setTag(std::string tag) {
    Engine& engine = scene_->engine();
    // Called while tag_ still holds the old value, and again once the new one is in place.
    engine.tagged(*this, false);
    tag_ = std::move(tag);
    engine.tagged(*this, true);
}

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
    if (!awake_) {
        return;  // nothing below was created, so nothing is listed
    }
    // Listed before the wake, so the onCreated hooks it runs see what is live already.
    relist(false);
    // Under an inactive ancestor only the flag changes; the behaviours wait until that ancestor is
    // switched on and its own wakeBelow comes down here.
    if (active && activeInHierarchy()) {
        // Behaviours of an object that was inactive when it woke up are created now.
        wakeBelow();
    }
}

bool SceneObject::live() const {
    for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
        if (!o->active_ || o->destroyPending_) {
            return false;
        }
    }
    return scene_->isAwake();
}

void SceneObject::relist(bool moved) {
    relistBelow(live(), moved);
}

// Here live speaks for this object and holds for each child it descends into. Behaviours not yet
// created stay unlisted, since create joins them itself.
void SceneObject::relistBelow(bool live, bool moved) {
    LiveLists& lists = scene_->engine().liveLists();
    for (const auto& b : behaviours_) {
        const bool wanted = live && b->created_;
        if (wanted && !b->listed_) {
            lists.join(*b);
        } else if (!wanted && b->listed_) {
            lists.leave(*b);
        } else if (wanted && moved) {
            // Still listed, but its place in hierarchy order may have changed.
            lists.moved(*b);
        }
    }
    // Nothing below an inactive or doomed child is listed, and it stays so.
    for (const auto& child : children_) {
        if (child->active_ && !child->destroyPending_) {
            child->relistBelow(live, moved);
        }
    }
}

// Lifts the deeper object to the other's depth, then climbs both until they share a parent, where
// order_ decides. With a at depth 3 and b at depth 1, a climbs two steps before the comparison.
bool SceneObject::precedes(const SceneObject& a, const SceneObject& b) {
    auto depth = [](const SceneObject* o) {
        int d = 0;
        for (; o->parent_ != nullptr; o = o->parent_) {
            ++d;
        }
        return d;
    };
    const SceneObject* x = &a;
    const SceneObject* y = &b;
    int dx = depth(x);
    int dy = depth(y);
    for (; dx > dy; --dx) {
        x = x->parent_;
    }
    for (; dy > dx; --dy) {
        y = y->parent_;
    }
    // Meeting here means one is the ancestor of the other, or both are the same object, which does
    // not precede itself.
    if (x == y) {
        return x == &a && &a != &b;  // the ancestor first
    }
    // Ends for objects of different scenes too, as both roots have a null parent.
    while (x->parent_ != y->parent_) {
        x = x->parent_;
        y = y->parent_;
    }
    // Siblings, or two scenes' roots: the persistent scene is made with its engine, first.
    return x->order_ < y->order_;
}

SceneObject* SceneObject::parent() const {
    // A scene's root is the one object that stands under nothing.
    if (parent_ == nullptr || parent_->parent_ == nullptr) {
        return nullptr;
    }
    return parent_;
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorldPose) {
    SceneObject& target = newParent == nullptr ? scene_->root() : *newParent;
    if (&target == parent_ || &target == this) {
        return;
    }
    // Read before the detach, while the old parent still determines the world pose.
    const glm::vec3 worldPosition = transform_.position();
    const glm::quat worldRotation = transform_.rotation();
    std::unique_ptr<SceneObject> self = parent_->detachChild(*this);
    target.adoptChild(std::move(self));
    if (&target.scene() != scene_) {
        setSceneRecursive(target.scene());
    }
    // After the scene change, because live() asks scene_ whether it is awake.
    if (awake_) {
        relist(true);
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

// created_ is set before the hook, so an onCreated that toggles its own object does not get
// created a second time by wakeBelow.
void SceneObject::create(Behaviour& behaviour) {
    behaviour.created_ = true;
    if (live()) {
        scene_->engine().liveLists().join(behaviour);
    }
    scene_->engine().behaviourCreated();
    behaviour.onCreated();
}

void SceneObject::attach(std::unique_ptr<Behaviour> behaviour) {
    behaviour->object_ = this;
    behaviour->order_ = scene_->engine().nextOrder();
    Behaviour& ref = *behaviour;
    behaviours_.push_back(std::move(behaviour));
    // An awake object enters its instance even while inactive, but onCreated waits for activation.
    // On a sleeping object both wait for wake().
    if (awake_ && ref.instanceKind_ != nullptr) {
        ref.instanceEntered_ = true;
        scene_->engine().instances().enter(*ref.instanceKind_, ref);
    }
    if (awake_ && activeInHierarchy()) {
        create(ref);
    }
}

void SceneObject::wake() {
    enterInstances();
    wakeBelow();
}

void SceneObject::enterInstances() {
    // Asleep or inactive alike: a panel's controller answers while its panel is hidden.
    for (const auto& b : behaviours_) {
        if (b->instanceKind_ != nullptr && !b->instanceEntered_) {
            b->instanceEntered_ = true;
            scene_->engine().instances().enter(*b->instanceKind_, *b);
        }
    }
    for (const auto& child : children_) {
        child->enterInstances();
    }
}

void SceneObject::wakeBelow() {
    awake_ = true;
    if (!activeInHierarchy()) {
        // Children wake with it but create their behaviours only once they are active.
        for (const auto& child : children_) {
            child->wakeBelow();
        }
        return;
    }
    // Index loops: onCreated may add behaviours or children.
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour& b = *behaviours_[i];
        // This runs again at each activation, so behaviours that were created earlier are passed
        // over.
        if (!b.created_) {
            create(b);
        }
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        children_[i]->wakeBelow();
    }
}

void SceneObject::destroy() {
    if (!destroyPending_) {
        if (awake_) {
            // Must come before markDestroyed, because relistBelow skips children already marked
            // and would leave their behaviours listed.
            relistBelow(false, false);
        }
        // Only the top of what goes is remembered: the rest goes with it.
        if (parent_ == nullptr || !parent_->destroyPending_) {
            scene_->engine().doom(*this);
        }
    }
    // Runs on repeated calls as well, which marks children added since the first.
    markDestroyed();
}

void SceneObject::markDestroyed() {
    destroyPending_ = true;
    for (const auto& child : children_) {
        child->markDestroyed();
    }
}

// Children go before their parent, so a parent's onDestroyed runs after those below it. A
// behaviour that was never created gets no onDestroyed, though the engine forgets it all the same.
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
    // The child must be in children_, as the search result is used directly. Ownership moves out
    // first, so the erase removes an empty pointer and not the object.
    std::unique_ptr<SceneObject> owned = std::move(*it);
    children_.erase(it);
    owned->parent_ = nullptr;
    return owned;
}

void SceneObject::adoptChild(std::unique_ptr<SceneObject> child) {
    child->parent_ = this;
    // A fresh number on each adoption keeps precedes in agreement with the child's new place at
    // the end of children_.
    child->order_ = scene_->engine().nextOrder();
    child->transform_.invalidate();
    children_.push_back(std::move(child));
}

// Each object holds its own scene pointer, so the whole subtree has to be changed.
void SceneObject::setSceneRecursive(Scene& scene) {
    scene_ = &scene;
    for (const auto& child : children_) {
        child->setSceneRecursive(scene);
    }
}

}  // namespace raft::engine
