/*
 * Keeps a stack of awake behaviours for each kind, keyed by the kind's address, so that the last
 * to enter answers and the one before it takes over when it leaves.
 */
#include "engine/instances.hpp"

#include <algorithm>

#include <spdlog/spdlog.h>

namespace raft::engine {

void Instances::enter(const InstanceKind& kind, Behaviour& behaviour) {
    std::vector<Behaviour*>& live = live_[&kind];
    if (!live.empty()) {
        spdlog::warn("a second {} woke up; it replaces the first", kind.name);
    }
    live.push_back(&behaviour);
}

void Instances::leave(const InstanceKind& kind, Behaviour& behaviour) {
    const auto found = live_.find(&kind);
    if (found != live_.end()) {
        std::erase(found->second, &behaviour);
    }
}

Behaviour* Instances::find(const InstanceKind& kind) const {
    const auto found = live_.find(&kind);
    return found == live_.end() || found->second.empty() ? nullptr : found->second.back();
}

Behaviour* Instances::need(const InstanceKind& kind) const {
    Behaviour* found = find(kind);
    // The insert succeeds only the first time for a kind, which is what limits the warning to
    // once.
    if (found == nullptr && absenceSaid_.insert(&kind).second) {
        spdlog::warn("no {} is awake; what needs it is skipped for this run", kind.name);
    }
    return found;
}

}  // namespace raft::engine
