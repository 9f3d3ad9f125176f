#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace raft::kits {

// An event's parameters, text to text, in the order they were added.
using EventParameters = std::vector<std::pair<std::string, std::string>>;

// The social network kit: app events with their parameters.
class SocialKit {
  public:
    virtual ~SocialKit() = default;
    virtual void initialise() = 0;
    // `valueToSum` is never given by the game; the kit's interface has it.
    virtual void logAppEvent(std::string_view name, std::optional<double> valueToSum,
                             const EventParameters& parameters) = 0;
};

// Keeps what it is told, for tests; `failNext` makes the next event throw, as a kit can.
class RecordingSocialKit : public SocialKit {
  public:
    struct Event {
        std::string name;
        EventParameters parameters;
    };
    bool initialised = false;
    bool failNext = false;
    std::vector<Event> events;

    void initialise() override { initialised = true; }
    void logAppEvent(std::string_view name, std::optional<double> /*valueToSum*/,
                     const EventParameters& parameters) override;
};

}  // namespace raft::kits
