/*
 * Keeps one list of live behaviours per role, in hierarchy order, without walking the tree on each
 * read. Joining and leaving just mark the behaviour and queue it; the queues are worked into a
 * role's list when that list is read or at the general flush. Bit masks on each behaviour, one bit
 * per role, record whether it is listed, queued or on its way out. A list that goes unread for
 * long enough is emptied and later rebuilt by a walk. Behaviours waiting to start pass through a
 * separate queue, taken and handed back in batches.
 */
#include "engine/live_lists.hpp"

#include <algorithm>
#include <cassert>

#include "engine/audio_source.hpp"
#include "engine/button.hpp"
#include "engine/canvas.hpp"
#include "engine/collider.hpp"
#include "engine/label.hpp"
#include "engine/scene_object.hpp"
#include "engine/shape.hpp"
#include "engine/sprite.hpp"

namespace raft::engine {

namespace {

// Role 3 gives 1 << 3 = 8. The masks are eight bits wide, so a role index must stay below 8.
constexpr std::uint8_t bit(std::size_t role) {
    return static_cast<std::uint8_t>(1u << role);
}

constexpr std::size_t frameRole = static_cast<std::size_t>(Role::Frame);

// The final shift keeps the top 12 bits of a 64-bit product, so slots run from 0 to 4095. Two
// behaviours may share a slot, so a match is a hint that still needs checking.
std::size_t filterSlot(const Behaviour* b) {
    const auto address = reinterpret_cast<std::uintptr_t>(b);
    return static_cast<std::size_t>((address >> 4) * 0x9E3779B97F4A7C15ull >> 52);
}

}  // namespace

// Behaviours on the same object compare by their own order, others by their objects' places in the
// tree. One compared with itself gives false, as std::sort requires.
bool LiveLists::precedes(const Behaviour* a, const Behaviour* b) {
    if (a->object_ == b->object_) {
        return a->order_ < b->order_;
    }
    return SceneObject::precedes(*a->object_, *b->object_);
}

// The frame role has an extra test because roles are cached per type, while frameless_ is a flag
// on the behaviour.
bool LiveLists::belongs(const Behaviour& b, std::size_t role) {
    return b.listed_ && (b.roles_ & bit(role)) != 0 && (role != frameRole || !b.frameless_);
}

// The casts run once per dynamic type, then the mask is copied into each behaviour. Call it on a
// fully constructed behaviour: inside a base constructor typeid would name the base, and that
// answer would stick.
std::uint8_t LiveLists::rolesOf(Behaviour& b) {
    if (b.rolesKnown_) {
        return b.roles_;
    }
    const std::type_info* type = &typeid(b);
    auto known = typeRoles_.find(type);
    if (known == typeRoles_.end()) {
        std::uint8_t roles = bit(static_cast<std::size_t>(Role::Any)) | bit(frameRole);
        auto add = [&](bool has, Role role) {
            if (has) {
                roles |= bit(static_cast<std::size_t>(role));
            }
        };
        add(dynamic_cast<Collider*>(&b) != nullptr, Role::Collider);
        add(dynamic_cast<Button*>(&b) != nullptr, Role::Button);
        add(dynamic_cast<Canvas*>(&b) != nullptr || dynamic_cast<Shape*>(&b) != nullptr ||
                dynamic_cast<Label*>(&b) != nullptr || dynamic_cast<Sprite*>(&b) != nullptr,
            Role::Drawable);
        add(dynamic_cast<AudioSource*>(&b) != nullptr, Role::Audio);
        known = typeRoles_.emplace(type, roles).first;
    }
    b.roles_ = known->second;
    b.rolesKnown_ = true;
    return b.roles_;
}

void LiveLists::join(Behaviour& b) {
    b.listed_ = true;
    const std::uint8_t roles = rolesOf(b);
    for (std::size_t role = 0; role < roleCount; ++role) {
        // A dozing list takes no newcomers, since waking it walks the tree and finds them there.
        // The queued_ bit keeps a behaviour that joins, leaves and joins again from being queued
        // twice.
        if ((roles & bit(role)) != 0 && (b.queued_ & bit(role)) == 0 &&
            (role != frameRole || !b.frameless_) && !lists_[role].dozing) {
            lists_[role].joining.push_back(&b);
            b.queued_ |= bit(role);
        }
    }
    if (!b.started_ && !b.startQueued_) {
        starts_.push_back(&b);
        b.startQueued_ = true;
    }
}

void LiveLists::leave(Behaviour& b) {
    b.listed_ = false;
    for (std::size_t role = 0; role < roleCount; ++role) {
        // One still waiting in joining needs no entry here: with listed_ false, the flush discards
        // it.
        if ((b.inList_ & bit(role)) != 0 && (b.dropping_ & bit(role)) == 0) {
            b.dropping_ |= bit(role);
            lists_[role].leaving.push_back(&b);
            lists_[role].stale = true;
        }
    }
}

// The old entry is marked for dropping and a new one queued, so the next flush takes it out and
// places it afresh.
void LiveLists::moved(Behaviour& b) {
    leave(b);
    join(b);
}

void LiveLists::framelessFound() {
    lists_[frameRole].stale = true;
    // The behaviour concerned is not in the leaving queue, so the flush has to test each entry.
    lists_[frameRole].recheck = true;
}

// Drops come before joins: a moved behaviour has its inList_ bit cleared first, or its queued
// newcomer would be discarded as a duplicate. Entries are dereferenced here, so a behaviour that
// left must stay alive until this has run.
void LiveLists::flush(std::size_t role) {
    RoleList& list = lists_[role];
    const std::uint8_t mask = bit(role);
    if (list.stale) {
        const auto drop = [&](Behaviour* b) {
            b->inList_ &= static_cast<std::uint8_t>(~mask);
            b->dropping_ &= static_cast<std::uint8_t>(~mask);
        };
        if (list.recheck) {
            std::erase_if(list.entries, [&](Behaviour* b) {
                if ((b->dropping_ & mask) == 0 && belongs(*b, role)) {
                    return false;
                }
                drop(b);
                return true;
            });
        } else {
            // Only a leaving one can be going: the rest still belong.
            for (const Behaviour* b : list.leaving) {
                leavingFilter_.set(filterSlot(b));
            }
            std::erase_if(list.entries, [&](Behaviour* b) {
                // The filter spares reading most behaviours that stay; dropping_ settles the
                // shared slots.
                if (!leavingFilter_.test(filterSlot(b)) || (b->dropping_ & mask) == 0) {
                    return false;
                }
                drop(b);
                return true;
            });
            // Clearing just the slots that were set leaves the filter empty for the next role.
            for (const Behaviour* b : list.leaving) {
                leavingFilter_.reset(filterSlot(b));
            }
        }
        list.leaving.clear();
        list.stale = false;
        list.recheck = false;
    }
    if (list.joining.empty()) {
        return;
    }
    // std::erase_if calls the predicate once per element, so it can update the flags as it goes.
    std::erase_if(list.joining, [&](Behaviour* b) {
        b->queued_ &= static_cast<std::uint8_t>(~mask);
        if (!belongs(*b, role) || (b->inList_ & mask) != 0) {
            return true;
        }
        b->inList_ |= mask;
        return false;
    });
    std::sort(list.joining.begin(), list.joining.end(), precedes);
    // The binary search below places each newcomer in a list already in hierarchy order;
    // an object moved without moved() leaves it out of order, and the hooks would then run
    // in an order that depends on where newcomers happened to land.
    assert(std::is_sorted(list.entries.begin(), list.entries.end(), precedes));
    // A few newcomers into a long list: each is placed by a binary search, and the rest
    // of the list only moves along.
    merged_.clear();
    merged_.reserve(list.entries.size() + list.joining.size());
    auto from = list.entries.begin();
    // With entries A C E and newcomers B D, B copies A and lands before C, D copies C and lands
    // before E, and the tail adds E. Newcomers must be sorted, as the search resumes where the
    // last one ended.
    for (Behaviour* b : list.joining) {
        const auto at = std::upper_bound(from, list.entries.end(), b, precedes);
        merged_.insert(merged_.end(), from, at);
        merged_.push_back(b);
        from = at;
    }
    merged_.insert(merged_.end(), from, list.entries.end());
    list.entries.swap(merged_);
    list.joining.clear();
}

const std::vector<Behaviour*>& LiveLists::list(Role role) {
    const auto index = static_cast<std::size_t>(role);
    RoleList& list = lists_[index];
    list.unreadFlushes = 0;
    if (list.dozing) {
        wake(index);
    } else {
        flush(index);
    }
    return list.entries;
}

// The bits are cleared along with the queues, so a later leave() does not queue a behaviour for a
// list that no longer holds it.
void LiveLists::doze(std::size_t role) {
    RoleList& list = lists_[role];
    const auto keep = static_cast<std::uint8_t>(~bit(role));
    for (Behaviour* b : list.entries) {
        b->inList_ &= keep;
        b->dropping_ &= keep;
    }
    for (Behaviour* b : list.joining) {
        b->queued_ &= keep;
    }
    list.entries.clear();
    list.joining.clear();
    list.leaving.clear();
    list.stale = false;
    list.recheck = false;
    list.dozing = true;
}

void LiveLists::wake(std::size_t role) {
    RoleList& list = lists_[role];
    list.dozing = false;
    if (!walk_) {
        return;
    }
    const std::uint8_t mask = bit(role);
    // Entries are appended unsorted, so the walk must visit behaviours in hierarchy order.
    walk_([&](Behaviour& b) {
        rolesOf(b);
        if (belongs(b, role)) {
            list.entries.push_back(&b);
            b.inList_ |= mask;
        }
    });
}

void LiveLists::flush() {
    for (std::size_t role = 0; role < roleCount; ++role) {
        RoleList& list = lists_[role];
        if (list.dozing) {
            continue;
        }
        // Only a list that can be built again may doze.
        if (walk_ && ++list.unreadFlushes >= flushesBeforeDozing) {
            doze(role);
        } else {
            flush(role);
        }
    }
    std::erase_if(starts_, [](Behaviour* b) {
        if (b->listed_ && !b->started_) {
            return false;
        }
        b->startQueued_ = false;
        return true;
    });
}

// Those taken keep startQueued_ set, so a join() meanwhile does not queue them again. Any left
// unstarted must go back through returnStarts(), or they could not be queued again.
std::vector<Behaviour*> LiveLists::takeStarts() {
    std::vector<Behaviour*> batch;
    if (starts_.empty()) {
        return batch;
    }
    // A disabled one waits in the queue until it is enabled at the start of a frame.
    std::erase_if(starts_, [&](Behaviour* b) {
        if (!b->listed_ || b->started_) {
            b->startQueued_ = false;
            return true;
        }
        if (b->enabled) {
            batch.push_back(b);
            return true;
        }
        return false;
    });
    std::sort(batch.begin(), batch.end(), precedes);
    return batch;
}

void LiveLists::returnStarts(std::vector<Behaviour*> batch) {
    for (Behaviour* b : batch) {
        if (b->listed_ && !b->started_) {
            starts_.push_back(b);
        } else {
            b->startQueued_ = false;
        }
    }
}

}  // namespace raft::engine
