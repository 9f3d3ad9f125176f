/*
 * Reaches the scene and engine through the owning object, and keeps named handlers for delayed
 * calls. A handler must be bound before invoke() is asked for it. The engine stores only target,
 * name and due time and comes back through callByName(), so rebinding a name also changes calls
 * already waiting.
 */
#include "engine/behaviour.hpp"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"

namespace raft::engine {

Transform& Behaviour::transform() const {
    return object_->transform();
}

Engine& Behaviour::engine() const {
    return object_->scene().engine();
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled && object_ != nullptr && object_->activeInHierarchy();
}

void Behaviour::bindCall(std::string name, std::function<void()> handler) {
    auto existing = std::find_if(calls_.begin(), calls_.end(),
                                 [&](const NamedCall& call) { return call.name == name; });
    if (existing != calls_.end()) {
        // Replaced in place, so each name keeps one handler and callByName() can stop at the first
        // match.
        existing->handler = std::move(handler);
    } else {
        calls_.push_back({std::move(name), std::move(handler)});
    }
}

bool Behaviour::callByName(std::string_view name) {
    for (auto& call : calls_) {
        if (call.name == name) {
            call.handler();
            return true;
        }
    }
    return false;
}

void Behaviour::invoke(std::string_view name, float seconds) {
    const bool bound = std::any_of(calls_.begin(), calls_.end(),
                                   [&](const NamedCall& call) { return call.name == name; });
    if (!bound) {
        spdlog::warn("invoke of '{}' on '{}': no such call is bound", name, object_->name());
        return;
    }
    // Zero seconds asked from a frame hook falls due in that same frame, as delayed calls run
    // after the hooks.
    engine().schedule(*this, name, seconds);
}

void Behaviour::cancelInvoke(std::string_view name) {
    engine().cancel(*this, name);
}

bool Behaviour::isInvoking(std::string_view name) const {
    return engine().isScheduled(*this, name);
}

}  // namespace raft::engine
