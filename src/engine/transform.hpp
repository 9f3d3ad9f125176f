#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace raft::engine {

class SceneObject;

// Position, rotation and scale of a scene object relative to its parent, with the world
// pose derived through the parents. The world is left-handed: x right, y up, z forward.
class Transform {
  public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}

    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    void setLocalPosition(const glm::vec3& p) {
        localPosition_ = p;
        poseChanged();
    }
    void setLocalRotation(const glm::quat& r) {
        localRotation_ = glm::normalize(r);
        poseChanged();
    }
    void setLocalScale(const glm::vec3& s) {
        localScale_ = s;
        poseChanged();
    }
    // Degrees about x, then y, then z.
    void setLocalEulerAngles(const glm::vec3& degrees);
    glm::vec3 localEulerAngles() const;

    glm::vec3 position() const;
    glm::quat rotation() const;
    void setPosition(const glm::vec3& world);
    void setRotation(const glm::quat& world);
    void setEulerAngles(const glm::vec3& degrees);

    glm::vec3 forward() const { return rotation() * glm::vec3(0.0f, 0.0f, 1.0f); }
    glm::vec3 up() const { return rotation() * glm::vec3(0.0f, 1.0f, 0.0f); }
    glm::vec3 right() const { return rotation() * glm::vec3(1.0f, 0.0f, 0.0f); }

    void translate(const glm::vec3& worldDelta) { setPosition(position() + worldDelta); }
    void rotate(const glm::vec3& localDegrees);
    void lookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = {0.0f, 1.0f, 0.0f});

    glm::mat4 localMatrix() const;
    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& world) const;

    // Goes up each time the world matrix is worked out anew, so what is derived from it
    // (a collider's shape in the world) can be kept until it changes.
    std::uint64_t worldVersion() const {
        world();
        return worldVersion_;
    }

  private:
    friend class SceneObject;  // tells it when it moves to another parent
    void poseChanged() { invalidate(); }
    // This world matrix and every one below it are to be worked out again when next read.
    void invalidate();
    const glm::mat4& world() const { return worldStale_ ? refreshWorld() : world_; }
    const glm::mat4& refreshWorld() const;

    // The world matrix as last worked out, kept until this pose or a parent's changes: a
    // physics step asks for every collider's, and most of what moves in a frame moves
    // under parents that stand still. A change marks the subtree below it stale (stopping
    // at what is stale already, as everything below a stale matrix is), so a read never
    // has to look up the parents to know its matrix holds.
    mutable glm::mat4 world_{1.0f};
    mutable std::uint64_t worldVersion_ = 0;
    mutable bool worldStale_ = true;
    // Some child has worked its matrix out since this one was last marked: without one, the
    // children are stale already and marking need not visit them (headless, nothing reads
    // the looks under a drifting material).
    mutable bool freshBelow_ = false;
    SceneObject& owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
};

// Straight-line step from current toward target by at most maxDistance, never past it.
glm::vec3 moveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance);
// Turns from toward to by at most maxDegrees, never past it.
glm::quat rotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);
// A rotation whose forward is `forward` and whose up is as close to `up` as it can be.
glm::quat lookRotation(const glm::vec3& forward, const glm::vec3& up = {0.0f, 1.0f, 0.0f});

}  // namespace raft::engine
