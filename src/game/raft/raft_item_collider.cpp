#include "game/raft/raft_item_collider.hpp"

#include <glm/glm.hpp>

#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "game/crew/human_controller.hpp"
#include "game/raft/ui_controller_repair.hpp"
#include "game/state/data_controller.hpp"
#include "game/tags.hpp"

namespace raft::game {

namespace {

constexpr float farthestRepairPoint = 100000.0f;

// Whether the crew could put down what it is doing to repair: not while it fights or
// panics. A scene without a crew has nobody busy.
bool crewIsFree(const engine::Engine& engine) {
    const auto* crew = HumanController::instance(engine);
    return crew == nullptr || crew->currentStatus == HumanStatus::Normal;
}

}  // namespace

void RaftItemCollider::onStart() {
    const glm::vec3 here = transform().position();
    float best = farthestRepairPoint;
    for (engine::SceneObject* point : engine().findAllWithTag(tags::wayPoint)) {
        const float distance = glm::distance(point->transform().position(), here);
        if (distance < best) {
            best = distance;
            repairPoint = point;
        }
    }
}

void RaftItemCollider::onTap() {
    // A whole part is turned away here because its repair would cost nothing, pass the stock check
    // and still send the crew out.
    if (!crewIsFree(engine()) ||
        DataController::GetRaftItemHealth(static_cast<int>(type)) >= DataController::intactHealth) {
        return;
    }
    if (auto* repair = UIController_Repair::instance(engine())) {
        repair->RepairRaftItem(type, *this);
    }
}

void RaftItemColliderParent::onCreated() {
    if (template_.valid()) {
        sceneObject().scene().instantiate(template_, &sceneObject());
    }
}

}  // namespace raft::game
