#pragma once

#include <cstdint>
#include <vector>

#include "engine/behaviour.hpp"

namespace raft::engine {
class SceneObject;
}

namespace raft::game {

class CharacterAnimation;
class CharacterMovementNoNavMesh;

// A crew member's routine: the actions of actionQueue in order, over and over, each
// planned on one frame, carried out over as many as it needs and finished on one more.
// The crew defence can break in (DelayResetAnimation) to show a repair; the routine then
// holds still and starts again from the top.
//
// The scene is trusted but not blindly: a position without its waypoint or wait time, or
// a walk without a mover, is skipped (it ends on its first executing frame) and a missing
// prop is left out, with one warning per crew member for the first such fault.
class CharacterAction : public engine::Behaviour {
  public:
    enum class ActionType : std::int32_t {
        Idle = 0,
        GoWayPoint = 1,
        AlignWayPoint = 2,
        TeleportTo = 3,
        MakingItem = 10,
        Cooking = 20,
        Fishing = 30,
        Stand1 = 40,
        Stand2 = 50,
        Sleep = 60,
        Hammer = 70,
        Eat = 80,
        Gather = 90,
        Cheer = 100,
        HammerGround = 110,
    };
    enum class ActionPhase : std::int32_t { Planning = 0, Executing = 1, Finishing = 2 };

    // Parallel lists: the waypoint and the wait time at a position belong to the action
    // at that position. Waypoint actions read only the first, the others only the second.
    std::vector<ActionType> actionQueue;
    std::vector<engine::SceneObject*> wayPoints;
    std::vector<float> waitTime;  // seconds
    std::int32_t currentActionIndex = 0;
    CharacterMovementNoNavMesh* movableUnit = nullptr;
    float generalDT = 0.0f;  // seconds left of a timed action
    ActionType currentAction = ActionType::Idle;
    ActionPhase currentPhase = ActionPhase::Planning;
    CharacterAnimation* characterAnimation = nullptr;  // the one on this object, at start
    engine::SceneObject* stableFishingRod = nullptr;   // resting on the raft
    engine::SceneObject* handFishingRod = nullptr;
    engine::SceneObject* stableFryPan = nullptr;
    engine::SceneObject* handFryPan = nullptr;
    engine::SceneObject* hammer = nullptr;  // held only; a crew member may have none
    float resetCountDown = 0.0f;            // the routine holds while this is above 0

    // Starts the routine again from its first action at once, hands empty.
    void Reset();
    // Each first empties the hands; the resting rod or pan shows exactly while the held
    // one does not.
    void showFishingRod(bool isFishing);
    void showFryPan(bool isCooking);
    void showHammer(bool isHammering);
    // Stops the walk and holds the routine for delaySec seconds of game time, after which
    // it starts again from the top. A second call replaces the time left.
    void DelayResetAnimation(std::int32_t delaySec);

    void onCreated() override;
    void onStart() override;
    void onFrame(float deltaTime) override;

  private:
    void planning(ActionType action);
    void executing(ActionType action, float deltaTime);
    void finishing(ActionType action);
    void hideAllHandItems();
    void playAnimation(std::int32_t index);
    // The waypoint of the current position; nullptr when the scene gave none.
    engine::SceneObject* currentWayPoint() const;
    // True the first time only: later faults of the same crew member are not repeated.
    bool firstFault();

    bool warned_ = false;
};

}  // namespace raft::game
