/*
 * Walks the system's interface list until one entry qualifies, and reports unreachable when the
 * list cannot be read.
 */
#include "device/network.hpp"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace raft::device {

bool isNetworkReachable() {
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) {
        return false;
    }
    bool reachable = false;
    for (const ifaddrs* i = interfaces; i != nullptr && !reachable; i = i->ifa_next) {
        // An interface may be listed without an address, and the family is read through this
        // pointer.
        if (i->ifa_addr == nullptr) {
            continue;
        }
        const int family = i->ifa_addr->sa_family;
        const bool up = (i->ifa_flags & IFF_UP) != 0 && (i->ifa_flags & IFF_RUNNING) != 0;
        const bool loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
        // Link-layer entries have other families and do not count.
        reachable = up && !loopback && (family == AF_INET || family == AF_INET6);
    }
    freeifaddrs(interfaces);
    return reachable;
}

}  // namespace raft::device
