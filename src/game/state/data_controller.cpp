#include "game/state/data_controller.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

namespace raft::game {

namespace {

// The costs must come out of the single-precision power function: the price the player
// sees at raft level 2 is 7888.25244140625 wood, not the 7888.2527 of a double pow.
static_assert(std::is_same_v<decltype(std::pow(1.0f, 1.0f)), float>);

constexpr int intactHealth = 100;

// A part health that cannot be trusted reads as intact: the part shows no damage, takes
// nothing off the catch bonus and costs nothing to repair, and the text stays as it is.
constexpr std::string_view intactEntry = "100";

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

// The UI asks for part health and the catch bonus many times a second; a save edited into
// something broken is reported once per distinct problem, not once a frame. The memory of
// what was said is bounded, so a stream of different problems cannot grow it for ever.
void warnOnce(std::string message) {
    static std::unordered_set<std::string> alreadySaid;
    if (alreadySaid.contains(message)) {
        return;
    }
    if (alreadySaid.size() >= 64) {
        alreadySaid.clear();
    }
    spdlog::warn("{}", message);
    alreadySaid.insert(std::move(message));
}

// Splits at every comma, keeping empty pieces: "" is one empty piece, "3,,5" three.
std::vector<std::string_view> splitAtCommas(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

std::string joinWithCommas(const std::vector<std::string_view>& pieces) {
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i != 0) {
            joined += ',';
        }
        joined += pieces[i];
    }
    return joined;
}

// The whole piece must be a decimal integer that fits: "57", "-3"; not "", " 57" or "57%".
std::optional<std::int32_t> parseDecimal(std::string_view piece) {
    std::int32_t value = 0;
    const char* end = piece.data() + piece.size();
    const auto [ptr, ec] = std::from_chars(piece.data(), end, value);
    if (ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

int healthOfEntry(std::string_view list, std::string_view entry) {
    if (const auto health = parseDecimal(entry)) {
        return *health;
    }
    warnOnce(
        fmt::format("raftItemsHealth \"{}\" has an entry \"{}\" that is not a number; "
                    "that part counts as intact",
                    list, entry));
    return intactHealth;
}

// One part's share of the penalty. The missing percentage is taken in 64 bits so that a
// health edited to an extreme value cannot overflow before it becomes a float.
float partPenalty(float baseBonus, int health) {
    const auto missing = static_cast<std::int64_t>(intactHealth) - health;
    return baseBonus / DataController::raftDamagePenaltyScale * static_cast<float>(missing);
}

float totalPenalty(float baseBonus) {
    const std::string list = DataController::raftItemsHealth;
    float penalty = 0.0f;
    if (list.empty()) {
        return penalty;
    }
    for (const std::string_view entry : splitAtCommas(list)) {
        penalty += partPenalty(baseBonus, healthOfEntry(list, entry));
    }
    return penalty;
}

// Level arithmetic wraps like the 32-bit integers the save holds instead of overflowing
// into undefined behaviour when a level has been edited to something absurd.
std::int32_t wrappingMulAdd(std::int32_t x, std::uint32_t factor, std::uint32_t addend) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) * factor + addend);
}

}  // namespace

std::span<const StoredKey> DataController::allKeys() {
    static const std::array keys{
        keyOf(hasSaveGame),
        keyOf(gameVersion),
        keyOf(wood),
        keyOf(plastic),
        keyOf(metal),
        keyOf(passiveIncomePerMin),
        keyOf(boatLevel),
        keyOf(catchLevel),
        keyOf(weaponLevel),
        keyOf(raftItemsHealth),
        keyOf(lastPlayedTimeStamp),
        keyOf(attackSharkSpawnDT),
        keyOf(shop_2x_Income_RV_End_DateTime),
        keyOf(sharkLevel),
        keyOf(sharkCurrentLife),
        keyOf(sharkAttackCount),
        keyOf(islandArrivalCount),
        keyOf(islandLevel),
        keyOf(islandProgress),
        keyOf(raftSpeed),
        keyOf(tutorialShown),
        keyOf(latestTutorialFinishedID),
        keyOf(soundOn),
        keyOf(vibrateOn),
        keyOf(isPlayingAd),
        keyOf(isJustFinishedAd),
        keyOf(hasRequestedReview),
        keyOf(reviewRequested),
        keyOf(loadingSceneName),
    };
    return keys;
}

// --- game state ---

void DataController::setupNewGameVariables() {
    hasSaveGame = true;
    gameVersion = 1.27f;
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
    sharkCurrentLife = GetSharkMaxLife();
    islandArrivalCount = 0;
    islandLevel = 1;
    islandProgress = 0.0f;
    raftSpeed = 0.0035f;
    // reviewRequested is left alone: a reset from the debug panel keeps the rating answer.
}

void DataController::updateLastPlayedTimeStamp() {
    auto& device = device::Device::current();
    lastPlayedTimeStamp = device.culture().formatDateTime(device.clock().now());
}

