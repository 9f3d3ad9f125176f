#pragma once

#include "engine/single_instance.hpp"

namespace raft::engine {
class Collider;
}

namespace raft::game {

// On the touch volume: a floating object is caught when the volume reaches it, and again
// each time the stay accumulator passes stayInterval while something stays inside. There
// is one accumulator for the whole volume, so several floating objects inside share it.
class TouchSphere : public engine::SingleInstance<TouchSphere> {
  public:
    float stayInterval = 0.0f;  // seconds between repeated catches
    float stayDT = 0.0f;        // the shared stay accumulator; reset only by a stay catch

    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerStay(engine::Collider& other) override;
    // One catch attempt: credits and deducts a "FloatObject", ignores anything else.
    void TriggerResource(engine::Collider& other);
};

}  // namespace raft::game
