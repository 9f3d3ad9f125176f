#pragma once

#include "engine/colour.hpp"

namespace raft::engine {
class Animator;
class SceneObject;
}  // namespace raft::engine

namespace raft::scenes {

// How one crew member looks, so two on one raft can be told apart.
struct CrewLook {
    engine::Colour shirt{0.90f, 0.35f, 0.25f, 1.0f};
    engine::Colour trousers{0.25f, 0.35f, 0.60f, 1.0f};
    engine::Colour skin{0.96f, 0.78f, 0.60f, 1.0f};
    engine::Colour hair{0.30f, 0.20f, 0.12f, 1.0f};
    bool hat = false;  // a straw hat instead of bare hair
};

// The crew's two members: the skipper in a straw hat and red shirt, the deckhand
// bare-headed in teal, told apart at a glance.
inline constexpr CrewLook skipperLook{{0.86f, 0.30f, 0.24f, 1.0f},
                                      {0.26f, 0.34f, 0.56f, 1.0f},
                                      {0.96f, 0.78f, 0.60f, 1.0f},
                                      {0.36f, 0.22f, 0.12f, 1.0f},
                                      true};
inline constexpr CrewLook deckhandLook{{0.20f, 0.62f, 0.56f, 1.0f},
                                       {0.46f, 0.34f, 0.22f, 1.0f},
                                       {0.78f, 0.56f, 0.40f, 1.0f},
                                       {0.12f, 0.10f, 0.10f, 1.0f},
                                       false};

// The three stances a figure is built for. Each has its own clips on the figure's animator:
// - Routine: one boolean parameter per daily action, "Idle", "Walk", "Work", "Fish",
//   "Stand1", "Stand2", "Sleep", "Hammer", "Eat", "Gather", "Cheer", "HammerGround";
//   idle while none is set.
// - Panic: arms flailing and running on the spot, always.
// - Fight: parameters "Bow", "Spear" and "Rock" pick the throw or shot of that weapon (the
//   highest weapon wins when more than one is set); a guard stance while none is.
enum class CrewStance { Routine, Panic, Fight };

// A crew figure built into `root` (which the game moves and turns): feet at root's origin,
// facing +z, about 1.1 units tall, low-poly solids on named joints below root that the clips
// turn (never root itself). The animator is added to root. Props held in the hand are built
// hidden; the game shows them.
struct CrewFigure {
    engine::Animator* animator = nullptr;
    // Routine props in the hand.
    engine::SceneObject* handFishingRod = nullptr;
    engine::SceneObject* handFryPan = nullptr;
    engine::SceneObject* hammer = nullptr;
    // Fight props.
    engine::SceneObject* rock = nullptr;
    engine::SceneObject* spear = nullptr;
    engine::SceneObject* bow = nullptr;
    engine::SceneObject* arrow = nullptr;
};

CrewFigure buildCrewFigure(engine::SceneObject& root, const CrewLook& look, CrewStance stance);

// The props at rest on the deck, standing at the parent's origin: a fishing rod leaning on
// a little stand, and a frying pan on a hook.
engine::SceneObject& buildRestingFishingRod(engine::SceneObject& parent);
engine::SceneObject& buildRestingFryPan(engine::SceneObject& parent);

// A parrot on a perch, about 0.6 units tall, facing +z, its feet at the parent's origin.
engine::SceneObject& buildParrot(engine::SceneObject& parent);

}  // namespace raft::scenes
