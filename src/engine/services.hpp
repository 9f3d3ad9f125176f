#pragma once

#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace raft::engine {

// The outside services of a run (advertising, analytics, notifications, links), by their
// interface type. The app owns them and provides them before the scenes start; the game
// asks for one where it needs it and copes with its absence, so a test engine needs none.
class Services {
  public:
    // The interface is named, never deduced (provide<AdKit>(kit)), so a concrete kit cannot
    // register under its own type where no one asks for it.
    template <class T>
    void provide(std::type_identity_t<T>* service) {
        table_[std::type_index(typeid(T))] = service;
    }
    template <class T>
    T* get() const {
        const auto found = table_.find(std::type_index(typeid(T)));
        return found == table_.end() ? nullptr : static_cast<T*>(found->second);
    }

  private:
    std::unordered_map<std::type_index, void*> table_;
};

}  // namespace raft::engine
