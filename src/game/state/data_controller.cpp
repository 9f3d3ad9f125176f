#include "game/state/data_controller.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include <spdlog/fmt/ranges.h>
#include <spdlog/spdlog.h>

#include "device/iso_time.hpp"
#include "device/log_text.hpp"

namespace raft::game {

namespace {

// The costs must come out of the single-precision power function: the price the player
// sees at raft level 2 is 7888.25244140625 wood, not the 7888.2527 of a double pow.
static_assert(std::is_same_v<decltype(std::pow(1.0f, 1.0f)), float>);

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

// The longest piece of a saved text quoted in a log line.
constexpr std::size_t quotedBytes = 64;

// What the health list can be wrong about. The UI asks for part health and the catch
// bonus many times a second; each distinct problem of a broken save is logged once, not
// once a frame, and is recognised before any message is formatted.
enum class Problem : std::uint8_t {
    UnreadableEntries,  // detail: how many, fingerprint: which entries and what they hold
    MissingPart,        // detail: the list's length
    NoSuchPart,         // detail: the part asked for
    SetNoSuchPart,      // detail: the part asked for
    SetPastTheEnd,      // detail: the part asked for
    FilledUpShortList,  // detail: the list's length
};

struct ProblemKey {
    Problem problem;
    std::uint64_t detail = 0;
    std::uint64_t fingerprint = 0;

    bool operator==(const ProblemKey&) const = default;
};

struct ProblemKeyHash {
    std::size_t operator()(const ProblemKey& key) const {
        std::uint64_t h = key.fingerprint;
        h ^= key.detail + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h ^= static_cast<std::uint64_t>(key.problem) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h);
    }
};

// The memory of what was said is bounded so that a stream of different problems cannot
// grow it for ever. It never forgets: once it is full, one last line says so and nothing
// more is logged, rather than starting over and repeating everything.
class ProblemLog {
  public:
    static constexpr std::size_t limit = 64;

    // Kept by the device, so each save's problems are said once per run of it.
    static ProblemLog& instance() { return device::Device::current().memory<ProblemLog>(); }

    template <class MakeMessage>
    void warnOnce(const ProblemKey& key, MakeMessage&& makeMessage) {
        if (full_ || said_.contains(key)) {
            return;
        }
        if (said_.size() >= limit) {
            full_ = true;
            said_.clear();
            spdlog::warn(
                "raftItemsHealth: {} problems with the raft parts' health have been logged; "
                "further ones are not",
                limit);
            return;
        }
        said_.insert(key);
        spdlog::warn("{}", makeMessage());
    }

    void forget() {
        said_.clear();
        full_ = false;
    }

