#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/behaviour.hpp"

namespace raft::engine {
class Animator;
class SceneObject;
}  // namespace raft::engine

namespace raft::game {

// Picks the clip a crew member plays: every name below is a boolean of the figure's
// animator, and a play switches one of them on and all the others off. Every call writes
// the whole list, so no play depends on what was playing before.
class CharacterAnimation : public engine::Behaviour {
  public:
    // The position in the list is the animation index the plays use.
    std::vector<std::string> animationNames{"Idle",   "Walk",   "Work",  "Fish",
                                            "Stand1", "Stand2", "Sleep", "Hammer",
                                            "Eat",    "Gather", "Cheer", "HammerGround"};
    engine::Animator* animator = nullptr;  // found on the same object when it is created

    // An index outside the list switches every parameter off.
    void playAnimationByIndex(std::int32_t index);
    void playIdleAnimation() { playAnimationByIndex(0); }
    void playWalkingAnimation() { playAnimationByIndex(1); }
    void playWorkingAnimation() { playAnimationByIndex(2); }
    void playFishingAnimation() { playAnimationByIndex(3); }
    void playStand1Animation() { playAnimationByIndex(4); }
    void playStand2Animation() { playAnimationByIndex(5); }
    void playSleepAnimation() { playAnimationByIndex(6); }
    void playHammerAnimation() { playAnimationByIndex(7); }
    void playEatAnimation() { playAnimationByIndex(8); }
    void playGatherAnimation() { playAnimationByIndex(9); }
    // Also pops the "Happy" emote of the same object.
    void playCheerAnimation();
    void playHammerGroundAnimation() { playAnimationByIndex(11); }

    // The object that carries the animator; nullptr without one.
    engine::SceneObject* GetCharacterObject() const;

    void onCreated() override;

  private:
    bool warnedNoEmote_ = false;
};

}  // namespace raft::game
