/*
 * Each handler writes its fixed text to one shared label through show, replacing the previous
 * text; without a label a press does nothing.
 */
#include "game/screens/bare_bone_test_controller.hpp"

#include "engine/label.hpp"

namespace raft::game {

void BareBoneTestController::show(const char* text) {
    if (resultLabel != nullptr) {
        resultLabel->text = text;
    }
}

void BareBoneTestController::RV_Onclick() {
    show("showing RV");
}

void BareBoneTestController::RV_Continue() {
    show("RV finish");
}

void BareBoneTestController::notificatio_Click() {
    show("notification sent");
}

}  // namespace raft::game
