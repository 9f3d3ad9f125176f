#pragma once

#include "engine/behaviour.hpp"

namespace raft::engine {

// Marks a UI object as a panel. A screen is the set of active panels, and QA dumps list
// them by name.
class Panel : public Behaviour {};

}  // namespace raft::engine
