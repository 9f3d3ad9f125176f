#pragma once

#include <string>

#include "engine/behaviour.hpp"

namespace raft::game {

// Starts the install-attribution kit once, when the scene starts; it sends nothing itself.
// The app token comes from the run's settings. An empty one still starts the kit, which
// then attributes nothing: the game has no say in what the kit does with it.
class AttributionController : public engine::Behaviour {
  public:
    // The scene object the kit's own component lives on.
    static constexpr const char* kitObjectName = "AttributionKit";

    void InitAttribution(const std::string& appToken);

    void onStart() override;
};

}  // namespace raft::game
