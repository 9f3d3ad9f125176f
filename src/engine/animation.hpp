#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/behaviour.hpp"

namespace raft::engine {

class SceneObject;
class Transform;

// One joint's motion in a clip. `path` names the joint below the animated object by child
// names ("" is the object itself, "Body/ArmL" walks down). Keys are relative to the pose
// the joint had when it was first bound (its rest pose, one for all the clips of an animator
// or player): a rotation key turns it by those Euler degrees (x, then y, then z) on top of
// its rest rotation, a position key moves it by that offset from its rest position. Keys
// are in time order; between two keys the pose is interpolated, before the first and after
// the last it holds. A channel without keys is left as it is.
struct AnimationTrack {
    struct Key {
        float time = 0.0f;
        glm::vec3 value{0.0f};
    };
    std::string path;
    std::vector<Key> rotation;
    std::vector<Key> position;
};

// A named motion of a figure, `length` seconds long. A looping clip wraps time at its
// length, so its last keys should match its first.
struct AnimationClip {
    std::string name;
    float length = 1.0f;
    std::vector<AnimationTrack> tracks;
};

using ClipPtr = std::shared_ptr<const AnimationClip>;

// A clip tied to the joints of one object: the tracks resolved to transforms once, with the
// rest pose of each joint, so sampling a frame is a walk over a few keys.
class ClipBinding {
  public:
    ClipBinding() = default;
    ClipBinding(SceneObject& root, ClipPtr clip);

    const AnimationClip* clip() const { return clip_.get(); }
    // Poses the joints at `time` seconds into the clip (clamped to the clip's length).
    // `weight` below 1 blends from the joints' present pose toward the clip's.
    void sample(float time, float weight = 1.0f);
    // Puts every joint this clip moves back to its rest pose.
    void restore();

  private:
    friend class Animator;
    friend class AnimationPlayer;
    // What an animator or player keeps of every joint it has bound: the pose the joint had
    // before any of its clips moved it, which all its clips measure their keys from, and
    // which channels are on their way back there during a cross-fade.
    struct Rest {
        Transform* transform = nullptr;
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        std::uint8_t fading = 0;  // channel bits
    };
    using RestTable = std::vector<Rest>;
    enum Channel : std::uint8_t { rotationChannel = 1, positionChannel = 2 };

    ClipBinding(SceneObject& root, ClipPtr clip, RestTable& rests);
    void bind(SceneObject& root, RestTable& rests);
    // Marks the channels this clip moves as fading back to rest, or as no longer fading.
    void markFading(RestTable& rests, bool fading) const;
    // Moves every fading channel toward rest by `weight`; at 1 it is there and stops fading.
    static void fadeToRest(RestTable& rests, float weight);

    // Keys are stored as poses (rest already applied), flat for all joints: a joint's
    // rotation keys are rotationTimes_[firstRotation, firstRotation + rotationCount).
    struct Joint {
        Transform* transform = nullptr;
        std::uint32_t rest = 0;  // index in the owner's rest table
        std::uint32_t firstRotation = 0;
        std::uint32_t rotationCount = 0;
        std::uint32_t firstPosition = 0;
        std::uint32_t positionCount = 0;
        glm::vec3 restPosition{0.0f};
        glm::quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    ClipPtr clip_;
    std::vector<Joint> joints_;
    std::vector<float> rotationTimes_;
    std::vector<glm::quat> rotations_;
    std::vector<float> positionTimes_;
    std::vector<glm::vec3> positions_;
};

// The animator of a figure: boolean parameters select which clip it plays. Each state
// names a parameter; the first state whose parameter is true plays, and while none is,
// `defaultClip` does (nothing, when it is not set). Clips loop. A change of clip blends
// over `blendTime` seconds. Time is the frame's delta time, so the global time scale
// applies, and an inactive object's animator costs nothing.
class Animator : public Behaviour {
  public:
    struct State {
        std::string parameter;
        ClipPtr clip;
    };
    std::vector<State> states;
    ClipPtr defaultClip;
    float blendTime = 0.15f;
    float speed = 1.0f;

    // Parameters are created on first write; an unknown one reads false.
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;

    // The clip playing now (nullptr when none) and how far into it, in seconds.
    const AnimationClip* currentClip() const;
    float clipTime() const { return time_; }

    void onFrame(float deltaTime) override;

  private:
    struct Parameter {
        std::string name;
        bool value = false;
    };
    // A state as last resolved: its parameter's index and its clip's binding, so a frame
    // compares indices and pointers, never names.
    struct Slot {
        std::uint32_t parameter = 0;
        const AnimationClip* clip = nullptr;
        int binding = -1;
    };
    std::uint32_t parameterIndex(std::string_view name);
    void resolveStates();
    int bindingFor(const ClipPtr& clip);
    int wanted();
    // `fade`: blend from the present pose; otherwise the new clip takes over at once.
    void change(int binding, bool fade);

    std::vector<Parameter> parameters_;
    std::vector<Slot> slots_;
    Slot defaultSlot_;
    const State* resolvedStates_ = nullptr;  // what slots_ were built from
    ClipBinding::RestTable rests_;
    std::vector<ClipBinding> bindings_;  // one per clip, kept for reuse
    int playing_ = -1;                   // index in bindings_
    int last_ = -1;                      // the one played before, while none plays
    std::uint64_t lastFrame_ = 0;        // the engine frame this last ran in
    float time_ = 0.0f;
    float blend_ = 1.0f;  // 1: fully on the playing clip
};

// The older animation player, as the shark has it: clips by name, played on request. The
// wrap mode is read every frame: Loop wraps at the clip's length, Once plays to the end and
// holds the last pose. With playAutomatically it starts `defaultClip` on its first frame
// unless something was played before.
class AnimationPlayer : public Behaviour {
  public:
    enum class WrapMode { Loop, Once };

    std::vector<ClipPtr> clips;
    std::string defaultClip;
    bool playAutomatically = true;
    WrapMode wrapMode = WrapMode::Loop;
    float speed = 1.0f;

    // Starts the named clip from its beginning; false (and nothing changes) when there is
    // no clip of that name.
    bool play(std::string_view name);
    // Stops where it is; the joints keep their pose.
    void stop();
    bool isPlaying() const { return playing_ != nullptr; }
    // The clip last played, stopped or not ("" before any).
    const std::string& currentName() const { return currentName_; }
    float clipTime() const { return time_; }

    void onFrame(float deltaTime) override;

  private:
    int bindingFor(const ClipPtr& clip);

    ClipBinding::RestTable rests_;
    std::vector<ClipBinding> bindings_;
    // Bound at the frame, not in play(): play() may come while the figure is still being
    // built, before the joints its clip names exist.
    ClipPtr playing_;
    int posed_ = -1;  // the binding that last posed the joints
    std::string currentName_;
    float time_ = 0.0f;
    bool started_ = false;  // the automatic start is settled
};

}  // namespace raft::engine
