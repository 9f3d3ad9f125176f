#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace raft::game {

// The panels that come up over the game and take the player's attention from the sea.
enum class Panel : std::uint8_t { Island, Offline, Repair, Rating, SponsorBreak };

// What covers the screen, the newest on top. Each panel says so itself as it opens and
// closes, and the rest of the game asks here rather than asking the panels, so no panel
// needs to know another. One per device, and so one per engine, like the stored values;
// it is not saved: a new run starts with nothing over the game.
class PanelStack {
  public:
    // The stack of the engine whose game code runs now.
    static PanelStack& current();

    // A panel opened again comes to the top; it is never on the stack twice.
    void open(Panel panel);
    // Wherever it stands: a panel above it stays open. A panel not open is left alone.
    void close(Panel panel);

    bool isOpen(Panel panel) const;
    bool covered() const { return !open_.empty(); }
    std::optional<Panel> top() const;
    // Bottom first.
    const std::vector<Panel>& panels() const { return open_; }

  private:
    std::vector<Panel> open_;
};

}  // namespace raft::game
