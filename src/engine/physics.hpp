#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace raft::engine {

class Behaviour;
class Collider;
class Engine;
class SceneObject;

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

struct RaycastHit {
    SceneObject* object = nullptr;
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    float distance = 0.0f;
    int layer = 0;
};

// Ray queries and the trigger step over the active colliders of every loaded scene.
class Physics {
  public:
    static constexpr int allLayers = -1;

    explicit Physics(Engine& engine) : engine_(engine) {}

    // Every collider the ray crosses within maxDistance, nearest first; layerMask is a
    // bit mask of layers (bit n for layer n).
    std::vector<RaycastHit> raycastAll(const Ray& ray, float maxDistance,
                                       int layerMask = allLayers) const;
    std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance,
                                      int layerMask = allLayers) const;
    // The hits raycastAll would give on the objects with this tag, in the same order,
    // without testing any other collider: what a touch looks for is one object among
    // thousands of colliders.
    std::vector<RaycastHit> raycastTagged(const Ray& ray, float maxDistance,
                                          std::string_view tag) const;

    // Sends trigger enter on the first frame two colliders overlap and stay on the later
    // ones, to the behaviours of both objects. At least one of the two must be a trigger.
    void step();
    // Drops what the trigger step remembers of a collider that is going away.
    void forget(const Behaviour& collider);
    // Forgets the contacts of colliders that are not active now, so they enter again when
    // they come back.
    void dropInactiveContacts();

  private:
    // Either way round: the pair's order follows the hierarchy, which reparenting changes,
    // and a contact that carries on must not enter again.
    struct Contact {
        const Collider* a;
        const Collider* b;
        friend bool operator==(const Contact& x, const Contact& y) {
            return (x.a == y.a && x.b == y.b) || (x.a == y.b && x.b == y.a);
        }
    };
    // A collider's shape in the world as the step compares it, copied once a step from what
    // the collider keeps.
    struct Placed {
        bool sphere = false;
        glm::vec3 min{0.0f};  // box bounds
        glm::vec3 max{0.0f};
        glm::vec3 center{0.0f};  // sphere
        float radius = 0.0f;
    };
    static Placed place(const Collider& collider);
    static bool overlaps(const Placed& a, const Placed& b);
    friend bool overlaps(const Collider& a, const Collider& b);

    // Enabled colliders of the live objects, in hierarchy order.
    template <class Visit>
    void forEachActiveCollider(Visit&& visit) const;

    Engine& engine_;
    std::vector<Contact> contacts_;
    // The step's colliders, where they are, and which are triggers; kept for their capacity.
    std::vector<Collider*> colliders_;
    std::vector<Placed> placed_;
    std::vector<std::size_t> triggers_;
};

// Where a ray meets a collider, as a distance along the ray; nullopt when it misses.
std::optional<float> intersect(const Ray& ray, const Collider& collider);
bool overlaps(const Collider& a, const Collider& b);

}  // namespace raft::engine
