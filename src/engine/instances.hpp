#pragma once

#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace raft::engine {

class Behaviour;

// A class of which a scene holds one (see SingleInstance); its address is its identity.
struct InstanceKind {
    std::string_view name;  // readable, for the log
};

// A type's name as written in the source ("raft::game::TravelController"), for log lines
// that a person reads.
template <class T>
constexpr std::string_view readableTypeName() {
#if defined(__clang__) || defined(__GNUC__)
    constexpr std::string_view signature = __PRETTY_FUNCTION__;
    constexpr std::string_view lead = "T = ";
    constexpr auto start = signature.find(lead) + lead.size();
    constexpr auto end = signature.find_first_of(";]", start);
    return signature.substr(start, end - start);
#else
    return "a single instance";
#endif
}

// The awake single instances of one engine, by class. An object's single instances enter
// when its scene wakes (a scene built by a background load and still asleep answers for
// nothing) and leave when the object is destroyed. Should two be awake at once, the newer
// answers, and the older one again once the newer is gone.
class Instances {
  public:
    void enter(const InstanceKind& kind, Behaviour& behaviour);
    void leave(const InstanceKind& kind, Behaviour& behaviour);
    // Quiet: for callers to whom the absence is normal (a scene without that controller).
    Behaviour* find(const InstanceKind& kind) const;
    // The same, for callers that need the instance: its absence is said once per engine
    // and class, not once a frame.
    Behaviour* need(const InstanceKind& kind) const;

  private:
    std::unordered_map<const InstanceKind*, std::vector<Behaviour*>> live_;
    mutable std::unordered_set<const InstanceKind*> absenceSaid_;
};

}  // namespace raft::engine
