/*
 * Keeps the open panels in a vector whose back is the topmost one, held in the current device's
 * memory.
 */
#include "game/state/panel_stack.hpp"

#include <algorithm>

#include "device/device.hpp"

namespace raft::game {

PanelStack& PanelStack::current() {
    return device::Device::current().memory<PanelStack>();
}

void PanelStack::open(Panel panel) {
    // Erasing before the push keeps entries unique: opening Island, Repair, then Island again
    // leaves Repair, Island.
    std::erase(open_, panel);
    open_.push_back(panel);
}

void PanelStack::close(Panel panel) {
    std::erase(open_, panel);
}

bool PanelStack::isOpen(Panel panel) const {
    return std::find(open_.begin(), open_.end(), panel) != open_.end();
}

std::optional<Panel> PanelStack::top() const {
    // Must come first, since back() on an empty vector is undefined behaviour.
    if (open_.empty()) {
        return std::nullopt;
    }
    return open_.back();
}

}  // namespace raft::game
