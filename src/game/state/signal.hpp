#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace raft::game {

// Something that happened, told at once to whoever listens, in the order they began to.
// It lets a part of the game hear what a part below it did without that part knowing who
// listens: the lower part owns the signal, the upper one connects to it. A connection ends
// when its handle goes, so a listener destroyed first is never called, and a signal gone
// first leaves its handles harmless.
template <class... Args>
class Signal {
    struct Slot {
        std::uint64_t id;
        std::function<void(Args...)> handler;
    };
    struct Slots {
        std::vector<Slot> live;
        std::uint64_t nextId = 1;
    };

  public:
    class Connection {
      public:
        Connection() = default;
        Connection(Connection&& other) noexcept
            : slots_(std::move(other.slots_)), id_(std::exchange(other.id_, 0)) {}
        Connection& operator=(Connection&& other) noexcept {
            if (this != &other) {
                disconnect();
                slots_ = std::move(other.slots_);
                id_ = std::exchange(other.id_, 0);
            }
            return *this;
        }
        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;
        ~Connection() { disconnect(); }

        void disconnect() {
            if (const auto slots = slots_.lock()) {
                std::erase_if(slots->live, [this](const Slot& slot) { return slot.id == id_; });
            }
            slots_.reset();
            id_ = 0;
        }
        bool connected() const { return id_ != 0 && !slots_.expired(); }

      private:
        friend class Signal;
        Connection(std::weak_ptr<Slots> slots, std::uint64_t id)
            : slots_(std::move(slots)), id_(id) {}
        std::weak_ptr<Slots> slots_;
        std::uint64_t id_ = 0;
    };

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    [[nodiscard]] Connection connect(std::function<void(Args...)> handler) {
        const std::uint64_t id = slots_->nextId++;
        slots_->live.push_back({id, std::move(handler)});
        return Connection(slots_, id);
    }

    // A listener may connect or disconnect others while it is told, or destroy the owner:
    // the ones connected when the signal went out are told, unless they left before their
    // turn.
    void emit(Args... args) const {
        const std::shared_ptr<Slots> slots = slots_;
        const std::vector<Slot> told = slots->live;
        for (const Slot& slot : told) {
            const auto& live = slots->live;
            const bool stillThere = std::any_of(
                live.begin(), live.end(), [&](const Slot& other) { return other.id == slot.id; });
            if (stillThere) {
                slot.handler(args...);
            }
        }
    }

    std::size_t listeners() const { return slots_->live.size(); }

  private:
    std::shared_ptr<Slots> slots_ = std::make_shared<Slots>();
};

}  // namespace raft::game
