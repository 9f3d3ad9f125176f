#include "game/state/data_controller.hpp"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "game/state/raft_health.hpp"

// The table of saved keys, and what a new game writes into them. The rest of DataController
// lives beside this file: raft_health.cpp (the parts' health list), time_away.cpp (the
// last-played stamp), economy.cpp (the formulas) and tutorial_marks.cpp.
namespace raft::game {

std::uint64_t DataController::changes() {
    const device::SaveStore& save = device::Device::current().store();
    return save.plain().changes() + save.protectedValues().changes();
}

namespace {

using raft_health::intactEntry;

template <class T>
constexpr device::ValueType valueTypeOf() {
    if constexpr (std::is_same_v<T, bool>) {
        return device::ValueType::Bool;
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return device::ValueType::Int;
    } else if constexpr (std::is_same_v<T, float>) {
        return device::ValueType::Float;
    } else if constexpr (std::is_same_v<T, double>) {
        return device::ValueType::Double;
    } else {
        return device::ValueType::Text;
    }
}

template <class T>
StoredKey keyOf(const StoredValue<T>& value) {
    return StoredKey{value.key(), valueTypeOf<T>(), value.store()};
}

// Every stored value of the class, in the order of its table: the save's keys as tools see
// them and the values checked when a save is opened come from this one list.
template <class Visit>
void forEachValue(Visit&& visit) {
    visit(DataController::hasSaveGame);
    visit(DataController::gameVersion);
    visit(DataController::wood);
    visit(DataController::plastic);
    visit(DataController::metal);
    visit(DataController::passiveIncomePerMin);
    visit(DataController::boatLevel);
    visit(DataController::catchLevel);
    visit(DataController::weaponLevel);
    visit(DataController::raftItemsHealth);
    visit(DataController::lastPlayedTimeStamp);
    visit(DataController::lastPlayedTimeStampUtc);
    visit(DataController::attackSharkSpawnDT);
    visit(DataController::shop_2x_Income_RV_End_DateTime);
    visit(DataController::sharkLevel);
    visit(DataController::sharkCurrentLife);
    visit(DataController::sharkAttackCount);
    visit(DataController::islandArrivalCount);
    visit(DataController::islandLevel);
    visit(DataController::islandProgress);
    visit(DataController::raftSpeed);
    visit(DataController::travelStatus);
    visit(DataController::islandChestOpened);
    visit(DataController::islandWeaponTaken);
    visit(DataController::islandLook);
    visit(DataController::tutorialShown);
    visit(DataController::latestTutorialFinishedID);
    visit(DataController::soundOn);
    visit(DataController::vibrateOn);
    visit(DataController::isPlayingAd);
    visit(DataController::isJustFinishedAd);
    visit(DataController::hasRequestedReview);
    visit(DataController::reviewRequested);
    visit(DataController::loadingSceneName);
}

}  // namespace

std::span<const StoredKey> DataController::allKeys() {
    static const std::vector<StoredKey> keys = [] {
        std::vector<StoredKey> all;
        forEachValue([&](const auto& value) { all.push_back(keyOf(value)); });
        return all;
    }();
    return keys;
}

void DataController::checkSavedValues() {
    forEachValue([](const auto& value) { static_cast<void>(value.get()); });
}

// --- a new game ---

void DataController::setupNewGameVariables(const tuning::Tuning& tuning) {
    hasSaveGame = true;
    gameVersion = currentGameVersion;
    wood = 0.0;
    plastic = 0.0;
    metal = 0.0;
    boatLevel = 0;
    catchLevel = 0;
    weaponLevel = 0;
    passiveIncomePerMin = 20.0;
    updateLastPlayedTimeStamp();
    tutorialShown = std::string();
    soundOn = true;
    vibrateOn = true;
    latestTutorialFinishedID = -1;
    hasRequestedReview = false;
    isPlayingAd = false;
    isJustFinishedAd = false;
    shop_2x_Income_RV_End_DateTime = std::string();
    attackSharkSpawnDT = 0.0f;

    raftItemsHealth = std::string(intactEntry);
    for (int i = 1; i < raftItemCount; ++i) {
        raftItemsHealth = raftItemsHealth.get() + "," + std::string(intactEntry);
    }

    sharkLevel = 1;
    sharkAttackCount = 0;
    // Reads the shark level just written.
    sharkCurrentLife = GetSharkMaxLife(tuning);
    islandArrivalCount = 0;
    islandLevel = 1;
    islandProgress = 0.0f;
    raftSpeed = defaultRaftSpeed;
    // A new game starts at sea, whatever island the old one lay at.
    travelStatus = 0;
    islandChestOpened = false;
    islandWeaponTaken = false;
    islandLook = 0;
    // reviewRequested is left alone: a reset from the debug panel keeps the rating answer.
}

}  // namespace raft::game
