#include "engine/animation.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include <spdlog/spdlog.h>

#include "engine/engine.hpp"
#include "engine/scene_object.hpp"
#include "engine/transform.hpp"

namespace raft::engine {

namespace {

SceneObject* resolvePath(SceneObject& root, std::string_view path) {
    SceneObject* node = &root;
    if (path.empty()) {
        return node;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        const std::string_view name = path.substr(start, slash - start);
        // "Body//ArmL" and a trailing '/' name nothing rather than guessing.
        node = name.empty() ? nullptr : node->findChild(name);
        if (node == nullptr || slash == std::string_view::npos) {
            return node;
        }
        start = slash + 1;
    }
}

// Copies of the keys in time order, so a clip typed out of order still plays its keys as
// written rather than reading past the segment it is in.
std::vector<AnimationTrack::Key> keysInOrder(const std::vector<AnimationTrack::Key>& keys,
                                             const AnimationClip& clip, const std::string& path) {
    std::vector<AnimationTrack::Key> ordered = keys;
    const auto earlier = [](const AnimationTrack::Key& a, const AnimationTrack::Key& b) {
        return a.time < b.time;
    };
    if (!std::is_sorted(ordered.begin(), ordered.end(), earlier)) {
        spdlog::warn("animation clip '{}': the keys of '{}' are out of time order; sorted",
                     clip.name, path);
        std::stable_sort(ordered.begin(), ordered.end(), earlier);
    }
    return ordered;
}

// The value at `time` on keys held before the first and after the last.
template <class T, class Mix>
T valueAt(const float* times, const T* values, std::uint32_t count, float time, Mix mix) {
    // Callers sample a track only when it has keys: with none, this would read the next
    // joint's keys, or past the end of the clip's.
    assert(count > 0);
    if (count == 1 || time <= times[0]) {
        return values[0];
    }
    if (time >= times[count - 1]) {
        return values[count - 1];
    }
    // Strictly inside, so the key after is in [1, count - 1] and later than the one before.
    const auto i = static_cast<std::size_t>(std::upper_bound(times, times + count, time) - times);
    const float from = times[i - 1];
    const float to = times[i];
    return mix(values[i - 1], values[i], (time - from) / (to - from));
}

glm::quat slerp(const glm::quat& a, const glm::quat& b, float t) {
    return glm::slerp(a, b, t);
}
glm::vec3 lerp(const glm::vec3& a, const glm::vec3& b, float t) {
    return glm::mix(a, b, t);
}

// Where a looping clip is `time` seconds in; a clip without length is one pose.
float wrapped(float time, float length) {
    if (!(length > 0.0f) || !std::isfinite(time)) {
        return 0.0f;
    }
    time = std::fmod(time, length);
    return time < 0.0f ? time + length : time;
}

}  // namespace

ClipBinding::ClipBinding(SceneObject& root, ClipPtr clip) : clip_(std::move(clip)) {
    RestTable rests;
    bind(root, rests);
}

ClipBinding::ClipBinding(SceneObject& root, ClipPtr clip, RestTable& rests)
    : clip_(std::move(clip)) {
    bind(root, rests);
}

void ClipBinding::bind(SceneObject& root, RestTable& rests) {
    if (clip_ == nullptr) {
        return;
    }
    const AnimationClip& clip = *clip_;
    for (const AnimationTrack& track : clip.tracks) {
        if (track.rotation.empty() && track.position.empty()) {
            continue;
        }
        SceneObject* target = resolvePath(root, track.path);
        if (target == nullptr) {
            spdlog::warn("animation clip '{}': no joint '{}' below '{}'; its track is skipped",
                         clip.name, track.path, root.name());
            continue;
        }
        Transform& transform = target->transform();
        auto rest = std::find_if(rests.begin(), rests.end(),
                                 [&](const Rest& r) { return r.transform == &transform; });
        if (rest == rests.end()) {
            rests.push_back({&transform, transform.localPosition(), transform.localRotation()});
            rest = rests.end() - 1;
        }
        Joint joint;
        joint.transform = &transform;
        joint.rest = static_cast<std::uint32_t>(rest - rests.begin());
        joint.restPosition = rest->position;
        joint.restRotation = rest->rotation;

        joint.firstRotation = static_cast<std::uint32_t>(rotations_.size());
        for (const AnimationTrack::Key& key : keysInOrder(track.rotation, clip, track.path)) {
            // Turning the keys and not the rest lets every segment interpolate as stored:
            // rest * slerp(a, b) is slerp(rest * a, rest * b).
            rotationTimes_.push_back(key.time);
            rotations_.push_back(joint.restRotation * glm::quat(glm::radians(key.value)));
        }
        joint.rotationCount = static_cast<std::uint32_t>(rotations_.size()) - joint.firstRotation;

        joint.firstPosition = static_cast<std::uint32_t>(positions_.size());
        for (const AnimationTrack::Key& key : keysInOrder(track.position, clip, track.path)) {
            positionTimes_.push_back(key.time);
            positions_.push_back(joint.restPosition + key.value);
        }
        joint.positionCount = static_cast<std::uint32_t>(positions_.size()) - joint.firstPosition;
        joints_.push_back(joint);
    }
}

void ClipBinding::sample(float time, float weight) {
    if (clip_ == nullptr || !(weight > 0.0f)) {
        return;
    }
    const float length = std::max(clip_->length, 0.0f);
    time = time > 0.0f ? std::min(time, length) : 0.0f;
    const bool blend = weight < 1.0f;
    for (const Joint& joint : joints_) {
        Transform& transform = *joint.transform;
        if (joint.rotationCount > 0) {
            glm::quat rotation =
                valueAt(&rotationTimes_[joint.firstRotation], &rotations_[joint.firstRotation],
                        joint.rotationCount, time, slerp);
            if (blend) {
                rotation = glm::slerp(transform.localRotation(), rotation, weight);
            }
            transform.setLocalRotation(rotation);
        }
        if (joint.positionCount > 0) {
            glm::vec3 position =
                valueAt(&positionTimes_[joint.firstPosition], &positions_[joint.firstPosition],
                        joint.positionCount, time, lerp);
            if (blend) {
                position = glm::mix(transform.localPosition(), position, weight);
            }
            transform.setLocalPosition(position);
        }
    }
}

void ClipBinding::restore() {
    for (const Joint& joint : joints_) {
        if (joint.rotationCount > 0) {
            joint.transform->setLocalRotation(joint.restRotation);
        }
        if (joint.positionCount > 0) {
            joint.transform->setLocalPosition(joint.restPosition);
        }
    }
}

void ClipBinding::markFading(RestTable& rests, bool fading) const {
    for (const Joint& joint : joints_) {
        const auto channels =
            static_cast<std::uint8_t>((joint.rotationCount > 0 ? rotationChannel : 0) |
                                      (joint.positionCount > 0 ? positionChannel : 0));
        std::uint8_t& bits = rests[joint.rest].fading;
        bits = static_cast<std::uint8_t>(fading ? bits | channels : bits & ~channels);
    }
}

void ClipBinding::fadeToRest(RestTable& rests, float weight) {
    if (!(weight > 0.0f)) {
        return;
    }
    const bool arrive = weight >= 1.0f;
    for (Rest& rest : rests) {
        if (rest.fading == 0) {
            continue;
        }
        Transform& transform = *rest.transform;
        if ((rest.fading & rotationChannel) != 0) {
            transform.setLocalRotation(
                arrive ? rest.rotation
                       : glm::slerp(transform.localRotation(), rest.rotation, weight));
        }
        if ((rest.fading & positionChannel) != 0) {
            transform.setLocalPosition(
                arrive ? rest.position
                       : glm::mix(transform.localPosition(), rest.position, weight));
        }
        if (arrive) {
            rest.fading = 0;
        }
    }
}

// --- Animator ---

std::uint32_t Animator::parameterIndex(std::string_view name) {
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i].name == name) {
            return static_cast<std::uint32_t>(i);
        }
    }
    parameters_.push_back({std::string(name), false});
    return static_cast<std::uint32_t>(parameters_.size() - 1);
}

