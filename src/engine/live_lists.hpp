#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace raft::engine {

class Behaviour;

// What the engine and the presentation look a live behaviour up for. Any is every one.
enum class Role : std::uint8_t { Any, Frame, Collider, Button, Drawable, Audio };
inline constexpr std::size_t roleCount = 6;

// The live behaviours of the awake scenes, one list per role, each in hierarchy order
// (depth first, the persistent scene first). A behaviour joins when it is created on a
// live object or its object comes alive, and leaves when its object is deactivated,
// moved or destroyed; the scene objects say so as it happens, for their own subtree only.
// The lists are brought up to date when next read, so a burst of changes in one frame
// costs one pass. Whether a behaviour is enabled is not tracked: readers check it.
// A list nobody reads (what is drawn, in a game without a window) dozes off after a few
// flushes and is built again from the tree when next asked for, so keeping it costs
// nothing in the meantime.
class LiveLists {
  public:
    void join(Behaviour& behaviour);
    void leave(Behaviour& behaviour);
    // Its place in the hierarchy changed: it leaves and joins again where it is now.
    void moved(Behaviour& behaviour);
    // Some behaviours of the frame list turned out to have no frame hook.
    void framelessFound();

    // Valid until the tree next changes; callers that run hooks over it copy it first.
    const std::vector<Behaviour*>& list(Role role);
    // Visits every listed behaviour in hierarchy order: how a dozing list is built again.
    using Walk = std::function<void(const std::function<void(Behaviour&)>&)>;
    void setWalk(Walk walk) { walk_ = std::move(walk); }
    // Before behaviours are freed: nothing may point at them after this.
    void flush();

    // The live behaviours waiting for onStart that are enabled now, in hierarchy order.
    // Whatever takeStarts returns goes back with returnStarts, started or not.
    std::vector<Behaviour*> takeStarts();
    void returnStarts(std::vector<Behaviour*> batch);

  private:
    struct RoleList {
        std::vector<Behaviour*> entries;
        std::vector<Behaviour*> joining;
        std::vector<Behaviour*> leaving;  // entries marked to go since the last flush
        bool stale = false;               // some entries are to go
        bool recheck = false;             // ...and not only the leaving ones: ask each entry
        bool dozing = false;              // empty and not kept: built again when read
        int unreadFlushes = 0;            // flushes before a free since it was last read
    };
    // A list flushed this many times in a row before a free without being read dozes off.
    static constexpr int flushesBeforeDozing = 4;
    void doze(std::size_t role);
    void wake(std::size_t role);
    static bool precedes(const Behaviour* a, const Behaviour* b);
    static bool belongs(const Behaviour& behaviour, std::size_t role);
    std::uint8_t rolesOf(Behaviour& behaviour);
    void flush(std::size_t role);

    RoleList lists_[roleCount];
    std::vector<Behaviour*> merged_;  // kept for its capacity
    // A filter over the leaving ones, by address: the entries it passes are the only ones a
    // flush looks at, so a few going from a long list do not cost a visit to every entry.
    std::bitset<4096> leavingFilter_;
    Walk walk_;
    std::vector<Behaviour*> starts_;
    // The static roles of each behaviour type, from a dynamic_cast asked once per type.
    std::unordered_map<const std::type_info*, std::uint8_t> typeRoles_;
};

}  // namespace raft::engine