int DataController::GetRaftItemHealth(int type) {
    const std::string list = raftItemsHealth;
    const auto entries = list.empty() ? std::vector<std::string_view>{} : splitAtCommas(list);
    if (type < 0 || static_cast<std::size_t>(type) >= entries.size()) {
        warnOnce(fmt::format("raftItemsHealth \"{}\" has no entry {}; that part counts as intact",
                             list, type));
        return intactHealth;
    }
    return healthOfEntry(list, entries[static_cast<std::size_t>(type)]);
}

void DataController::SetRaftItemHealth(int type, int healthPercentage) {
    const std::string list = raftItemsHealth;
    auto entries = list.empty() ? std::vector<std::string_view>{} : splitAtCommas(list);
    if (type < 0) {
        warnOnce(fmt::format("SetRaftItemHealth({}, {}): no such part; ignored", type,
                             healthPercentage));
        return;
    }
    const auto index = static_cast<std::size_t>(type);
    if (index >= entries.size()) {
        // A list cut short outside the game: the missing parts already read as intact, so
        // filling them in with "100" changes nothing the player sees, and the write lands.
        // Past the length of a new game's list there is no part to damage or repair.
        if (type >= raftItemCount) {
            warnOnce(fmt::format("SetRaftItemHealth({}, {}): past the end of \"{}\"; ignored", type,
                                 healthPercentage, list));
            return;
        }
        warnOnce(
            fmt::format("raftItemsHealth \"{}\" is short; filled up with intact parts to "
                        "store part {}",
                        list, type));
        entries.resize(index + 1, intactEntry);
    }
    const std::string text = std::to_string(healthPercentage);
    entries[index] = text;
    raftItemsHealth = joinWithCommas(entries);
}

bool DataController::getTutorialShown(int tutorialPanelIndex) {
    const std::string list = tutorialShown;
    const std::string wanted = std::to_string(tutorialPanelIndex);
    for (const std::string_view piece : splitAtCommas(list)) {
        if (piece == wanted) {
            return true;
        }
    }
    return false;
}

void DataController::setTutorialShown(int tutorialPanelIndex) {
    if (getTutorialShown(tutorialPanelIndex)) {
        return;
    }
    std::string list = tutorialShown;
    if (!list.empty()) {
        list += ',';
    }
    list += std::to_string(tutorialPanelIndex);
    tutorialShown = list;
}

bool DataController::IsIncomeBonusActive() {
    const std::string endText = shop_2x_Income_RV_End_DateTime;
    if (endText.empty()) {
        return false;
    }
    auto& device = device::Device::current();
    const auto end = device.culture().parseDateTime(endText);
    if (!end) {
        spdlog::warn("shop_2x_Income_RV_End_DateTime \"{}\" is not a date; the bonus is dropped",
                     endText);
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
    return base - totalPenalty(base);
}

float DataController::GetTotalCatchPenalty() {
    return totalPenalty(GetBaseCatchBonus());
}

float DataController::GetPartCatchPenalty(int type) {
    return partPenalty(GetBaseCatchBonus(), GetRaftItemHealth(type));
}

Cost DataController::GetBoatUpgradeCost() {
    const std::int32_t level = boatLevel;
    if (level == 0) {
        return Cost{30.0, 20.0, 10.0};
    }
    const auto l = static_cast<float>(level);
    return Cost{
        .wood = std::pow(l, 5.1f) * 230.0f,
        .plastic = std::pow(l, 5.0f) * 220.0f,
        .metal = std::pow(l, 4.9f) * 210.0f,
    };
}

Cost DataController::GetCatchUpgradeCost() {
    const auto n = static_cast<float>(static_cast<std::int64_t>(catchLevel.get()) + 1);
    return Cost{
        .wood = std::pow(n, 3.3f) * 30.0f,
        .plastic = std::pow(n, 3.4f) * 40.0f,
        .metal = std::pow(n, 3.5f) * 50.0f,
    };
}

Cost DataController::GetOnePrecentRepairCost() {
    const std::int32_t level = boatLevel;
    if (level <= 1) {
        return Cost{3.0, 2.0, 1.0};
    }
    const auto b = static_cast<float>(level - 1);
    // Never free: at level 2 every amount comes out below one and is raised to it.
    const auto atLeastOne = [](float amount) { return amount < 1.0f ? 1.0f : amount; };
    return Cost{
        .wood = atLeastOne(std::pow(b, 4.9f) * 230.0f / raftItemRepairScale),
        .plastic = atLeastOne(std::pow(b, 4.8f) * 220.0f / raftItemRepairScale),
        .metal = atLeastOne(std::pow(b, 4.7f) * 210.0f / raftItemRepairScale),
    };
}

std::int32_t DataController::GetSharkMaxLife() {
    return wrappingMulAdd(sharkLevel, 1000, 0);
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
