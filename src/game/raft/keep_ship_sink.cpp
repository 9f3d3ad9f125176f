/*
 * Sets the time scale again on each frame, even without a trans, so a value set elsewhere lasts
 * only until this next runs.
 */
#include "game/raft/keep_ship_sink.hpp"

#include <glm/glm.hpp>

#include "engine/engine.hpp"
#include "engine/scene_object.hpp"

namespace raft::game {

void KeepShipSink::onFrame(float deltaTime) {
    engine().time().timeScale = scale;
    if (trans != nullptr) {
        auto& t = trans->transform();
        t.setLocalPosition(t.localPosition() - glm::vec3(0.0f, downSpeed, 0.0f) * deltaTime);
    }
}

}  // namespace raft::game