  private:
    std::unordered_set<ProblemKey, ProblemKeyHash> said_;
    bool full_ = false;
};

template <class MakeMessage>
void warnOnce(const ProblemKey& key, MakeMessage&& makeMessage) {
    ProblemLog::instance().warnOnce(key, std::forward<MakeMessage>(makeMessage));
}

// A saved text as it may appear in a log line: escaped and cut short.
std::string shownInLog(std::string_view text) {
    return device::printable(text, quotedBytes);
}

// Calls f(index, piece) for every piece between commas, keeping empty pieces: "" is one
// empty piece, "3,,5" three. Returns how many there were.
template <class F>
std::size_t forEachPiece(std::string_view text, F&& f) {
    std::size_t index = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        f(index, text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        ++index;
        if (comma == std::string_view::npos) {
            return index;
        }
        start = comma + 1;
    }
}

std::vector<std::string_view> splitAtCommas(std::string_view text) {
    std::vector<std::string_view> pieces;
    forEachPiece(text, [&](std::size_t, std::string_view piece) { pieces.push_back(piece); });
    return pieces;
}

// The entries of the health list: none in an empty list, as after a fresh install.
std::vector<std::string_view> healthEntries(std::string_view list) {
    return list.empty() ? std::vector<std::string_view>{} : splitAtCommas(list);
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

// The entries of one health list that are not numbers, gathered in one pass and reported
// in one line: a list with thousands of them is one problem of the save, not thousands.
class UnreadableEntries {
  public:
    void add(std::size_t index, std::string_view entry) {
        if (count_ == 0) {
            firstIndex_ = index;
            first_ = entry;
        }
        ++count_;
        // FNV-1a over each entry's index, length and bytes: the same broken entries give
        // the same fingerprint whatever the readable entries around them hold, so mending
        // or damaging a good part does not report the same broken ones again.
        mix(index);
        mix(entry.size());
        for (const char c : entry) {
            mixByte(static_cast<unsigned char>(c));
        }
    }

    void report() const {
        if (count_ == 0) {
            return;
        }
        warnOnce({Problem::UnreadableEntries, count_, fingerprint_}, [&] {
            if (count_ == 1) {
                return fmt::format(
                    "raftItemsHealth entry {} is \"{}\", not a number; that part counts as "
                    "intact",
                    firstIndex_, shownInLog(first_));
            }
            return fmt::format(
                "raftItemsHealth has {} entries that are not numbers, the first at index {}: "
                "\"{}\"; those parts count as intact",
                count_, firstIndex_, shownInLog(first_));
        });
    }

  private:
    void mixByte(unsigned char byte) {
        fingerprint_ ^= byte;
        fingerprint_ *= 0x100000001b3ull;
    }
    void mix(std::uint64_t value) {
        for (int i = 0; i < 8; ++i) {
            mixByte(static_cast<unsigned char>(value >> (8 * i)));
        }
    }

    std::size_t count_ = 0;
    std::size_t firstIndex_ = 0;
    std::string_view first_;
    std::uint64_t fingerprint_ = 0xcbf29ce484222325ull;
};

void reportUnreadableEntries(std::string_view list) {
    UnreadableEntries unreadable;
    forEachPiece(list, [&](std::size_t index, std::string_view entry) {
        if (!parseDecimal(entry)) {
            unreadable.add(index, entry);
        }
    });
    unreadable.report();
}

// A part is somewhere between wrecked and whole. Attacks go on biting a part at 0, and a
// save from before the floor can hold -1499 or an edited 150: read or written, health
// stays in 0..100, so a part never takes more than a fifth of the bonus off, never adds
// to it, and never costs more than a whole repair.
int withinHealthRange(std::int64_t health) {
    return static_cast<int>(std::clamp<std::int64_t>(health, 0, DataController::intactHealth));
}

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
    const std::string list = DataController::raftItemsHealth;
    float penalty = 0.0f;
    if (list.empty()) {
        return penalty;
    }
    UnreadableEntries unreadable;
    forEachPiece(list, [&](std::size_t index, std::string_view entry) {
        const auto health = parseDecimal(entry);
        if (!health) {
            unreadable.add(index, entry);
        }
        penalty += partPenalty(baseBonus,
                               health ? withinHealthRange(*health) : DataController::intactHealth);
    });
    unreadable.report();
    return penalty;
}

// Level arithmetic wraps like the 32-bit integers the save holds instead of overflowing
// into undefined behaviour when a level has been edited to something absurd.
std::int32_t wrappingMulAdd(std::int32_t x, std::uint32_t factor, std::uint32_t addend) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) * factor + addend);
}

// --- the exact instant of the last play ---
//
// lastPlayedTimeStampUtc is "<instant> <text>": the instant in UTC to the microsecond,
// "2026-12-22T20:07:52.123456Z" (a year outside 0000-9999 is signed, "+20000", "-0001"),
// one space, then the lastPlayedTimeStamp text written with it, byte for byte.

constexpr int instantDigits = 6;
// Date-time text as any culture writes it is a few dozen bytes; longer text is not one
// and is not handed to ICU, which would convert all of it for each culture tried.
constexpr std::size_t longestDateTimeText = 256;

// The instant of lastPlayedTimeStampUtc, when it is well formed and was written beside
// exactly this text.
std::optional<device::DateTime> instantBeside(std::string_view stored, std::string_view text) {
    const std::size_t space = stored.find(' ');
    if (space == std::string_view::npos || stored.substr(space + 1) != text) {
        return std::nullopt;
    }
    return device::parseIsoUtc(stored.substr(0, space), instantDigits);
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
        keyOf(lastPlayedTimeStampUtc),
        keyOf(attackSharkSpawnDT),
        keyOf(shop_2x_Income_RV_End_DateTime),
        keyOf(sharkLevel),
        keyOf(sharkCurrentLife),
        keyOf(sharkAttackCount),
        keyOf(islandArrivalCount),
        keyOf(islandLevel),
        keyOf(islandProgress),
        keyOf(raftSpeed),
        keyOf(travelStatus),
        keyOf(islandChestOpened),
        keyOf(islandWeaponTaken),
        keyOf(islandLook),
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
    // A new game starts at sea, whatever island the old one lay at.
    travelStatus = 0;
    islandChestOpened = false;
    islandWeaponTaken = false;
    islandLook = 0;
    // reviewRequested is left alone: a reset from the debug panel keeps the rating answer.
}

