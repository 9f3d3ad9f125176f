/*
 * Runs an attacking shark as a state machine stepped once a frame: it swims to its attack point,
 * bites for attackDuration, then turns and swims off, unless Die sinks it first. Initialise must
 * come before the first frame, as it sets the target, the state and the lifetime. A separate
 * countdown can remove the shark in any state. Whatever arrive starts in the raft and shark
 * controllers has to be stopped on the way out, so endBite, giveUp and the Dying state each do
 * their share of that and let the spawner run again.
 */
#include "game/sharks/shark_attack.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <spdlog/spdlog.h>
#include <glm/glm.hpp>

#include "engine/animation.hpp"
#include "engine/engine.hpp"
#include "engine/label.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/widget.hpp"
#include "game/crew/human_controller.hpp"
#include "game/gathering/collection_system.hpp"
#include "game/gathering/resource.hpp"
#include "game/motion/auto_movement.hpp"
#include "game/raft/all_level_raft_controller.hpp"
#include "game/sharks/shark_controller.hpp"
#include "game/sharks/shark_levels.hpp"
#include "game/sharks/shark_spawn_controller.hpp"
#include "game/state/data_controller.hpp"
#include "game/state/other_utilities.hpp"
#include "tuning/tuning.hpp"

namespace raft::game {

namespace {

void resumeSpawner(const engine::Engine& engine) {
    if (auto* spawner = SharkSpawnController::instance(engine)) {
        spawner->isPaused = false;
    }
}

void stopRaftDamage(const engine::Engine& engine) {
    if (auto* rafts = AllLevelRaftController::instance(engine)) {
        rafts->AttackStopped();
    }
}

}  // namespace

void Shark_Attack::Initialise(SharkType type, engine::SceneObject* attackPt) {
    currentSharkType = type;
    // A player already assigned is kept; the lookup only fills an empty field.
    if (anim == nullptr) {
        anim = sceneObject().getBehaviour<engine::AnimationPlayer>();
    }
    if (anim != nullptr) {
        anim->wrapMode = engine::AnimationPlayer::WrapMode::Loop;
    }
    attackPoint = attackPt;
    currentStatus = SharkStatus::Attack_MovingToAttackPoint;
    // This one allowance covers both the approach and the bite. endBite and Die replace it with
    // their own, shorter or longer, for what follows.
    autoDestroyDT = lifetime;
}

void Shark_Attack::onFrame(float deltaTime) {
    // True in a single frame. The object is only marked for removal then, so the rest of this
    // method still runs.
    if (countDownLifetime(deltaTime)) {
        // Die sets the flag, but the level rises only here, when the sunken shark is removed;
        // until then the display keeps the level it was fought at.
        if (increaseSharkLevel) {
            sharkLevels::raise();
        }
        if (currentStatus == SharkStatus::Attack_MovingToAttackPoint ||
            currentStatus == SharkStatus::Attacking) {
            giveUp();
        }
    }
    UpdateOverheadUI();
    switch (currentStatus) {
        case SharkStatus::Attack_MovingToAttackPoint: {
            if (attackPoint == nullptr) {
                break;  // nowhere to go: it waits out its lifetime where it is
            }
            const glm::vec3 here = transform().position();
            const glm::vec3 target = attackPoint->transform().position();
            // The distance is tested before moving, so arrive() runs in a frame after the last
            // step. A step is speed times frame time: at speed 2, a 0.5 second frame covers at
            // most 1 unit.
            if (glm::distance(here, target) > attackSharkStoppingDistance) {
                transform().setPosition(
                    engine::moveTowards(here, target, attackSharkMovingSpeed * deltaTime));
            } else {
                arrive();
            }
            break;
        }
        case SharkStatus::Attacking:
            attackDT += deltaTime;
            if (attackDT >= attackDuration) {
                endBite();
            }
            break;
        case SharkStatus::Leaving:
            // endBite has turned the shark half round, so forward now leads away from the raft.
            transform().translate(transform().forward() * (attackSharkMovingSpeed * deltaTime));
            break;
        // Lasts one frame: Die leaves the spawner and the raft to this step, and moving on to Dead
        // keeps it from repeating.
        case SharkStatus::Dying:
            resumeSpawner(engine());
            stopRaftDamage(engine());
            currentStatus = SharkStatus::Dead;
            break;
        case SharkStatus::NPC_Moving:
        case SharkStatus::Dead:
            break;
    }
}

// Needs a non-null attackPoint, which the caller has checked. The bite clock restarts from zero
// here, so time spent swimming does not shorten the bite.
void Shark_Attack::arrive() {
    transform().setRotation(attackPoint->transform().rotation());
    PlayAnimation("shark_attackup");
    if (auto* sharks = SharkController::instance(engine())) {
        sharks->SharkAttackStart();
    }
    if (auto* rafts = AllLevelRaftController::instance(engine())) {
        rafts->AttackStarted();
    }
    attackDT = 0.0f;
    DataController::sharkAttackCount =
        sharkLevels::saturatingIncrement(DataController::sharkAttackCount.get());
    currentStatus = SharkStatus::Attacking;
}

void Shark_Attack::giveUp() {
    // Removed before its bite was over (it never reached its point, or something held the
    // bite past its lifetime): what the bite started ends with it, or the spawner would
    // stay paused and the raft shake for good.
    if (currentStatus == SharkStatus::Attacking) {
        if (auto* sharks = SharkController::instance(engine())) {
            sharks->SharkAttackEnd();
        }
        stopRaftDamage(engine());
    }
    // Needed on the approach too, when no bite has begun: the spawner may be waiting for this
    // shark.
    resumeSpawner(engine());
    spdlog::warn("an attacking shark ran out of time before its bite was over");
}

// The normal end of a bite. The lifetime is replaced, not extended, so the shark has exactly
// leavingLifetime to swim off, whatever was left before.
void Shark_Attack::endBite() {
    transform().rotate({0.0f, 180.0f, 0.0f});
    if (auto* sharks = SharkController::instance(engine())) {
        sharks->SharkAttackEnd();
    }
    PlayAnimation("shark_swim");
    resumeSpawner(engine());
    stopRaftDamage(engine());
    currentStatus = SharkStatus::Leaving;
    autoDestroyDT = leavingLifetime;
}

void Shark_Attack::Die() {
    // A second call while the shark sinks must not pay the drop again or restart the countdown.
    if (currentStatus == SharkStatus::Dying || currentStatus == SharkStatus::Dead) {
        return;
    }
    autoDestroyDT = sinkingLifetime;
    if (anim != nullptr) {
        anim->stop();
        // Set before the death animation starts, as Initialise had left the player looping.
        anim->wrapMode = engine::AnimationPlayer::WrapMode::Once;
    }
    PlayAnimation("shark_die");
    if (auto* crew = HumanController::instance(engine())) {
        crew->currentStatus = HumanStatus::Normal;
    }

    // The drop is a share of each price, the single-precision value widened to double.
    const auto share = static_cast<double>(dropShare);
    const Cost price = DataController::GetBoatUpgradeCost(tuning::of(engine()));
    // Each amount is cut to a whole number, and widening keeps the single-precision error: a share
    // of 0.7 is stored as about 0.69999999, so a price of 10 drops 6, not 7.
    const double wood = std::trunc(price.wood * share);
    const double plastic = std::trunc(price.plastic * share);
    const double metal = std::trunc(price.metal * share);
    DataController::wood = DataController::wood.get() + wood;
    DataController::plastic = DataController::plastic.get() + plastic;
    DataController::metal = DataController::metal.get() + metal;
    // The stocks are credited above, so a scene without a CollectionSystem still pays the drop.
    if (auto* icons = CollectionSystem::instance(engine())) {
        icons->Collect(static_cast<std::int32_t>(Resource::ResourceType::Wood), dropIcons,
                       sceneObject());
        icons->Collect(static_cast<std::int32_t>(Resource::ResourceType::Plastic), dropIcons,
                       sceneObject());
        icons->Collect(static_cast<std::int32_t>(Resource::ResourceType::Metal), dropIcons,
                       sceneObject());
    }

    // Drops the shark half a unit at once; dieMovement, if there is one, takes over from that
    // position.
    transform().setLocalPosition(transform().localPosition() - glm::vec3(0.0f, 0.5f, 0.0f));
    if (dieMovement != nullptr) {
        dieMovement->enabled = true;
    }
    currentStatus = SharkStatus::Dying;
    increaseSharkLevel = true;
}

// Percentage of the bite still to come, cut to a whole number: 1 second into 4 gives 75, 1 into 3
// gives 66. A duration of zero or less gives an empty bar instead of a division by zero.
int Shark_Attack::timeBarWidth(float attackDT, float attackDuration) {
    if (!(attackDuration > 0.0f)) {
        return 0;
    }
    const float width = (1.0f - attackDT / attackDuration) * 100.0f;
    return static_cast<int>(std::clamp(width, 0.0f, 100.0f));
}

int Shark_Attack::lifeBarWidth(std::int32_t life, std::int32_t level, std::int32_t lifePerLevel) {
    // Measured against the life of the level the display shows, worked out in floats,
    // without the 32-bit bound of the stored formula, so the bar stays within 0..100.
    const float maxLife =
        static_cast<float>(sharkLevels::shown(level)) * static_cast<float>(lifePerLevel);
    // At a shown level of 2 with 50 life per level the full bar is 100 life, so 25 left gives a
    // width of 25. Life above the maximum is held at 100.
    const float width = static_cast<float>(life) / maxLife * 100.0f;
    return static_cast<int>(std::clamp(width, 0.0f, 100.0f));
}

void Shark_Attack::UpdateOverheadUI() {
    // Time gathers across frames and the widgets are rewritten only once it passes
    // updateIntervalUI, so the texts are not rebuilt every frame.
    UI_DT += engine().time().deltaTime;
    if (!(UI_DT > updateIntervalUI)) {
        return;
    }
    UI_DT = 0.0f;
    if (sharkTime != nullptr) {
        sharkTime->size = {static_cast<float>(timeBarWidth(attackDT, attackDuration)), 100.0f};
    }
    if (sharkTimeText != nullptr) {
        // Rounded up, so 2.1 seconds left reads "3s" and "0s" appears only once the bite time is
        // used up.
        const float left = std::clamp(attackDuration - attackDT, 0.0f, attackDuration);
        sharkTimeText->text = std::to_string(static_cast<int>(std::ceil(left))) + "s";
    }
    const std::int32_t level = DataController::sharkLevel;
    if (sharkHealth != nullptr) {
        sharkHealth->size = {
            static_cast<float>(lifeBarWidth(DataController::sharkCurrentLife, level, lifePerLevel)),
            100.0f};
    }
    if (sharkName != nullptr) {
        if (auto* sharks = SharkController::instance(engine())) {
            sharkName->text = sharks->GetSharkName();
        }
    }
    if (sharkLevel != nullptr) {
        sharkLevel->text = "Level " + std::to_string(sharkLevels::shown(level));
    }
}

// Adds a new number under sharkCanvas for each call, so several hits can show together; 5 damage
// reads "-5". A template without a "text" child or its label keeps its own wording.
void Shark_Attack::AddDamageDisplay(std::int32_t damage) {
    if (sharkCanvas == nullptr || !sharkDamageDisplayTemplate.valid()) {
        return;
    }
    auto& number = sceneObject().scene().instantiate(sharkDamageDisplayTemplate, sharkCanvas);
    if (auto* text = OtherUtilities::getChild(number, "text")) {
        if (auto* label = text->getBehaviour<engine::Label>()) {
            label->text = "-" + std::to_string(damage);
        }
    }
}

// Without an animation player this does nothing, so the state changes around each call do not
// depend on one.
void Shark_Attack::PlayAnimation(std::string_view animationName) {
    if (anim != nullptr) {
        anim->play(animationName);
    }
}

}  // namespace raft::game
