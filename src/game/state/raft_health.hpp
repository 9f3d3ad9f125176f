#pragma once

#include <functional>
#include <string_view>

// The raft parts' health list of the save as the economy reads it. The parser and the
// memory of what it has reported stay in raft_health.cpp.
namespace raft::game::raft_health {

// A part health that cannot be trusted reads as intact: the part shows no damage, takes
// nothing off the catch bonus and costs nothing to repair, and the text stays as it is.
inline constexpr std::string_view intactEntry = "100";

// Calls f with the health of every part in the saved list, in order, each in 0..100; an
// entry that is not a number counts as intact and is reported once. An empty list, as
// after a fresh install, has no parts.
void forEachPart(const std::function<void(int health)>& f);

}  // namespace raft::game::raft_health
