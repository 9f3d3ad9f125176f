#pragma once

#include "engine/behaviour.hpp"

namespace raft::engine {
class SceneObject;
}

namespace raft::game {

// Walks a crew member in a straight line toward a destination object and turns it toward
// that object's rotation (the waypoint's facing, not the way it walks). It does not notice
// arrival: whoever sent it tests isWithinStoppingDistance and stops it.
class CharacterMovementNoNavMesh : public engine::Behaviour {
  public:
    float stoppingDistance = 0.0f;                      // world units
    float movementSpeed = 0.0f;                         // world units per second
    float rotateSpeed = 0.0f;                           // degrees per second
    engine::SceneObject* currentDestination = nullptr;  // none: stand still
    float currentDistance = 0.0f;                       // as measured by the last arrival test
    bool isStopped = false;                             // halts both the walk and the turn

    void setDestination(engine::SceneObject* target) {
        currentDestination = target;
        isStopped = false;
    }
    void Stop() { isStopped = true; }
    // True without a destination: there is nothing to walk to, so the walker has arrived,
    // and currentDistance keeps its last measure.
    bool isWithinStoppingDistance();

    void onFrame(float deltaTime) override;
};

}  // namespace raft::game