void Animator::setBool(std::string_view name, bool value) {
    parameters_[parameterIndex(name)].value = value;
}

bool Animator::getBool(std::string_view name) const {
    for (const Parameter& parameter : parameters_) {
        if (parameter.name == name) {
            return parameter.value;
        }
    }
    return false;
}

const AnimationClip* Animator::currentClip() const {
    return playing_ >= 0 ? bindings_[static_cast<std::size_t>(playing_)].clip() : nullptr;
}

int Animator::bindingFor(const ClipPtr& clip) {
    if (clip == nullptr) {
        return -1;
    }
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        if (bindings_[i].clip() == clip.get()) {
            return static_cast<int>(i);
        }
    }
    bindings_.push_back(ClipBinding(sceneObject(), clip, rests_));
    return static_cast<int>(bindings_.size() - 1);
}

void Animator::resolveStates() {
    // Every clip is bound before any plays, so each joint's rest is the pose it was built
    // in, and a bad path is reported as the figure comes on, not on its first odd action.
    slots_.clear();
    for (const State& state : states) {
        slots_.push_back(
            {parameterIndex(state.parameter), state.clip.get(), bindingFor(state.clip)});
    }
    resolvedStates_ = states.data();
    defaultSlot_.clip = defaultClip.get();
    defaultSlot_.binding = bindingFor(defaultClip);
}

