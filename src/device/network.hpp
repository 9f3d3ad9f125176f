#pragma once

namespace raft::device {

// Whether the device could reach a network by any means: some interface other than
// loopback is up, running and has an address. It says nothing of a particular server.
bool isNetworkReachable();

}  // namespace raft::device
