#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/animation.hpp"

namespace raft::engine {
class SceneObject;
}

// The toolkit the models' clips are authored with: joints under a model's root, whole poses
// over a fixed set of joints, keys sampled from a cycle, and the clips made of them.
namespace raft::scenes::posing {

constexpr float tau = 2.0f * std::numbers::pi_v<float>;

// An empty object at a local position, for the clips to turn and shift.
engine::SceneObject& joint(engine::SceneObject& parent, const char* name, glm::vec3 position);

// The same turn for the other side of the body (a model facing +z, mirrored across x = 0).
inline glm::vec3 mirrored(glm::vec3 degrees) {
    return {degrees.x, -degrees.y, -degrees.z};
}

// One cycle of a sine at `u` (0 to 1 over the cycle), `cycles` times over and `offset`
// cycles ahead.
inline float wave(float u, float cycles = 1.0f, float offset = 0.0f) {
    return std::sin(tau * (u * cycles + offset));
}

// Every joint's turn (Euler degrees) and shift from its rest pose, over a model's `N`
// joints. `Self` is the model's own pose type, which adds the model's shorthands (both arms
// at once, say) and keeps the chain of calls in its own type.
template <class Self, std::size_t N>
struct PoseOf {
    static constexpr std::size_t jointCount = N;

    std::array<glm::vec3, N> turn{};
    std::array<glm::vec3, N> shift{};

    Self& set(std::size_t joint, glm::vec3 degrees) {
        turn[joint] = degrees;
        return self();
    }
    Self& offset(std::size_t joint, glm::vec3 by) {
        shift[joint] = by;
        return self();
    }
    // A joint and its mirror image alike, the left one mirrored from the right.
    Self& pair(std::size_t right, std::size_t left, glm::vec3 degrees) {
        turn[right] = degrees;
        turn[left] = mirrored(degrees);
        return self();
    }

  private:
    Self& self() { return static_cast<Self&>(*this); }
};

// A pose part of the way to another, for a key between two authored ones.
template <class P>
P mix(const P& from, const P& to, float t) {
    P pose;
    for (std::size_t j = 0; j < P::jointCount; ++j) {
        pose.turn[j] = glm::mix(from.turn[j], to.turn[j], t);
        pose.shift[j] = glm::mix(from.shift[j], to.shift[j], t);
    }
    return pose;
}

template <class P>
using Keyframes = std::vector<std::pair<float, P>>;

// A loop written as a pose for each moment of its cycle (0 to 1), sampled at `count` even
// steps, each at (i / count) of the length; the last key is the first again, so the loop
// closes exactly.
template <class P>
Keyframes<P> sampledPoses(float length, int count, const std::function<P(float)>& at) {
    Keyframes<P> keys;
    for (int i = 0; i < count; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(count);
        keys.emplace_back(u * length, at(u));
    }
    keys.emplace_back(length, keys.front().second);
    return keys;
}

// One track per joint that any key turns or shifts, with a key at every keyframe, so a pose
// is authored whole and a joint left out of one key goes back to rest there. `paths` names
// each joint below the root.
template <class P>
engine::ClipPtr clipOfPoses(const char* name, float length, const Keyframes<P>& keys,
                            const std::array<const char*, P::jointCount>& paths) {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = name;
    clip->length = length;
    for (std::size_t j = 0; j < P::jointCount; ++j) {
        bool turns = false;
        bool shifts = false;
        for (const auto& [time, pose] : keys) {
            turns = turns || pose.turn[j] != glm::vec3(0.0f);
            shifts = shifts || pose.shift[j] != glm::vec3(0.0f);
        }
        if (!turns && !shifts) {
            continue;
        }
        engine::AnimationTrack track;
        track.path = paths[j];
        for (const auto& [time, pose] : keys) {
            if (turns) {
                track.rotation.push_back({time, pose.turn[j]});
            }
            if (shifts) {
                track.position.push_back({time, pose.shift[j]});
            }
        }
        clip->tracks.push_back(std::move(track));
    }
    return clip;
}

// --- clips keyed joint by joint --------------------------------------------------------------

using Key = engine::AnimationTrack::Key;

// A looping sine on one joint: `offset + amplitude * sin`, `phase` cycles ahead, keyed at
// `keys` even steps, each at (length * i / keys); the last key matches the first.
std::vector<Key> sineKeys(float length, glm::vec3 amplitude, float phase, glm::vec3 offset = {},
                          int keys = 8);

engine::AnimationTrack track(std::string path, std::vector<Key> rotation,
                             std::vector<Key> position = {});

// Every clip a figure's animator can play: each state's, and the default one when no state
// plays it. What the model tests check and the previews draw.
std::vector<engine::ClipPtr> clipsOf(const engine::Animator& animator);

}  // namespace raft::scenes::posing
