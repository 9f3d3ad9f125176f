/*
 * Records app events in memory in place of sending them; a set failure flag is cleared before the
 * throw, so one event fails.
 */
#include "kits/social_kit.hpp"

#include <stdexcept>

namespace raft::kits {

void RecordingSocialKit::logAppEvent(std::string_view name, std::optional<double> /*valueToSum*/,
                                     const EventParameters& parameters) {
    if (failNext) {
        failNext = false;
        throw std::runtime_error("the social kit failed to log an event");
    }
    events.push_back({std::string(name), parameters});
}

}  // namespace raft::kits
