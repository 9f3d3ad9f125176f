#include "engine/engine.hpp"

#include <algorithm>
#include <iterator>

#include <spdlog/spdlog.h>

#include "engine/button.hpp"
#include "engine/camera.hpp"
#include "engine/collider.hpp"

namespace raft::engine {

Engine::Engine(std::uint64_t seed)
    : random_(seed), physics_(*this), persistent_(std::make_unique<Scene>(*this, "Persistent")) {
    lists_.setWalk([this](const std::function<void(Behaviour&)>& visit) {
        // Depth first, the persistent scene first: the order the lists keep.
        const std::function<void(SceneObject&)> below = [&](SceneObject& object) {
            if (!object.active_ || object.destroyPending_) {
                return;
            }
            for (const auto& b : object.behaviours_) {
                if (b->listed_) {
                    visit(*b);
                }
            }
            for (const auto& child : object.children_) {
                below(*child);
            }
        };
        for (Scene* scene : {persistent_.get(), active_.get()}) {
            if (scene != nullptr && scene->isAwake()) {
                below(scene->root());
            }
        }
    });
    persistent_->wake();
}

Engine::~Engine() {
    const InContext context(*this);  // the last hooks still save
    // The active scene goes first: its behaviours may still reach persistent ones.
    active_.reset();
    loads_.clear();
    persistent_.reset();
}

Engine::InContext::InContext(const Engine& engine) : engine_(engine) {
    if (engine_.contextDepth_++ == 0 && engine_.runContext_ != nullptr) {
        engine_.runContext_->enter();
    }
}

Engine::InContext::~InContext() {
    if (--engine_.contextDepth_ == 0 && engine_.runContext_ != nullptr) {
        engine_.runContext_->leave();
    }
}

Behaviour* findInstance(const Engine& engine, const InstanceKind& kind) {
    return engine.instances().find(kind);
}

Behaviour* needInstance(const Engine& engine, const InstanceKind& kind) {
    return engine.instances().need(kind);
}

void Engine::registerScene(std::string name, SceneBuilder builder) {
    builders_[std::move(name)] = std::move(builder);
}

bool Engine::hasScene(std::string_view name) const {
    return builders_.find(name) != builders_.end();
}

std::unique_ptr<Scene> Engine::buildScene(std::string_view name) {
    auto it = builders_.find(name);
    if (it == builders_.end()) {
        spdlog::error("no scene named '{}'; the active scene stays", name);
        return nullptr;
    }
    auto scene = std::make_unique<Scene>(*this, std::string(name));
    it->second(*scene);
    return scene;
}

void Engine::loadScene(std::string_view name) {
    if (!hasScene(name)) {
        spdlog::error("no scene named '{}'; the active scene stays", name);
        return;
    }
    pendingSceneName_ = std::string(name);
    if (!inFrame_) {
        const InContext context(*this);
        switchScenes();
    }
}

std::shared_ptr<SceneLoad> Engine::loadSceneAsync(std::string_view name) {
    auto load = std::make_shared<SceneLoad>(std::string(name));
    if (!hasScene(name)) {
        spdlog::error("no scene named '{}' to load", name);
        return load;  // never progresses
    }
    loads_.push_back(load);
    return load;
}

void Engine::activate(std::unique_ptr<Scene> scene) {
    if (!scene) {
        return;
    }
    active_.reset();  // the old scene's objects are destroyed before the new ones wake
    active_ = std::move(scene);
    spdlog::info("scene \"{}\" is active", active_->name());
    active_->wake();
}

void Engine::switchScenes() {
    if (pendingSceneName_.empty()) {
        return;
    }
    const std::string name = std::exchange(pendingSceneName_, {});
    activate(buildScene(name));
}

void Engine::advanceLoads() {
    const int loadFrames = std::max(sceneLoadFrames, 1);
    for (auto& load : loads_) {
        if (load->done_) {
            continue;
        }
        if (load->stepsTaken_ < loadFrames) {
            ++load->stepsTaken_;
            if (load->stepsTaken_ == loadFrames) {
                // The scene is built asleep: nothing in it runs until it is activated.
                load->staged_ = buildScene(load->sceneName_);
            }
            // Exactly 0.9 once built: callers compare against it.
            load->progress_ =
                load->stepsTaken_ == loadFrames
                    ? 0.9f
                    : 0.9f * static_cast<float>(load->stepsTaken_) / static_cast<float>(loadFrames);
        }
        if (load->stepsTaken_ >= loadFrames && load->allowSceneActivation) {
            load->progress_ = 1.0f;
            load->done_ = true;
            pendingSceneName_.clear();
            activate(std::move(load->staged_));
        }
    }
    std::erase_if(loads_, [](const auto& load) { return load->done_; });
}

void Engine::keepAcrossScenes(SceneObject& object) {
    if (&object.scene() == persistent_.get()) {
        return;
    }
    if (object.parent() != nullptr) {
        spdlog::warn("'{}' is not a top object; only top objects can be kept across scenes",
                     object.name());
        return;
    }
    object.setParent(&persistent_->root(), true);
}

std::vector<Behaviour*> Engine::activeBehaviours() const {
    // A fresh list each time, as a hook walking it may ask again (a ray from a frame hook).
    const std::vector<Behaviour*>& live = lists_.list(Role::Any);
    std::vector<Behaviour*> found;
    found.reserve(live.size());
    for (Behaviour* b : live) {
        if (b->enabled) {
            found.push_back(b);
        }
    }
    return found;
}

void Engine::startPending() {
    std::vector<Behaviour*> batch = lists_.takeStarts();
    for (Behaviour* b : batch) {
        // An earlier start may have switched off, destroyed or disabled this one.
        if (!b->started_ && b->listed_ && b->enabled) {
            b->started_ = true;
            b->onStart();
        }
    }
    lists_.returnStarts(std::move(batch));
}

void Engine::tick(float unscaledDeltaTime) {
    const InContext context(*this);
    runFrame(unscaledDeltaTime);
}

void Engine::runFrame(float unscaledDeltaTime) {
    inFrame_ = true;
    time_.advance(unscaledDeltaTime);
    // Background loads move between frames, so what a behaviour sets on a load (such as
    // allowing activation) takes effect at the start of the next frame, after the frame
    // that set it has been shown.
    advanceLoads();

    uiEvents_.process();
    startPending();
    const std::uint64_t createdBeforeFrame = behavioursCreated_;
    // Those enabled as the frame begins; a behaviour may deactivate, destroy or disable
    // others during it, so each call checks again that its target is still live.
    frameBatch_.clear();
    for (Behaviour* b : lists_.list(Role::Frame)) {
        if (b->enabled) {
            frameBatch_.push_back(b);
        }
    }
    bool framelessFound = false;
    for (Behaviour* b : frameBatch_) {
        if (b->started_ && b->listed_ && b->enabled) {
            b->onFrame(time_.deltaTime);
            framelessFound = framelessFound || b->frameless_;
        }
    }
    if (framelessFound) {
        lists_.framelessFound();
    }
    // What the frame created is set up before the physics step can touch it: a material
    // spawned under the finger is caught as what it is, not as a blank.
    if (behavioursCreated_ != createdBeforeFrame) {
        startPending();
    }
    runPhysicsSteps();
    runDelayedCalls();

    destroyDoomed();
    // Not every frame has a physics step: a collider switched off in one frame and on again
    // in the next must still enter afresh.
    physics_.dropInactiveContacts();
    switchScenes();
    input_.endFrame();
    inFrame_ = false;
    for (auto& listener : frameEndListeners_) {
        listener();
    }
}

namespace {

bool underDoomed(const SceneObject& object) {
    for (const SceneObject* o = object.parent(); o != nullptr; o = o->parent()) {
        if (o->isDestroyed()) {
            return true;
        }
    }
    return false;
}

}  // namespace

void Engine::forgetDoomed(const Scene& scene) {
    std::erase_if(doomed_, [&](const SceneObject* o) { return &o->scene() == &scene; });
}

void Engine::destroyDoomed() {
    if (doomed_.empty()) {
        return;
    }
    std::vector<SceneObject*> batch;
    std::vector<SceneObject*> waiting;
    for (SceneObject* o : std::exchange(doomed_, {})) {
        if (o->parent_ == nullptr) {
            // A scene's root stays; what is under it goes.
            for (const auto& child : o->children_) {
                batch.push_back(child.get());
            }
        } else if (&o->scene() != persistent_.get() && &o->scene() != active_.get()) {
            waiting.push_back(o);  // in a scene still loading: it goes once that is active
        } else {
            batch.push_back(o);
        }
    }
    doomed_ = std::move(waiting);
    // What goes with a doomed parent is not taken out on its own.
    std::erase_if(batch, [](const SceneObject* o) { return underDoomed(*o); });
    // In the order a sweep of the tree would meet them: parent by parent, depth first,
    // and each parent's doomed children in their order.
    std::sort(batch.begin(), batch.end(), [](const SceneObject* a, const SceneObject* b) {
        if (a->parent_ == b->parent_) {
            return a->order_ < b->order_;
        }
        return SceneObject::precedes(*a->parent_, *b->parent_);
    });
    batch.erase(std::unique(batch.begin(), batch.end()), batch.end());

    // Out of the tree before they hear of it, so whatever their onDestroyed does to the
    // tree (marking or moving others) cannot shift what goes. They keep their parent
    // pointer, so a hook still finds where its object was.
    std::vector<std::unique_ptr<SceneObject>> gone;
    for (std::size_t i = 0; i < batch.size();) {
        SceneObject* parent = batch[i]->parent_;
        auto& children = parent->children_;
        const auto kept = std::stable_partition(children.begin(), children.end(),
                                                [](const auto& c) { return !c->destroyPending_; });
        std::move(kept, children.end(), std::back_inserter(gone));
        children.erase(kept, children.end());
        while (i < batch.size() && batch[i]->parent_ == parent) {
            ++i;
        }
    }
    for (const auto& object : gone) {
        object->notifyDestroyed();
    }
    // A hook may have doomed something that is going already.
    std::erase_if(doomed_, [](const SceneObject* o) { return underDoomed(*o); });
    lists_.flush();
}
void Engine::runPhysicsSteps() {
    const float frameDelta = time_.deltaTime;
    const float step = time_.fixedDeltaTime;
    time_.inFixedStep = true;
    if (!(step > 0.0f)) {
        physics_.step();
    } else {
        // A double, so that 1/60 s frames against 1/50 s steps keep their 5:6 rhythm over
        // hours of play instead of drifting by float rounding.
        physicsBacklog_ += std::max(0.0f, std::min(frameDelta, time_.maximumDeltaTime));
        time_.deltaTime = step;
        while (physicsBacklog_ >= static_cast<double>(step)) {
            physicsBacklog_ -= static_cast<double>(step);
            physics_.step();
        }
    }
    time_.deltaTime = frameDelta;
    time_.inFixedStep = false;
}

void Engine::setFocus(bool hasFocus) {
    if (hasFocus_ == hasFocus) {
        return;
    }
    hasFocus_ = hasFocus;
    const InContext context(*this);
    for (Behaviour* b : activeBehaviours()) {
        b->onFocusChanged(hasFocus);
    }
    if (!hasFocus) {
        // Leaving the front is the last moment a phone lets us save for sure.
        for (auto& listener : frameEndListeners_) {
            listener();
        }
    }
}

SceneObject* Engine::tapAt(const glm::vec2& screenPoint) {
    Camera* camera = mainCamera();
    if (camera == nullptr) {
        return nullptr;
    }
    auto hit = physics_.raycast(camera->screenPointToRay(screenPoint), camera->farClip);
    if (!hit) {
        return nullptr;
    }
    const InContext context(*this);
    // By index: a hook may add a behaviour to its own object.
    const auto& behaviours = hit->object->behaviours();
    for (std::size_t i = 0; i < behaviours.size(); ++i) {
        Behaviour* b = behaviours[i].get();
        if (b->isActiveAndEnabled() && b->created_) {
            b->onTap();
        }
    }
    return hit->object;
}

void Engine::addFrameEndListener(std::function<void()> listener) {
    frameEndListeners_.push_back(std::move(listener));
}

const std::vector<SceneObject*>* Engine::taggedObjects(std::string_view tag) const {
    const auto it = tagged_.find(tag);
    return it == tagged_.end() ? nullptr : &it->second;
}

void Engine::tagged(SceneObject& object, bool carries) {
    if (object.tag().empty()) {
        return;
    }
    if (carries) {
        tagged_[object.tag()].push_back(&object);
    } else if (auto it = tagged_.find(object.tag()); it != tagged_.end()) {
        std::erase(it->second, &object);
        if (it->second.empty()) {
            tagged_.erase(it);
        }
    }
}

SceneObject* Engine::findWithTag(std::string_view tag) const {
    if (SceneObject* found = persistent_->findWithTag(tag)) {
        return found;
    }
    return active_ ? active_->findWithTag(tag) : nullptr;
}

std::vector<SceneObject*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> found = persistent_->findAllWithTag(tag);
    if (active_) {
        auto more = active_->findAllWithTag(tag);
        found.insert(found.end(), more.begin(), more.end());
    }
    return found;
}

