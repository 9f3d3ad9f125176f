#pragma once

#include "engine/behaviour.hpp"

namespace raft::fx {
class EmotePopup;
}

namespace raft::game {

// Pops a happy bubble over a character once, as the scene starts. Without a bubble
// package it simply shows nothing.
class StaticHappyEmote : public engine::Behaviour {
  public:
    fx::EmotePopup* emote = nullptr;

    void onStart() override;
};

}  // namespace raft::game