int Animator::wanted() {
    if (resolvedStates_ != states.data() || slots_.size() != states.size()) {
        resolveStates();
    }
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        if (!parameters_[slot.parameter].value) {
            continue;
        }
        if (slot.clip != states[i].clip.get()) {
            slot.clip = states[i].clip.get();
            slot.binding = bindingFor(states[i].clip);
        }
        return slot.binding;
    }
    if (defaultSlot_.clip != defaultClip.get()) {
        defaultSlot_.clip = defaultClip.get();
        defaultSlot_.binding = bindingFor(defaultClip);
    }
    return defaultSlot_.binding;
}

void Animator::change(int binding, bool fade) {
    const int from = playing_ >= 0 ? playing_ : last_;
    if (binding < 0) {
        // Nothing to play: the joints stay as they are, half-faded ones too, until a clip
        // comes on again.
        last_ = from;
        playing_ = -1;
        return;
    }
    if (from >= 0) {
        bindings_[static_cast<std::size_t>(from)].markFading(rests_, true);
    }
    bindings_[static_cast<std::size_t>(binding)].markFading(rests_, false);
    playing_ = binding;
    last_ = -1;
    time_ = 0.0f;
    blend_ = fade && from >= 0 && blendTime > 0.0f ? 0.0f : 1.0f;
}

void Animator::onFrame(float deltaTime) {
    // A frame skipped means the figure was hidden or switched off: nobody saw the pose it
    // was left in, so a clip chosen meanwhile comes on at once instead of blending from it.
    const std::uint64_t frame = engine().time().frameCount;
    const bool seenLastFrame = frame == lastFrame_ + 1;
    lastFrame_ = frame;

    const int want = wanted();
    bool fading = blend_ < 1.0f;
    if (want != playing_) {
        change(want, seenLastFrame);
        fading = true;
    }
    if (playing_ < 0) {
        return;
    }
    ClipBinding& binding = bindings_[static_cast<std::size_t>(playing_)];
    time_ = wrapped(time_ + deltaTime * speed, binding.clip()->length);

    // Each frame covers its share of what is left of the blend, so the pose moves evenly
    // from where the change caught it and lands on the clip exactly at the end.
    float weight = 1.0f;
    if (blend_ < 1.0f) {
        const float next = std::min(1.0f, blend_ + std::max(deltaTime, 0.0f) / blendTime);
        weight = (next - blend_) / (1.0f - blend_);
        blend_ = next;
    }
    binding.sample(time_, weight);
    if (fading) {
        ClipBinding::fadeToRest(rests_, weight);
    }
}

// --- AnimationPlayer ---

int AnimationPlayer::bindingFor(const ClipPtr& clip) {
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        if (bindings_[i].clip() == clip.get()) {
            return static_cast<int>(i);
        }
    }
    bindings_.push_back(ClipBinding(sceneObject(), clip, rests_));
    return static_cast<int>(bindings_.size() - 1);
}

bool AnimationPlayer::play(std::string_view name) {
    const auto found = std::find_if(clips.begin(), clips.end(), [&](const ClipPtr& clip) {
        return clip != nullptr && clip->name == name;
    });
    if (found == clips.end()) {
        spdlog::warn("'{}' has no animation clip '{}' to play", sceneObject().name(), name);
        return false;
    }
    playing_ = *found;
    currentName_ = playing_->name;
    time_ = 0.0f;
    started_ = true;
    return true;
}

void AnimationPlayer::stop() {
    playing_.reset();
}

void AnimationPlayer::onFrame(float deltaTime) {
    if (!started_) {
        started_ = true;
        if (playAutomatically && !defaultClip.empty()) {
            play(defaultClip);
        }
    }
    if (playing_ == nullptr) {
        return;
    }
    if (posed_ < 0 || bindings_[static_cast<std::size_t>(posed_)].clip() != playing_.get()) {
        const int next = bindingFor(playing_);
        // What the last clip moved and this one does not goes back to rest, or a shark
        // would die with its tail still mid-swing.
        if (posed_ >= 0) {
            bindings_[static_cast<std::size_t>(posed_)].markFading(rests_, true);
            bindings_[static_cast<std::size_t>(next)].markFading(rests_, false);
            ClipBinding::fadeToRest(rests_, 1.0f);
        }
        posed_ = next;
    }
    const float length = playing_->length;
    time_ += deltaTime * speed;
    bool ended = false;
    if (wrapMode == WrapMode::Loop) {
        time_ = wrapped(time_, length);
    } else if (time_ >= length || !(time_ >= 0.0f)) {
        // Off either end: a negative speed runs back to the start and holds that.
        time_ = time_ >= length ? std::max(length, 0.0f) : 0.0f;
        ended = true;
    }
    bindings_[static_cast<std::size_t>(posed_)].sample(time_, 1.0f);
    if (ended) {
        playing_.reset();
    }
}

}  // namespace raft::engine
