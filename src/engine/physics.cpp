/*
 * Answers ray queries and reports trigger contacts between the enabled colliders. The raycasts
 * measure each candidate with intersect, which follows a box's rotation, and sort the hits by
 * distance. step copies the placements into flat arrays, tests pairs with overlaps, which takes a
 * box as the axis-aligned range from min to max, and then calls the hooks. contacts_ carries the
 * touching pairs from one step to the next and decides between enter and stay.
 */
#include "engine/physics.hpp"

#include <algorithm>
#include <limits>

#include "engine/collider.hpp"
#include "engine/engine.hpp"
#include "engine/scene_object.hpp"

namespace raft::engine {

std::optional<float> intersect(const Ray& ray, const Collider& collider) {
    if (collider.shape == Collider::Shape::Sphere) {
        const Collider::Placement& placed = collider.placement();
        const glm::vec3 toCenter = placed.center - ray.origin;
        const float r = placed.radius;
        // The ray's direction must have unit length for this to be a distance. A sphere of radius
        // 1 centred 5 straight ahead gives along 5, distanceSq 0, half 1 and a hit at 4.
        const float along = glm::dot(toCenter, ray.direction);
        const float distanceSq = glm::dot(toCenter, toCenter) - along * along;
        if (distanceSq > r * r) {
            return std::nullopt;
        }
        const float half = std::sqrt(r * r - distanceSq);
        // From inside the sphere the near crossing lies behind the origin, so the far one is
        // taken; if that is negative too, the whole sphere is behind.
        const float t = along - half >= 0.0f ? along - half : along + half;
        if (t < 0.0f) {
            return std::nullopt;
        }
        return t;
    }
    // Slab test in the box's own space, so a rotated box is hit exactly.
    const glm::mat4 toLocal = collider.transform().worldToLocalMatrix();
    // The w of 1 lets the matrix move the origin, while the 0 below keeps its translation out of
    // the direction.
    const glm::vec3 origin(toLocal * glm::vec4(ray.origin, 1.0f));
    const glm::vec3 direction(toLocal * glm::vec4(ray.direction, 0.0f));
    const glm::vec3 lo = collider.center - collider.size * 0.5f;
    const glm::vec3 hi = collider.center + collider.size * 0.5f;
    // Starting at 0 rejects a box behind the ray, whose leave comes out negative, and gives a ray
    // that starts inside the box a hit at 0.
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
        // The ray is in the box only while it is within all three slabs, so the latest entry and
        // the earliest exit count. For a slab from -1 to 1, an origin at -5 and a direction of 1,
        // t0 is 4 and t1 is 6.
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) {
            return std::nullopt;
        }
    }
    // The local parameter is the world one: the direction went through the same matrix.
    return enter;
}

Physics::Placed Physics::place(const Collider& c) {
    const Collider::Placement& placed = c.placement();
    Placed p;
    p.sphere = c.shape == Collider::Shape::Sphere;
    if (p.sphere) {
        p.center = placed.center;
        p.radius = placed.radius;
    } else {
        p.min = placed.min;
        p.max = placed.max;
    }
    return p;
}

bool Physics::overlaps(const Placed& a, const Placed& b) {
    if (a.sphere && b.sphere) {
        const float reach = a.radius + b.radius;
        const glm::vec3 d = a.center - b.center;
        return glm::dot(d, d) <= reach * reach;
    }
    if (a.sphere || b.sphere) {
        const Placed& sphere = a.sphere ? a : b;
        const Placed& box = a.sphere ? b : a;
        const glm::vec3 c = sphere.center;
        // A centre inside the box is its own nearest point, at distance 0. For a box from 0 to 2
        // on x and a centre level with it at x = 3, the nearest x is 2, and a radius of 1 just
        // touches, which counts.
        const glm::vec3 nearest = glm::clamp(c, box.min, box.max);
        const float r = sphere.radius;
        return glm::dot(c - nearest, c - nearest) <= r * r;
    }
    return glm::all(glm::lessThanEqual(a.min, b.max)) && glm::all(glm::lessThanEqual(b.min, a.max));
}

bool overlaps(const Collider& a, const Collider& b) {
    return Physics::overlaps(Physics::place(a), Physics::place(b));
}

template <class Visit>
void Physics::forEachActiveCollider(Visit&& visit) const {
    // The list is read in place and holds only until the tree changes, so visit must not create,
    // move or destroy objects.
    for (Behaviour* b : engine_.liveBehaviours(Role::Collider)) {
        if (b->enabled) {
            visit(*static_cast<Collider*>(b));
        }
    }
}

