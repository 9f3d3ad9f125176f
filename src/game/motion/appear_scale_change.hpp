#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/behaviour.hpp"

namespace raft::game {

// Grows its object in from startScale: past maxScale for a little bounce, then settles on
// finalScale. The phases are timed, so a slow speed just means a smaller bounce, never a
// late one.
class AppearScaleChange : public engine::Behaviour {
  public:
    enum class Status : std::int32_t { notStarted = 0, toMax = 1, toFinal = 2, done = 3 };

    glm::vec3 startScale{0.0f};
    glm::vec3 maxScale{0.0f};
    glm::vec3 finalScale{0.0f};
    float duration = 0.0f;  // seconds, both halves together
    float speed = 0.0f;     // largest change of the scale vector per second
    float DT = 0.0f;        // seconds since the start
    Status currentStatus = Status::notStarted;

    void onCreated() override;
    void onStart() override;
    void onFrame(float deltaTime) override;
};

}  // namespace raft::game
