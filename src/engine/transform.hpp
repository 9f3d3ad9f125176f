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

  private:
    void poseChanged() { localChanged_ = true; }
    const glm::mat4& world() const;

    // The world matrix as last worked out, kept while neither this pose nor any parent's
    // changes: a physics step asks for every collider's, and most of what moves in a frame
    // moves under parents that stand still. Each working out takes a new stamp, so a child
    // can tell its parent's matrix is not the one it was built on (reparenting included).
    static inline std::uint64_t nextStamp_ = 1;
    mutable glm::mat4 world_{1.0f};
    mutable std::uint64_t worldStamp_ = 0;  // 0: not worked out yet
    mutable std::uint64_t parentStamp_ = 0;
    mutable bool localChanged_ = true;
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
