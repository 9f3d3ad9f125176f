/*
 * Runs a looping list of actions as a three-phase state machine, taking at most one phase step per
 * frame. planning starts an action by sending the walker off, moving the character, or setting a
 * timer, a prop and a clip; executing waits for arrival or for the timer; finishing puts the prop
 * away and advances the index. The index ties the three parallel lists together, so onFrame checks
 * it against the queue before any phase runs. A running countdown comes before all of this and
 * ends in Reset.
 */
#include "game/crew/character_action.hpp"

#include <cstddef>

#include <spdlog/spdlog.h>

#include "engine/scene_object.hpp"
#include "engine/transform.hpp"
#include "game/crew/character_animation.hpp"
#include "game/crew/character_movement_no_nav_mesh.hpp"
#include "game/scene_links.hpp"

namespace raft::game {

namespace {

using ActionType = CharacterAction::ActionType;
using ActionPhase = CharacterAction::ActionPhase;

// Names an action for the warnings. The enum has a fixed underlying type and can hold a number no
// enumerator names; such a value falls through to the last return.
const char* actionName(ActionType action) {
    switch (action) {
        case ActionType::Idle:
            return "Idle";
        case ActionType::GoWayPoint:
            return "GoWayPoint";
        case ActionType::AlignWayPoint:
            return "AlignWayPoint";
        case ActionType::TeleportTo:
            return "TeleportTo";
        case ActionType::MakingItem:
            return "MakingItem";
        case ActionType::Cooking:
            return "Cooking";
        case ActionType::Fishing:
            return "Fishing";
        case ActionType::Stand1:
            return "Stand1";
        case ActionType::Stand2:
            return "Stand2";
        case ActionType::Sleep:
            return "Sleep";
        case ActionType::Hammer:
            return "Hammer";
        case ActionType::Eat:
            return "Eat";
        case ActionType::Gather:
            return "Gather";
        case ActionType::Cheer:
            return "Cheer";
        case ActionType::HammerGround:
            return "HammerGround";
    }
    return "an unknown action";
}

// Must match the position of "Cheer" in CharacterAnimation::animationNames and the index
// playCheerAnimation uses; playAnimation compares against it to pick the call that also pops the
// emote.
constexpr std::int32_t cheerIndex = 10;

bool isWayPointAction(ActionType action) {
    return action == ActionType::GoWayPoint || action == ActionType::AlignWayPoint ||
           action == ActionType::TeleportTo;
}

// The clip each timed action plays; -1 for an action that keeps the present one.
std::int32_t animationIndex(ActionType action) {
    // These are positions in CharacterAnimation::animationNames, not the enum's own values:
    // Fishing is 30 in the enum but clip 3. Clip 1, the walk, is missing here because planning
    // plays it directly.
    switch (action) {
        case ActionType::Idle:
            return 0;
        case ActionType::MakingItem:
        case ActionType::Cooking:
            return 2;
        case ActionType::Fishing:
            return 3;
        case ActionType::Stand1:
            return 4;
        case ActionType::Stand2:
            return 5;
        case ActionType::Sleep:
            return 6;
        case ActionType::Hammer:
            return 7;
        case ActionType::Eat:
            return 8;
        case ActionType::Gather:
            return 9;
        case ActionType::Cheer:
            return cheerIndex;
        case ActionType::HammerGround:
            return 11;
        case ActionType::GoWayPoint:
        case ActionType::AlignWayPoint:
        case ActionType::TeleportTo:
            break;
    }
    return -1;
}

}  // namespace

void CharacterAction::onCreated() {
    currentActionIndex = 0;
    currentPhase = ActionPhase::Planning;
    showHammer(false);
}

void CharacterAction::onStart() {
    characterAnimation = sceneObject().getBehaviour<CharacterAnimation>();
}

void CharacterAction::onFrame(float deltaTime) {
    if (resetCountDown > 0.0f) {
        resetCountDown -= deltaTime;
        if (resetCountDown <= 0.0f) {
            Reset();
        }
        // Returns even on the frame that resets, so planning begins one frame later. A 2 second
        // delay at 0.5 seconds a frame holds for four frames, and the fifth plans the first
        // action.
        return;
    }
    if (actionQueue.empty()) {
        if (firstFault()) {
            spdlog::warn("crew member '{}' has an empty routine; it stands still",
                         sceneObject().name());
        }
        return;
    }
    // The list may have been shortened under a running routine; start it over.
    if (currentActionIndex < 0 ||
        static_cast<std::size_t>(currentActionIndex) >= actionQueue.size()) {
        currentActionIndex = 0;
        currentPhase = ActionPhase::Planning;
    }
    currentAction = actionQueue[static_cast<std::size_t>(currentActionIndex)];
    switch (currentPhase) {
        case ActionPhase::Planning:
            planning(currentAction);
            break;
        case ActionPhase::Executing:
            executing(currentAction, deltaTime);
            break;
        case ActionPhase::Finishing:
            finishing(currentAction);
            break;
    }
}

void CharacterAction::planning(ActionType action) {
    // Set before any early return below, so a skipped action still moves on to executing and does
    // not plan, and fail, again on each frame.
    currentPhase = ActionPhase::Executing;
    if (isWayPointAction(action)) {
        engine::SceneObject* wayPoint = currentWayPoint();
        if (wayPoint == nullptr) {
            if (firstFault()) {
                spdlog::warn(
                    "crew member '{}' has no waypoint for {} at position {}; it is skipped",
                    sceneObject().name(), actionName(action), currentActionIndex);
            }
            return;
        }
        const engine::Transform& target = wayPoint->transform();
        switch (action) {
            case ActionType::GoWayPoint:
                if (movableUnit == nullptr) {
                    if (firstFault()) {
                        spdlog::warn("crew member '{}' has no mover; its walks are skipped",
                                     sceneObject().name());
                    }
                    return;
                }
                movableUnit->currentDestination = wayPoint;
                // Needed for each walk: the previous arrival, or a DelayResetAnimation, left the
                // walker stopped, and a stopped walker ignores its new destination.
                movableUnit->isStopped = false;
                playAnimation(1);
                break;
            case ActionType::TeleportTo:
                transform().setPosition(target.position());
                transform().setRotation(target.rotation());
                break;
            default:  // AlignWayPoint
                transform().setRotation(target.rotation());
                break;
        }
        return;
    }

    const auto position = static_cast<std::size_t>(currentActionIndex);
    if (position >= waitTime.size()) {
        if (firstFault()) {
            spdlog::warn("crew member '{}' has no wait time for {} at position {}; it is skipped",
                         sceneObject().name(), actionName(action), currentActionIndex);
        }
        // A reset can cut a timed action short and leave part of its time here; zero makes this
        // skipped action end on its first executing frame. It shows no prop and plays no clip.
        generalDT = 0.0f;
        return;
    }
    generalDT = waitTime[position];
    switch (action) {
        case ActionType::Cooking:
            // firstFault comes last in the condition because calling it uses up the single
            // warning; asked first, it would spend it even with both pans present.
            if ((stableFryPan == nullptr || handFryPan == nullptr) && firstFault()) {
                spdlog::warn("crew member '{}' cooks without both frying pans set",
                             sceneObject().name());
            }
            showFryPan(true);
            break;
        case ActionType::Fishing:
            if ((stableFishingRod == nullptr || handFishingRod == nullptr) && firstFault()) {
                spdlog::warn("crew member '{}' fishes without both fishing rods set",
                             sceneObject().name());
            }
            showFishingRod(true);
            break;
        case ActionType::Hammer:
        case ActionType::HammerGround:
            showHammer(true);
            break;
        default:
            break;
    }
    playAnimation(animationIndex(action));
}

void CharacterAction::executing(ActionType action, float deltaTime) {
    switch (action) {
        case ActionType::GoWayPoint:
            // Without a waypoint or a mover nothing was sent off, so there is nothing to
            // wait for.
            if (movableUnit == nullptr || currentWayPoint() == nullptr) {
                currentPhase = ActionPhase::Finishing;
            } else if (movableUnit->isWithinStoppingDistance()) {
                // Stopping halts the turn as well as the walk, so the character may not yet have
                // the waypoint's rotation on arrival. An AlignWayPoint placed next sets it
                // exactly.
                movableUnit->isStopped = true;
                currentPhase = ActionPhase::Finishing;
            }
            return;
        case ActionType::AlignWayPoint:
        case ActionType::TeleportTo:
            currentPhase = ActionPhase::Finishing;
            return;
        default:
            generalDT -= deltaTime;
            // A wait of 1 second at 0.25 seconds a frame takes four executing frames, six with
            // planning and finishing. A wait of zero or less still takes one executing frame.
            if (generalDT <= 0.0f) {
                currentPhase = ActionPhase::Finishing;
            }
            return;
    }
}

void CharacterAction::finishing(ActionType action) {
    switch (action) {
        case ActionType::Cooking:
            showFryPan(false);
            break;
        case ActionType::Fishing:
            showFishingRod(false);
            break;
        case ActionType::Hammer:
        case ActionType::HammerGround:
            showHammer(false);
            break;
        default:
            break;
    }
    ++currentActionIndex;
    // onFrame has already ruled out an empty queue, so index 0 is valid after the wrap; a queue of
    // one action simply plans it again.
    if (static_cast<std::size_t>(currentActionIndex) >= actionQueue.size()) {
        currentActionIndex = 0;
    }
    currentPhase = ActionPhase::Planning;
}

void CharacterAction::Reset() {
    currentActionIndex = 0;
    currentPhase = ActionPhase::Planning;
    // Hiding the hammer also hides a held rod or pan, since showHammer empties the hands first.
    showHammer(false);
}

void CharacterAction::showFishingRod(bool isFishing) {
    hideAllHandItems();
    setActive(stableFishingRod, !isFishing);
    setActive(handFishingRod, isFishing);
}

void CharacterAction::showFryPan(bool isCooking) {
    hideAllHandItems();
    setActive(stableFryPan, !isCooking);
    setActive(handFryPan, isCooking);
}

void CharacterAction::showHammer(bool isHammering) {
    hideAllHandItems();
    setActive(hammer, isHammering);
}

void CharacterAction::DelayResetAnimation(std::int32_t delaySec) {
    if (movableUnit != nullptr) {
        movableUnit->isStopped = true;
    } else if (firstFault()) {
        spdlog::warn("crew member '{}' has no mover to stop for the repair", sceneObject().name());
    }
    // Index, phase and any held prop stay as they are during the hold; Reset clears them when it
    // ends.
    resetCountDown = static_cast<float>(delaySec);
}

void CharacterAction::hideAllHandItems() {
    setActive(handFishingRod, false);
    setActive(handFryPan, false);
    setActive(hammer, false);
}

void CharacterAction::playAnimation(std::int32_t index) {
    // -1 comes from animationIndex for actions without a clip. Passing it on would switch every
    // animator parameter off instead of keeping the present clip.
    if (index < 0) {
        return;
    }
    if (characterAnimation == nullptr) {
        if (firstFault()) {
            spdlog::warn("crew member '{}' has no CharacterAnimation; its routine plays no clips",
                         sceneObject().name());
        }
        return;
    }
    // Only Cheer selects the cheer, and it brings the Happy emote with it.
    if (index == cheerIndex) {
        characterAnimation->playCheerAnimation();
    } else {
        characterAnimation->playAnimationByIndex(index);
    }
}

engine::SceneObject* CharacterAction::currentWayPoint() const {
    // A list shorter than the queue yields nullptr, the same as an empty entry, so callers need
    // one check for both.
    const auto position = static_cast<std::size_t>(currentActionIndex);
    return position < wayPoints.size() ? wayPoints[position] : nullptr;
}

bool CharacterAction::firstFault() {
    // One flag serves all kinds of fault: after a missing waypoint is reported, a missing mover on
    // the same crew member stays silent.
    if (warned_) {
        return false;
    }
    warned_ = true;
    return true;
}

}  // namespace raft::game