std::vector<RaycastHit> Physics::raycastAll(const Ray& ray, float maxDistance,
                                            int layerMask) const {
    std::vector<RaycastHit> hits;
    forEachActiveCollider([&](Collider& collider) {
        Collider* c = &collider;
        const int layer = c->sceneObject().layer();
        // A layer outside 0 to 31 has no bit in the mask and is skipped. A mask of 5 takes layers
        // 0 and 2.
        if (layer < 0 || layer > 31 || (layerMask & (1 << layer)) == 0) {
            return;
        }
        if (auto t = intersect(ray, *c); t && *t <= maxDistance) {
            hits.push_back({&c->sceneObject(), c, ray.origin + ray.direction * *t, *t, layer});
        }
    });
    // A stable sort leaves hits at the same distance in the list's hierarchy order.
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

std::vector<RaycastHit> Physics::raycastTagged(const Ray& ray, float maxDistance,
                                               std::string_view tag) const {
    std::vector<RaycastHit> hits;
    for (SceneObject* object : engine_.findAllWithTag(tag)) {
        // As the live lists have them: active all the way up, not going, in an awake scene.
        if (object->isDestroyed() || !object->activeInHierarchy() || !object->scene().isAwake()) {
            continue;
        }
        const int layer = object->layer();
        for (const auto& behaviour : object->behaviours()) {
            auto* collider = dynamic_cast<Collider*>(behaviour.get());
            if (collider == nullptr || !collider->enabled) {
                continue;
            }
            if (auto t = intersect(ray, *collider); t && *t <= maxDistance) {
                hits.push_back({object, collider, ray.origin + ray.direction * *t, *t, layer});
            }
        }
    }
    // Nearest first, and in hierarchy order where two are as near, as raycastAll sorts; an
    // object's own colliders are in order already.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& x, const RaycastHit& y) {
        if (x.distance != y.distance) {
            return x.distance < y.distance;
        }
        return x.object != y.object && SceneObject::precedes(*x.object, *y.object);
    });
    return hits;
}

void Physics::forget(const Behaviour& collider) {
    // Contacts are plain pointers that dropInactiveContacts follows, so a collider has to be
    // forgotten before it is freed.
    std::erase_if(contacts_, [&](const Contact& c) {
        return static_cast<const Behaviour*>(c.a) == &collider ||
               static_cast<const Behaviour*>(c.b) == &collider;
    });
}

void Physics::dropInactiveContacts() {
    std::erase_if(contacts_, [](const Contact& c) {
        // A pair dropped here counts as new if it is found touching in the next step, and gets
        // onTriggerEnter again.
        return !c.a->isActiveAndEnabled() || !c.b->isActiveAndEnabled();
    });
}

void Physics::step() {
    colliders_.clear();
    placed_.clear();
    triggers_.clear();
    forEachActiveCollider([&](Collider& c) {
        if (c.isTrigger) {
            // The size before the push is the index this collider gets, so triggers_ comes out
            // ascending, as the pairing below needs.
            triggers_.push_back(colliders_.size());
        }
        colliders_.push_back(&c);
        placed_.push_back(place(c));
    });
    // Two plain colliders never meet, so each one is paired with the triggers after it
    // only; the pairs come out in the same order as over every later collider.
    std::vector<Contact> now;
    auto pair = [&](std::size_t i, std::size_t j) {
        Collider* a = colliders_[i];
        Collider* b = colliders_[j];
        if (&a->sceneObject() != &b->sceneObject() && overlaps(placed_[i], placed_[j])) {
            now.push_back({a, b});
        }
    };
    std::size_t nextTrigger = 0;
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        // Passes the triggers at or before i, which have already met this collider in their own
        // turn. With triggers at 1 and 3 among four colliders, the pairs are 0-1, 0-3, 1-2, 1-3
        // and 2-3.
        while (nextTrigger < triggers_.size() && triggers_[nextTrigger] <= i) {
            ++nextTrigger;
        }
        if (colliders_[i]->isTrigger) {
            for (std::size_t j = i + 1; j < colliders_.size(); ++j) {
                pair(i, j);
            }
        } else {
            for (std::size_t t = nextTrigger; t < triggers_.size(); ++t) {
                pair(i, triggers_[t]);
            }
        }
    }
    auto notify = [](Collider& self, Collider& other, bool entering) {
        // By index: a hook may add a behaviour to its own object.
        const auto& behaviours = self.sceneObject().behaviours();
        for (std::size_t i = 0; i < behaviours.size(); ++i) {
            Behaviour* behaviour = behaviours[i].get();
            // Asked just before each call, since an earlier hook may have switched this behaviour
            // off.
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
        // contacts_ still holds the previous step's pairs here, and is replaced only after the
        // hooks have run.
        const bool entering =
            std::find(contacts_.begin(), contacts_.end(), contact) == contacts_.end();
        auto* a = const_cast<Collider*>(contact.a);
        auto* b = const_cast<Collider*>(contact.b);
        // A hook run for an earlier pair may have destroyed either object.
        if (a->sceneObject().isDestroyed() || b->sceneObject().isDestroyed()) {
            continue;
        }
        notify(*a, *b, entering);
        notify(*b, *a, entering);
    }
    contacts_ = std::move(now);
}

}  // namespace raft::engine
