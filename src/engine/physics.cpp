#include "engine/physics.hpp"

#include <algorithm>
#include <limits>
#include <typeinfo>

#include "engine/collider.hpp"
#include "engine/engine.hpp"

namespace raft::engine {

std::optional<float> intersect(const Ray& ray, const Collider& collider) {
    if (collider.shape == Collider::Shape::Sphere) {
        const glm::vec3 toCenter = collider.worldCenter() - ray.origin;
        const float r = collider.worldRadius();
        const float along = glm::dot(toCenter, ray.direction);
        const float distanceSq = glm::dot(toCenter, toCenter) - along * along;
        if (distanceSq > r * r) {
            return std::nullopt;
        }
        const float half = std::sqrt(r * r - distanceSq);
        const float t = along - half >= 0.0f ? along - half : along + half;
        if (t < 0.0f) {
            return std::nullopt;
        }
        return t;
    }
    // Slab test in the box's own space, so a rotated box is hit exactly.
    const glm::mat4 toLocal = collider.transform().worldToLocalMatrix();
    const glm::vec3 origin(toLocal * glm::vec4(ray.origin, 1.0f));
    const glm::vec3 direction(toLocal * glm::vec4(ray.direction, 0.0f));
    const glm::vec3 lo = collider.center - collider.size * 0.5f;
    const glm::vec3 hi = collider.center + collider.size * 0.5f;
    float enter = 0.0f;
    float leave = std::numeric_limits<float>::max();
    for (int axis = 0; axis < 3; ++axis) {
        if (std::abs(direction[axis]) < 1e-12f) {
            if (origin[axis] < lo[axis] || origin[axis] > hi[axis]) {
                return std::nullopt;
            }
            continue;
        }
        float t0 = (lo[axis] - origin[axis]) / direction[axis];
        float t1 = (hi[axis] - origin[axis]) / direction[axis];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) {
            return std::nullopt;
        }
    }
    // The local parameter is the world one: the direction went through the same matrix.
    return enter;
}

bool overlaps(const Collider& a, const Collider& b) {
    if (a.shape == Collider::Shape::Sphere && b.shape == Collider::Shape::Sphere) {
        const float reach = a.worldRadius() + b.worldRadius();
        const glm::vec3 d = a.worldCenter() - b.worldCenter();
        return glm::dot(d, d) <= reach * reach;
    }
    if (a.shape == Collider::Shape::Sphere || b.shape == Collider::Shape::Sphere) {
        const Collider& sphere = a.shape == Collider::Shape::Sphere ? a : b;
        const Collider& box = a.shape == Collider::Shape::Sphere ? b : a;
        const auto bounds = box.worldBounds();
        const glm::vec3 c = sphere.worldCenter();
        const glm::vec3 nearest = glm::clamp(c, bounds.min, bounds.max);
        const float r = sphere.worldRadius();
        return glm::dot(c - nearest, c - nearest) <= r * r;
    }
    const auto ba = a.worldBounds();
    const auto bb = b.worldBounds();
    return glm::all(glm::lessThanEqual(ba.min, bb.max)) &&
           glm::all(glm::lessThanEqual(bb.min, ba.max));
}

std::vector<Collider*> Physics::activeColliders() const {
    // Rays and steps run this several times a frame over every live behaviour, and a
    // dynamic_cast that fails, as it does for almost all of them, cost a third of a
    // gathering frame. Whether it succeeds depends on the dynamic type alone, so it is
    // asked once per type.
    std::vector<Collider*> colliders;
    for (Behaviour* b : engine_.activeBehaviours()) {
        const std::type_info* type = &typeid(*b);
        auto known = colliderTypes_.find(type);
        if (known == colliderTypes_.end()) {
            known = colliderTypes_.emplace(type, dynamic_cast<Collider*>(b) != nullptr).first;
        }
        if (known->second) {
            colliders.push_back(static_cast<Collider*>(b));
        }
    }
    return colliders;
}

std::vector<RaycastHit> Physics::raycastAll(const Ray& ray, float maxDistance,
                                            int layerMask) const {
    std::vector<RaycastHit> hits;
    for (Collider* c : activeColliders()) {
        const int layer = c->sceneObject().layer();
        if (layer < 0 || layer > 31 || (layerMask & (1 << layer)) == 0) {
            continue;
        }
        if (auto t = intersect(ray, *c); t && *t <= maxDistance) {
            hits.push_back({&c->sceneObject(), c, ray.origin + ray.direction * *t, *t, layer});
        }
    }
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& x, const RaycastHit& y) {
        return x.distance < y.distance;
    });
    return hits;
}

std::optional<RaycastHit> Physics::raycast(const Ray& ray, float maxDistance, int layerMask) const {
    auto hits = raycastAll(ray, maxDistance, layerMask);
    if (hits.empty()) {
        return std::nullopt;
    }
    return hits.front();
}

void Physics::forget(const Behaviour& collider) {
    std::erase_if(contacts_, [&](const Contact& c) {
        return static_cast<const Behaviour*>(c.a) == &collider ||
               static_cast<const Behaviour*>(c.b) == &collider;
    });
}

void Physics::dropInactiveContacts() {
    std::erase_if(contacts_, [](const Contact& c) {
        return !c.a->isActiveAndEnabled() || !c.b->isActiveAndEnabled();
    });
}

void Physics::step() {
    const std::vector<Collider*> colliders = activeColliders();
    std::vector<Contact> now;
    for (std::size_t i = 0; i < colliders.size(); ++i) {
        for (std::size_t j = i + 1; j < colliders.size(); ++j) {
            Collider* a = colliders[i];
            Collider* b = colliders[j];
            if ((!a->isTrigger && !b->isTrigger) || &a->sceneObject() == &b->sceneObject() ||
                !overlaps(*a, *b)) {
                continue;
            }
            now.push_back({a, b});
        }
    }
    auto notify = [](Collider& self, Collider& other, bool entering) {
        // By index: a hook may add a behaviour to its own object.
        const auto& behaviours = self.sceneObject().behaviours();
        for (std::size_t i = 0; i < behaviours.size(); ++i) {
            Behaviour* behaviour = behaviours[i].get();
            if (!behaviour->isActiveAndEnabled()) {
                continue;
            }
            if (entering) {
                behaviour->onTriggerEnter(other);
            } else {
                behaviour->onTriggerStay(other);
            }
        }
    };
    for (const Contact& contact : now) {
        const bool entering =
            std::find(contacts_.begin(), contacts_.end(), contact) == contacts_.end();
        auto* a = const_cast<Collider*>(contact.a);
        auto* b = const_cast<Collider*>(contact.b);
        if (a->sceneObject().isDestroyed() || b->sceneObject().isDestroyed()) {
            continue;
        }
        notify(*a, *b, entering);
        notify(*b, *a, entering);
    }
    contacts_ = std::move(now);
}

}  // namespace raft::engine
