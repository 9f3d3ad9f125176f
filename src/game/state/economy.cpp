#include "game/state/data_controller.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>

#include <spdlog/spdlog.h>
#include <glm/glm.hpp>

#include "device/device.hpp"
#include "game/state/raft_health.hpp"
#include "game/state/saved_text.hpp"

// The economy: what a catch is worth, what damage takes off it, the prices of upgrades and
// repairs, a shark's life, and whether the doubled income runs.
namespace raft::game {

namespace {

// The costs must come out of the single-precision power function: the price the player
// sees at raft level 2 is 7888.25244140625 wood, not the 7888.2527 of a double pow.
static_assert(std::is_same_v<decltype(std::pow(1.0f, 1.0f)), float>);

// One part's share of the penalty. The missing percentage is taken in 64 bits so that a
// health edited to an extreme value cannot overflow before it becomes a float.
float partPenalty(float baseBonus, int health) {
    const auto missing = static_cast<std::int64_t>(DataController::intactHealth) - health;
    return baseBonus / DataController::raftDamagePenaltyScale * static_cast<float>(missing);
}

// However wrecked the raft, a catch keeps a tenth of what it is worth undamaged: seven
// parts at 0 would take 1.4 times the bonus off, and a catch that takes materials away
// drove stocks into the millions below zero for a player who never repaired.
constexpr float leastCatchShare = 0.1f;

bool onTheFloor(float baseBonus, float penalty) {
    return baseBonus - penalty < baseBonus * leastCatchShare;
}

float catchBonusAfter(float baseBonus, float penalty) {
    return onTheFloor(baseBonus, penalty) ? baseBonus * leastCatchShare : baseBonus - penalty;
}

float totalPenalty(float baseBonus) {
    float penalty = 0.0f;
    raft_health::forEachPart([&](int health) { penalty += partPenalty(baseBonus, health); });
    return penalty;
}

// A price as the sheet holds it, in wood, plastic and metal.
Cost widened(const glm::vec3& amounts) {
    return Cost{amounts.x, amounts.y, amounts.z};
}

// Level arithmetic wraps like the 32-bit integers the save holds instead of overflowing
// into undefined behaviour when a level has been edited to something absurd.
std::int32_t wrappingMulAdd(std::int32_t x, std::uint32_t factor, std::uint32_t addend) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) * factor + addend);
}

}  // namespace

bool DataController::IsIncomeBonusActive() {
    const std::string endText = shop_2x_Income_RV_End_DateTime;
    if (endText.empty()) {
        return false;
    }
    auto& device = device::Device::current();
    const auto end = device.culture().parseDateTime(endText);
    if (!end) {
        spdlog::warn("shop_2x_Income_RV_End_DateTime \"{}\" is not a date; the bonus is dropped",
                     saved_text::shownInLog(endText));
        shop_2x_Income_RV_End_DateTime = std::string();
        return false;
    }
    if (*end > device.clock().now()) {
        return true;
    }
    shop_2x_Income_RV_End_DateTime = std::string();
    return false;
}

// --- economy ---

float DataController::GetResourceScaling() {
    return static_cast<float>(wrappingMulAdd(boatLevel, 300, 300));
}

float DataController::GetBaseCatchBonus() {
    const float catchLevelValue = static_cast<float>(catchLevel.get());
    return GetResourceScaling() * (catchLevelValue / 100.0f) + 1.0f;
}

float DataController::GetCatchBonus() {
    const float base = GetBaseCatchBonus();
    return catchBonusAfter(base, totalPenalty(base));
}

float DataController::GetTotalCatchPenalty() {
    const float base = GetBaseCatchBonus();
    const float penalty = totalPenalty(base);
    // What damage really takes, so the upgrade panel never shows more lost than the floor
    // lets go.
    return onTheFloor(base, penalty) ? base - base * leastCatchShare : penalty;
}

float DataController::GetPartCatchPenalty(int type) {
    return partPenalty(GetBaseCatchBonus(), GetRaftItemHealth(type));
}

float DataController::GetPartRepairGain(int type) {
    const float base = GetBaseCatchBonus();
    const float penalty = totalPenalty(base);
    const float part = partPenalty(base, GetRaftItemHealth(type));
    // Under the floor a repair can give back less than the part takes, or nothing at all.
    return catchBonusAfter(base, penalty - part) - catchBonusAfter(base, penalty);
}

Cost DataController::GetBoatUpgradeCost(const tuning::Tuning& tuning) {
    const std::int32_t level = boatLevel;
    if (level == 0) {
        return widened(tuning.vector("economy.raftPrice.first"));
    }
    const auto l = static_cast<float>(level);
    const glm::vec3 base = tuning.vector("economy.raftPrice.base");
    const glm::vec3 exponent = tuning.vector("economy.raftPrice.exponent");
    return Cost{
        .wood = std::pow(l, exponent.x) * base.x,
        .plastic = std::pow(l, exponent.y) * base.y,
        .metal = std::pow(l, exponent.z) * base.z,
    };
}

Cost DataController::GetCatchUpgradeCost(const tuning::Tuning& tuning) {
    const auto n = static_cast<float>(static_cast<std::int64_t>(catchLevel.get()) + 1);
    const glm::vec3 base = tuning.vector("economy.netPrice.base");
    const glm::vec3 exponent = tuning.vector("economy.netPrice.exponent");
    return Cost{
        .wood = std::pow(n, exponent.x) * base.x,
        .plastic = std::pow(n, exponent.y) * base.y,
        .metal = std::pow(n, exponent.z) * base.z,
    };
}

Cost DataController::GetOnePrecentRepairCost(const tuning::Tuning& tuning) {
    const std::int32_t level = boatLevel;
    if (level <= 1) {
        return widened(tuning.vector("economy.repairPrice.first"));
    }
    const auto b = static_cast<float>(level - 1);
    const glm::vec3 base = tuning.vector("economy.repairPrice.base");
    const glm::vec3 exponent = tuning.vector("economy.repairPrice.exponent");
    // Never free: at level 2 every amount comes out below one and is raised to it.
    const auto atLeastOne = [](float amount) { return amount < 1.0f ? 1.0f : amount; };
    return Cost{
        .wood = atLeastOne(std::pow(b, exponent.x) * base.x / raftItemRepairScale),
        .plastic = atLeastOne(std::pow(b, exponent.y) * base.y / raftItemRepairScale),
        .metal = atLeastOne(std::pow(b, exponent.z) * base.z / raftItemRepairScale),
    };
}

std::int32_t DataController::GetSharkMaxLife(const tuning::Tuning& tuning) {
    // The stored level is at most highestSharkLevel, so only a sheet's larger life per level
    // can reach past 32 bits; the life then stops at the largest.
    const std::int64_t life =
        static_cast<std::int64_t>(sharkLevel.get()) * tuning.whole("sharkAttack.lifePerLevel");
    return static_cast<std::int32_t>(std::min<std::int64_t>(life, maxLevel));
}

bool DataController::playerHasEnoughResource(const Cost& cost) {
    return wood.get() >= cost.wood && plastic.get() >= cost.plastic && metal.get() >= cost.metal;
}

void DataController::DeductPlayerResource(const Cost& cost) {
    wood -= cost.wood;
    plastic -= cost.plastic;
    metal -= cost.metal;
}

}  // namespace raft::game
