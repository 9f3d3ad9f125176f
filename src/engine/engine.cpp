#include "engine/engine.hpp"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/button.hpp"
#include "engine/camera.hpp"
#include "engine/collider.hpp"

namespace raft::engine {

Engine::Engine(std::uint64_t seed)
    : random_(seed), physics_(*this), persistent_(std::make_unique<Scene>(*this, "Persistent")) {
    persistent_->wake();
    live_.push_back(this);
}

Engine::~Engine() {
    // The active scene goes first: its behaviours may still reach persistent ones.
    active_.reset();
    loads_.clear();
    persistent_.reset();
    std::erase(live_, this);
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
    // Called several times a frame (start, frame, each physics step, rays, UI), so it walks
    // only the live branches: an inactive or destroyed object hides everything below it,
    // such as the looks a floating material does not show.
    // A fresh list each time, as a hook walking it may ask again (a ray from a frame hook);
    // sized like the last one, so it is one allocation.
    std::vector<Behaviour*> found;
    found.reserve(lastActiveCount_);
    auto walk = [&found](auto& self, const SceneObject& object) -> void {
        for (const auto& b : object.behaviours()) {
            if (b->enabled && b->created_) {
                found.push_back(b.get());
            }
        }
        for (const auto& child : object.children()) {
            if (child->activeSelf() && !child->isDestroyed()) {
                self(self, *child);
            }
        }
    };
    walk(walk, persistent_->root());
    if (active_) {
        walk(walk, active_->root());
    }
    lastActiveCount_ = found.size();
    return found;
}

void Engine::tick(float unscaledDeltaTime) {
    inFrame_ = true;
    time_.advance(unscaledDeltaTime);
    // Background loads move between frames, so what a behaviour sets on a load (such as
    // allowing activation) takes effect at the start of the next frame, after the frame
    // that set it has been shown.
    advanceLoads();

    // A behaviour may deactivate or destroy others during the frame, so each call checks
    // again that its target is still live.
    auto live = [](Behaviour* b) {
        return b->enabled && !b->sceneObject().isDestroyed() &&
               b->sceneObject().activeInHierarchy();
    };
    auto startPending = [&] {
        for (Behaviour* b : activeBehaviours()) {
            if (!b->started_ && live(b)) {
                b->started_ = true;
                b->onStart();
            }
        }
    };
    uiEvents_.process();
    startPending();
    const std::uint64_t createdBeforeFrame = behavioursCreated_;
    for (Behaviour* b : activeBehaviours()) {
        if (b->started_ && live(b)) {
            b->onFrame(time_.deltaTime);
        }
    }
    // What the frame created is set up before the physics step can touch it: a material
    // spawned under the finger is caught as what it is, not as a blank.
    if (behavioursCreated_ != createdBeforeFrame) {
        startPending();
    }
    runPhysicsSteps();
    runDelayedCalls();

    persistent_->destroyPending();
    if (active_) {
        active_->destroyPending();
    }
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
    SceneObject* found = nullptr;
    auto look = [&](const Scene& scene) {
        scene.forEachObject([&](SceneObject& o) {
            if (o.id() == id) {
                found = &o;
            }
        });
    };
    look(*persistent_);
    if (found == nullptr && active_) {
        look(*active_);
    }
    return found;
}

Camera* Engine::mainCamera() const {
    for (SceneObject* object : findAllWithTag("MainCamera")) {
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
