/*
 * Tracks the sharks put into the sea and, during an attack, takes the crew's hits off the stored
 * shark life. SharkAttackStart finds the attacker by its tag and sets the hit interval, onFrame
 * then times and lands the hits, and SharkAttackEnd forgets the attacker, which leaves onFrame
 * nothing to do. Object ids are kept beside the shark pointers, because only a lookup by id tells
 * whether the scene has destroyed the object meanwhile.
 */
#include "game/sharks/shark_controller.hpp"

#include <algorithm>
#include <cstdint>

#include <spdlog/spdlog.h>

#include "engine/engine.hpp"
#include "engine/scene_object.hpp"
#include "game/crew/human_controller.hpp"
#include "game/crew/weapon.hpp"
#include "game/sharks/shark_attack.hpp"
#include "game/sharks/shark_levels.hpp"
#include "game/sharks/shark_spawn_controller.hpp"
#include "game/state/data_controller.hpp"
#include "game/tags.hpp"

namespace raft::game {

namespace {

// The stored weapon level as a weapon the tables have an entry for.
std::int32_t weaponInHand() {
    // Going through the enum clamps the level to 0 to 3, so the result can index the four-entry
    // weapon tables: 7 would give 3, and -2 would give 0.
    return Weapon::levelOf(Weapon::fromLevel(DataController::weaponLevel));
}

}  // namespace

void sharkLevels::raise() {
    // Both ends are bounded: a stored 0 counts as 1 and becomes 2, while a shark at `highest`
    // stays there.
    DataController::sharkLevel = std::min(shown(DataController::sharkLevel) + 1, highest);
}

void SharkController::Initialise() {
    sharks.clear();
    sharkIds_.clear();
    if (auto* spawner = SharkSpawnController::instance(engine())) {
        spawner->SearchSpawnPoints();
    }
}

void SharkController::AddShark(Shark& newShark) {
    // Sharks come and go all session: the register keeps those still in the sea, so ten
    // hours of them neither pile up here nor leave pointers to removed ones.
    for (std::size_t i = sharks.size(); i-- > 0;) {
        engine::SceneObject* object = engine().findById(sharkIds_[i]);
        // Walking from the back means an erase shifts only entries already checked. Both vectors
        // lose the same index, since entry i of one belongs to entry i of the other.
        if (object == nullptr || object->isDestroyed()) {
            sharks.erase(sharks.begin() + static_cast<std::ptrdiff_t>(i));
            sharkIds_.erase(sharkIds_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    sharks.push_back(&newShark);
    sharkIds_.push_back(newShark.sceneObject().id());
}

std::string SharkController::GetSharkName() const {
    // A level below 1 is shown as 1 and so gets the first name; the default serves level 5 and up.
    switch (sharkLevels::shown(DataController::sharkLevel)) {
        case 1:
            return "Bruce";
        case 2:
            return "Lino";
        case 3:
            return "Jabber";
        case 4:
            return "Lenny";
        default:
            return "Bruce N";
    }
}

Shark_Attack* SharkController::attackingShark() const {
    if (currentAttackingShark == nullptr) {
        return nullptr;
    }
    engine::SceneObject* object = engine().findById(attackingSharkId_);
    if (object == nullptr || object->isDestroyed()) {
        return nullptr;
    }
    return currentAttackingShark;
}

void SharkController::SharkAttackStart() {
    if (auto* crew = HumanController::instance(engine())) {
        crew->StartAttack();
    }
    // Cleared before the search, so that if no tagged shark is found, the attacker of an earlier
    // attack is not hit again.
    currentAttackingShark = nullptr;
    attackingSharkId_ = 0;
    if (engine::SceneObject* object = engine().findWithTag(tags::attackShark)) {
        if (auto* shark = object->getBehaviour<Shark_Attack>()) {
            currentAttackingShark = shark;
            attackingSharkId_ = object->id();
        }
    }
    const std::int32_t weapon = weaponInHand();
    damageInterval = weaponDamageIntervals[static_cast<std::size_t>(weapon)];
}

void SharkController::SharkAttackEnd() {
    if (auto* crew = HumanController::instance(engine())) {
        crew->EndAttack();
    }
    currentAttackingShark = nullptr;
    attackingSharkId_ = 0;
}

void SharkController::onFrame(float deltaTime) {
    Shark_Attack* shark = attackingShark();
    if (shark == nullptr) {
        return;
    }
    const std::int32_t weapon = weaponInHand();
    // Without a weapon the hit timer stands still as well.
    if (weapon < 1) {
        return;
    }
    damageDT += deltaTime;
    if (!(damageDT > damageInterval)) {
        return;
    }
    // The surplus is dropped, and a frame lands one hit at most. With an interval of 0.5 and
    // frames of 0.2, the hit comes on the third frame at 0.6, and the next count starts from 0,
    // not 0.1.
    damageDT = 0.0f;
    const std::int32_t life = DataController::sharkCurrentLife;
    // A shark already dying or dead takes no more hits, so Die is not called on it again from
    // here.
    if (life < 0 || shark->currentStatus == SharkStatus::Dying ||
        shark->currentStatus == SharkStatus::Dead) {
        return;
    }
    std::int32_t damage = weaponHitDamage[static_cast<std::size_t>(weapon)];
    if (debugTenTimesDamage) {
        damage *= 10;
    }
    shark->AddDamageDisplay(damage);
    const std::int32_t left = life - damage;
    // Not floored at zero: a hit of 30 on a life of 20 stores -10. SpawnSharkAttack takes zero or
    // less to mean a killed shark and gives the next one a new life.
    DataController::sharkCurrentLife = left;
    if (left <= 0) {
        shark->Die();
    }
}

}  // namespace raft::game
