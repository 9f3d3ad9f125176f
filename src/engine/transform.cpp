#include "engine/transform.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/scene_object.hpp"

namespace raft::engine {

namespace {
const Transform* parentTransform(const SceneObject& owner) {
    const SceneObject* parent = owner.parent();
    return parent == nullptr ? nullptr : &parent->transform();
}
}  // namespace

void Transform::setLocalEulerAngles(const glm::vec3& degrees) {
    setLocalRotation(glm::quat(glm::radians(degrees)));
}

glm::vec3 Transform::localEulerAngles() const {
    return glm::degrees(glm::eulerAngles(localRotation_));
}

glm::vec3 Transform::position() const {
    // The world matrix's last column is the parent's matrix applied to the local position,
    // and working it out keeps it for the next reader (the physics step, most often).
    return parentTransform(owner_) == nullptr ? localPosition_ : glm::vec3(world()[3]);
}

glm::quat Transform::rotation() const {
    const Transform* parent = parentTransform(owner_);
    return parent == nullptr ? localRotation_ : parent->rotation() * localRotation_;
}

void Transform::setPosition(const glm::vec3& world) {
    const Transform* parent = parentTransform(owner_);
    setLocalPosition(parent == nullptr ? world : parent->inverseTransformPoint(world));
}

void Transform::setRotation(const glm::quat& world) {
    const Transform* parent = parentTransform(owner_);
    setLocalRotation(parent == nullptr ? world : glm::inverse(parent->rotation()) * world);
}

void Transform::setEulerAngles(const glm::vec3& degrees) {
    setRotation(glm::quat(glm::radians(degrees)));
}

void Transform::rotate(const glm::vec3& localDegrees) {
    setLocalRotation(localRotation_ * glm::quat(glm::radians(localDegrees)));
}

void Transform::lookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp) {
    const glm::vec3 direction = worldTarget - position();
    if (glm::length(direction) > 0.0f) {
        setRotation(lookRotation(direction, worldUp));
    }
}

glm::mat4 Transform::localMatrix() const {
    // Translation, rotation, scale, in that order, built straight into place.
    const glm::mat3 r = glm::mat3_cast(localRotation_);
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(r[0] * localScale_.x, 0.0f);
    m[1] = glm::vec4(r[1] * localScale_.y, 0.0f);
    m[2] = glm::vec4(r[2] * localScale_.z, 0.0f);
    m[3] = glm::vec4(localPosition_, 1.0f);
    return m;
}

void Transform::invalidate() {
    if (worldStale_) {
        return;
    }
    worldStale_ = true;
    if (!freshBelow_) {
        return;
    }
    freshBelow_ = false;
    for (const auto& child : owner_.children()) {
        child->transform().invalidate();
    }
}

const glm::mat4& Transform::refreshWorld() const {
    const Transform* parent = parentTransform(owner_);
    if (parent == nullptr) {
        world_ = localMatrix();
    } else {
        // Both matrices keep 0 0 0 1 as their last row, so the product leaves out the terms
        // that row contributes: a quarter less work on every read of something that moved.
        const glm::mat4& p = parent->world();
        const glm::mat4 local = localMatrix();
        for (int c = 0; c < 3; ++c) {
            world_[c] = p[0] * local[c].x + p[1] * local[c].y + p[2] * local[c].z;
        }
        world_[3] = p[0] * local[3].x + p[1] * local[3].y + p[2] * local[3].z + p[3];
        parent->freshBelow_ = true;
    }
    worldStale_ = false;
    ++worldVersion_;
    return world_;
}

glm::mat4 Transform::localToWorldMatrix() const {
    return world();
}

glm::vec3 Transform::transformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::inverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

glm::vec3 moveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance) {
    const float distance = glm::distance(current, target);
    if (distance <= maxDistance || distance == 0.0f) {
        return target;
    }
    return glm::mix(current, target, maxDistance / distance);
}

glm::quat rotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    // Angle between the two rotations, taking the short way round.
    const float cosHalf = glm::min(glm::abs(glm::dot(from, to)), 1.0f);
    const float angle = glm::degrees(2.0f * glm::acos(cosHalf));
    if (angle <= maxDegrees || angle == 0.0f) {
        return to;
    }
    return glm::slerp(from, to, maxDegrees / angle);
}

glm::quat lookRotation(const glm::vec3& forward, const glm::vec3& up) {
    // glm's quatLookAtLH gives a rotation whose +z looks along `forward` in a left-handed world.
    return glm::quatLookAtLH(glm::normalize(forward), up);
}

}  // namespace raft::engine
