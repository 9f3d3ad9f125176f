/*
 * Turns requests for a stance into a change of visible figures and weapon props. StartAttack and
 * EndAttack only write currentStatus; onFrame compares it with lastStatus and runs switchStance
 * once per difference, so a status set and taken back between two frames switches nothing.
 * switchStance picks the figures by the stored raft level and arms the fighter by the stored
 * weapon level. Repair stays outside this path and acts at once on whichever object carries the
 * human tag.
 */
#include "game/crew/human_controller.hpp"

#include <spdlog/spdlog.h>
#include <glm/glm.hpp>

#include "engine/animation.hpp"
#include "engine/engine.hpp"
#include "engine/scene_object.hpp"
#include "game/crew/character_action.hpp"
#include "game/crew/character_animation.hpp"
#include "game/crew/weapon.hpp"
#include "game/scene_links.hpp"
#include "game/state/data_controller.hpp"
#include "game/tags.hpp"

namespace raft::game {

namespace {

// With three figures, levels 0 to 2 give an entry, while -1 or 3 gives nullptr, so callers must
// test the result before using its transform.
engine::SceneObject* entry(const std::vector<engine::SceneObject*>& figures, std::int32_t level) {
    if (level < 0 || static_cast<std::size_t>(level) >= figures.size()) {
        return nullptr;
    }
    return figures[static_cast<std::size_t>(level)];
}

// The fighting figure, and any crew member fighting beside it, takes up the weapon.
void armAll(engine::SceneObject& fighters) {
    if (auto* human = fighters.getBehaviour<AttackHuman>()) {
        human->EnableWeapon();
    }
    for (const auto& child : fighters.children()) {
        if (auto* human = child->getBehaviour<AttackHuman>()) {
            human->EnableWeapon();
        }
    }
}

}  // namespace

void AttackHuman::HideAllWeapons() {
    setActive(rock, false);
    setActive(spear, false);
    setActive(bow, false);
    setActive(arrow, false);
}

// Hiding every prop first means a weapon level that changed since the last call leaves no earlier
// weapon in the hand. The level is clamped, so 7 arms the bow and -1 leaves the hands empty.
void AttackHuman::EnableWeapon() {
    HideAllWeapons();
    switch (Weapon::fromLevel(DataController::weaponLevel)) {
        case Weapon::WeaponType::Bow:
            if (anim != nullptr) {
                anim->setBool("Bow", true);
            }
            setActive(bow, true);
            setActive(arrow, true);
            break;
        case Weapon::WeaponType::Spear:
            if (anim != nullptr) {
                anim->setBool("Spear", true);
            }
            setActive(spear, true);
            break;
        case Weapon::WeaponType::Rock:
            if (anim != nullptr) {
                anim->setBool("Rock", true);
            }
            setActive(rock, true);
            break;
        case Weapon::WeaponType::Empty:
            break;
    }
}

// The choice is made here, once: level 0 panics, level 2 attacks, and a weapon gained later does
// not turn panic into attack until this is called again.
void HumanController::StartAttack() {
    const bool armed = Weapon::fromLevel(DataController::weaponLevel) != Weapon::WeaponType::Empty;
    currentStatus = armed ? HumanStatus::Attack : HumanStatus::Panic;
}

engine::SceneObject* HumanController::GetCurrentHuman() const {
    return engine().findWithTag(tags::human);
}

void HumanController::onFrame(float deltaTime) {
    (void)deltaTime;
    if (currentStatus == lastStatus) {
        return;
    }
    switchStance();
    lastStatus = currentStatus;
}

void HumanController::switchStance() {
    // Only the figures of the raft shown now switch; a raft level the store cannot have
    // (a hand-edited save) has no figures to switch.
    const std::int32_t n = DataController::boatLevel;
    engine::SceneObject* idle = entry(normal, n);
    engine::SceneObject* scared = entry(panic, n);
    engine::SceneObject* fighter = entry(attack, n);
    switch (currentStatus) {
        case HumanStatus::Attack:
            setActive(fighter, true);
            if (fighter != nullptr) {
                // The turn is local to the fighter's parent, whereas the position below is copied
                // in world space from the routine figure.
                fighter->transform().setLocalEulerAngles({0.0f, 90.0f, 0.0f});
                if (idle != nullptr) {
                    fighter->transform().setPosition(idle->transform().position());
                }
                armAll(*fighter);
            }
            spdlog::debug("enabled weapon");
            setActive(idle, false);
            setActive(scared, false);
            break;
        case HumanStatus::Panic:
            setActive(scared, true);
            if (scared != nullptr && idle != nullptr) {
                scared->transform().setPosition(idle->transform().position());
            }
            setActive(idle, false);
            setActive(fighter, false);
            break;
        // The routine figure is not moved here, so it reappears where it was hidden.
        case HumanStatus::Normal:
            setActive(idle, true);
            setActive(scared, false);
            setActive(fighter, false);
            break;
    }
}

// Without a repair point the crew member hammers where it stands.
void HumanController::Repair(const engine::SceneObject* repairPoint) {
    engine::SceneObject* human = GetCurrentHuman();
    if (human == nullptr) {
        return;
    }
    if (repairPoint != nullptr) {
        human->transform().setPosition(repairPoint->transform().position());
        human->transform().setRotation(repairPoint->transform().rotation());
    }
    if (auto* animation = human->getBehaviour<CharacterAnimation>()) {
        animation->playHammerAnimation();
    }
    if (auto* action = human->getBehaviour<CharacterAction>()) {
        action->showHammer(true);
        // Holds the routine for three seconds, so it does not walk off mid-repair; the restart
        // that follows also empties the hands of the hammer.
        action->DelayResetAnimation(3);
    }
}

}  // namespace raft::game
