#include "game/gathering/touch_sphere.hpp"

#include "engine/collider.hpp"
#include "engine/engine.hpp"
#include "engine/scene_object.hpp"
#include "game/gathering/resource.hpp"
#include "game/gathering/resource_collect_controller.hpp"
#include "game/tags.hpp"

namespace raft::game {

void TouchSphere::onTriggerEnter(engine::Collider& other) {
    TriggerResource(other);
}

void TouchSphere::onTriggerStay(engine::Collider& other) {
    // Only floating objects count toward the stay. The sea floor lies inside the volume at
    // every step (the volume sits on it), and raft parts do whenever the finger is near
    // the raft: counted, they would win the catch at random and slow a held bag down.
    if (other.sceneObject().tag() != tags::floatObject) {
        return;
    }
    // Inside the physics step deltaTime is the fixed step, so a held finger catches at the
    // same pace whatever the frame rate.
    stayDT += engine().time().deltaTime;
    if (stayDT > stayInterval) {
        TriggerResource(other);
        stayDT = 0.0f;
    }
}

void TouchSphere::TriggerResource(engine::Collider& other) {
    engine::SceneObject& item = other.sceneObject();
    if (item.tag() != tags::floatObject) {
        return;
    }
    if (auto* collector = ResourceCollectController::instance(engine())) {
        collector->CollectedItem(item);
    }
    if (auto* resource = item.getBehaviour<Resource>()) {
        resource->DeductResource();
    }
}

}  // namespace raft::game
