#include "game/raft/ship_wheel.hpp"

#include <glm/glm.hpp>

#include "engine/engine.hpp"
#include "engine/scene_object.hpp"
#include "game/crew/human_controller.hpp"
#include "game/motion/auto_rotate.hpp"
#include "game/tags.hpp"

namespace raft::game {

void ShipWheel::onFrame(float deltaTime) {
    updateDT += deltaTime;
    if (!(updateDT > updateInterval)) {
        return;
    }
    updateDT = 0.0f;
    // The crew member is looked up afresh at every test rather than held: a figure that
    // has gone (a raft swapped for the next) must not be measured.
    const auto* crew = HumanController::instance(engine());
    engine::SceneObject* current =
        crew != nullptr ? crew->GetCurrentHuman() : engine().findWithTag(tags::human);
    if (human == nullptr || current != human) {
        human = current;
        return;
    }
    currentHumanDistance = glm::distance(human->transform().position(), transform().position());
    if (autoRotate != nullptr) {
        autoRotate->enabled = currentHumanDistance < rotateDistance;
    }
}

}  // namespace raft::game
