/*
 * Activates the text manager's object on creation, then hands each message to the manager instance
 * with a key, "default" unless the caller names one.
 */
#include "game/gathering/tdm_controller.hpp"

#include "engine/scene_object.hpp"
#include "fx/floating_text.hpp"

namespace raft::game {

void TDMController::onCreated() {
    if (textManager == nullptr) {
        if (auto* manager = fx::FloatingTextManager::instance(engine())) {
            textManager = &manager->sceneObject();
        }
    }
    if (textManager != nullptr) {
        textManager->setActive(true);
    }
}

void TDMController::DisplayText(const std::string& message, const glm::vec3& globalPosition) {
    DisplayText(message, globalPosition, "default");
}

void TDMController::DisplayText(const std::string& message, const glm::vec3& globalPosition,
                                std::string_view key) {
    // Looked up afresh on every call and not through textManager, which only decides the object
    // activated in onCreated.
    if (auto* manager = fx::FloatingTextManager::instance(engine())) {
        manager->add(message, globalPosition, key);
    }
}

}  // namespace raft::game