void DataController::updateLastPlayedTimeStamp() {
    auto& device = device::Device::current();
    const device::DateTime now = device.clock().now();
    // The stamp is the latest moment the game has seen, never moved back: a clock set back
    // would otherwise lower it, and setting the clock forward again would pay the same
    // hours twice. Only the game's own instant counts as seen; a text changed by hand is
    // replaced as before.
    if (const auto seen = instantBeside(lastPlayedTimeStampUtc.get(), lastPlayedTimeStamp.get());
        seen && *seen > now) {
        return;
    }
    const std::string text = device.culture().formatDateTime(now);
    lastPlayedTimeStamp = text;
    lastPlayedTimeStampUtc = device::formatIsoUtc(now, instantDigits) + ' ' + text;
}

std::optional<device::DateTime> DataController::lastPlayedMoment() {
    const std::string text = lastPlayedTimeStamp;
    if (const auto exact = instantBeside(lastPlayedTimeStampUtc.get(), text)) {
        return exact;
    }
    if (text.size() > longestDateTimeText) {
        spdlog::warn(
            "lastPlayedTimeStamp is {} bytes long, \"{}\", not a date-time; no time away is "
            "counted",
            text.size(), shownInLog(text));
        return std::nullopt;
    }
    // A save from before the instant was kept, or a text set by hand: what is left is to
    // read it as local time here, in the culture most likely to have written it. The order
    // is fixed, so a text that two cultures read differently always means the same moment.
    const auto& current = device::Device::current().culture();
    if (const auto moment = current.parseDateTime(text)) {
        return moment;
    }
    std::vector<std::string> tried{current.name()};
    std::vector<std::string> others;
    if (auto name = device::Culture::environmentName()) {
        others.push_back(std::move(*name));
    }
    others.emplace_back("en-US");
    for (const std::string& name : others) {
        const auto culture = device::Culture::named(name);
        if (!culture || std::find(tried.begin(), tried.end(), culture->name()) != tried.end()) {
            continue;
        }
        if (const auto moment = culture->parseDateTime(text)) {
            return moment;
        }
        tried.push_back(culture->name());
    }
    spdlog::warn("lastPlayedTimeStamp \"{}\" is not a date-time in {}; no time away is counted",
                 shownInLog(text), fmt::join(tried, ", "));
    return std::nullopt;
}

int DataController::GetRaftItemHealth(int type) {
    const std::string list = raftItemsHealth;
    if (type < 0) {
        warnOnce({Problem::NoSuchPart, static_cast<std::uint64_t>(type)}, [&] {
            return fmt::format("raft part {} does not exist; it counts as intact", type);
        });
        return intactHealth;
    }
    const auto wanted = static_cast<std::size_t>(type);
    std::optional<std::string_view> entry;
    const std::size_t count =
        list.empty() ? 0 : forEachPiece(list, [&](std::size_t index, std::string_view piece) {
            if (index == wanted) {
                entry = piece;
            }
        });
    if (!entry) {
        warnOnce({Problem::MissingPart, count}, [&] {
            return fmt::format(
                "raftItemsHealth has {} entries, none for part {}; the parts past its end "
                "count as intact",
                count, type);
        });
        return intactHealth;
    }
    if (const auto health = parseDecimal(*entry)) {
        return withinHealthRange(*health);
    }
    reportUnreadableEntries(list);
    return intactHealth;
}

void DataController::SetRaftItemHealth(int type, int healthPercentage) {
    if (type < 0) {
        warnOnce({Problem::SetNoSuchPart, static_cast<std::uint64_t>(type)}, [&] {
            return fmt::format("SetRaftItemHealth({}, {}): no such part; ignored", type,
                               healthPercentage);
        });
        return;
    }
    const std::string list = raftItemsHealth;
    auto entries = healthEntries(list);
    const auto index = static_cast<std::size_t>(type);
    if (index >= entries.size()) {
        // A list cut short outside the game: the missing parts already read as intact, so
        // filling them in with "100" changes nothing the player sees, and the write lands.
        // Past the length of a new game's list there is no part to damage or repair.
        const std::size_t count = entries.size();
        if (type >= raftItemCount) {
            warnOnce({Problem::SetPastTheEnd, index}, [&] {
                return fmt::format(
                    "SetRaftItemHealth({}, {}): past the end of raftItemsHealth ({} entries); "
                    "ignored",
                    type, healthPercentage, count);
            });
            return;
        }
        warnOnce({Problem::FilledUpShortList, count}, [&] {
            return fmt::format(
                "raftItemsHealth has only {} entries; filled up with intact parts to store "
                "part {}",
                count, type);
        });
        entries.resize(index + 1, intactEntry);
    }
    const std::string text = std::to_string(withinHealthRange(healthPercentage));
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
                     shownInLog(endText));
        shop_2x_Income_RV_End_DateTime = std::string();
        return false;
    }
    if (*end > device.clock().now()) {
        return true;
    }
    shop_2x_Income_RV_End_DateTime = std::string();
    return false;
}

void DataController::forgetReportedProblems() {
    ProblemLog::instance().forget();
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
