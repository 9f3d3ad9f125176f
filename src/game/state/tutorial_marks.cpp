#include "game/state/data_controller.hpp"

#include <string>
#include <string_view>

#include "game/state/saved_text.hpp"

// Which tutorial panels the player has seen, as a comma list of their indices.
namespace raft::game {

bool DataController::getTutorialShown(int tutorialPanelIndex) {
    const std::string list = tutorialShown;
    const std::string wanted = std::to_string(tutorialPanelIndex);
    for (const std::string_view piece : saved_text::splitAtCommas(list)) {
        if (piece == wanted) {
            return true;
        }
    }
    return false;
}

void DataController::setTutorialShown(int tutorialPanelIndex) {
    if (getTutorialShown(tutorialPanelIndex)) {
        return;
    }
    std::string list = tutorialShown;
    if (!list.empty()) {
        list += ',';
    }
    list += std::to_string(tutorialPanelIndex);
    tutorialShown = list;
}

}  // namespace raft::game
