/*
 * Makes the pieces clips are built from (joints, sine-shaped key lists and tracks) and gathers the
 * clips an animator refers to.
 */
#include "scenes/posing.hpp"

#include <algorithm>

#include "engine/scene_object.hpp"

namespace raft::scenes::posing {

engine::SceneObject& joint(engine::SceneObject& parent, const char* name, glm::vec3 position) {
    auto& object = parent.createChild(name);
    object.transform().setLocalPosition(position);
    return object;
}

std::vector<Key> sineKeys(float length, glm::vec3 amplitude, float phase, glm::vec3 offset,
                          int keys) {
    std::vector<Key> out;
    for (int i = 0; i < keys; ++i) {
        const float t = length * static_cast<float>(i) / static_cast<float>(keys);
        // `phase` counts in cycles, so 0.25 starts the loop at its peak, offset + amplitude.
        const float a = 2.0f * std::numbers::pi_v<float> * (t / length + phase);
        out.push_back({t, offset + amplitude * std::sin(a)});
    }
    // The loop stops one step short: length 2 with 8 keys ends at 1.75, and this ninth key closes
    // it at 2. `keys` must be at least 1, since front() needs an element.
    out.push_back({length, out.front().value});
    return out;
}

engine::AnimationTrack track(std::string path, std::vector<Key> rotation,
                             std::vector<Key> position) {
    return {std::move(path), std::move(rotation), std::move(position)};
}

std::vector<engine::ClipPtr> clipsOf(const engine::Animator& animator) {
    std::vector<engine::ClipPtr> clips;
    for (const auto& state : animator.states) {
        clips.push_back(state.clip);
    }
    // Compared by pointer; states sharing a clip still list it once each.
    if (std::none_of(clips.begin(), clips.end(),
                     [&](const engine::ClipPtr& c) { return c == animator.defaultClip; })) {
        clips.push_back(animator.defaultClip);
    }
    return clips;
}

}  // namespace raft::scenes::posing
