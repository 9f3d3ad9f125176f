#pragma once

namespace raft::app {

// An installed game (bin/raft with its data in share/raft) carries its own copy of the
// balance report's script. The autoplay is told of it the way a player names another copy,
// through RAFT_REPORT_SCRIPT, unless the player already has; a game run from its build tree
// has no such folder beside it and keeps the script of its source tree.
void nameInstalledReportScript();

}  // namespace raft::app