SceneObject* Engine::findByName(std::string_view name) const {
    if (SceneObject* found = persistent_->findByName(name)) {
        return found;
    }
    return active_ ? active_->findByName(name) : nullptr;
}

SceneObject* Engine::findById(std::uint64_t id) const {
    const auto found = byId_.find(id);
    if (found == byId_.end()) {
        return nullptr;
    }
    // Only the scenes that are playing: one still loading in the background does not count.
    SceneObject* object = found->second;
    const Scene* scene = &object->scene();
    return scene == persistent_.get() || scene == active_.get() ? object : nullptr;
}

void Engine::identified(SceneObject& object, bool exists) {
    if (exists) {
        byId_.emplace(object.id(), &object);
    } else {
        byId_.erase(object.id());
    }
}

Camera* Engine::mainCamera() const {
    for (SceneObject* object : findAllWithTag(mainCameraTag)) {
        if (auto* camera = object->getBehaviour<Camera>(); camera != nullptr && camera->enabled) {
            return camera;
        }
    }
    return nullptr;
}

void Engine::schedule(Behaviour& target, std::string_view name, float seconds) {
    delayed_.push_back({&target, std::string(name), time_.time + static_cast<double>(seconds)});
}

void Engine::cancel(Behaviour& target, std::string_view name) {
    std::erase_if(delayed_,
                  [&](const DelayedCall& c) { return c.target == &target && c.name == name; });
}

bool Engine::isScheduled(const Behaviour& target, std::string_view name) const {
    return std::any_of(delayed_.begin(), delayed_.end(),
                       [&](const DelayedCall& c) { return c.target == &target && c.name == name; });
}

void Engine::forget(Behaviour& target) {
    physics_.forget(target);
    if (auto* button = dynamic_cast<Button*>(&target)) {
        uiEvents_.forget(*button);
    }
    std::erase_if(delayed_, [&](const DelayedCall& c) { return c.target == &target; });
}

void Engine::runDelayedCalls() {
    // Calls scheduled by a handler wait at least until the next frame.
    std::vector<DelayedCall> due;
    std::erase_if(delayed_, [&](const DelayedCall& c) {
        if (c.due <= time_.time) {
            due.push_back(c);
            return true;
        }
        return false;
    });
    for (const DelayedCall& call : due) {
        // An earlier handler may have destroyed the target: forget() removed only pending ones.
        const bool stillKnown = !call.target->sceneObject().isDestroyed();
        if (stillKnown && call.target->isActiveAndEnabled()) {
            call.target->callByName(call.name);
        }
    }
}

}  // namespace raft::engine
