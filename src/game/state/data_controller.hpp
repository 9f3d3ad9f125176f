#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "device/save_store.hpp"
#include "game/state/cost.hpp"
#include "game/state/stored_value.hpp"
#include "tuning/tuning.hpp"

namespace raft::game {

// A key of the save, for tools that go through every value (the QA script's dump and set).
struct StoredKey {
    std::string_view name;
    device::ValueType type;
    Store store;
};

// Everything the game keeps from one run to the next, and the economy formulas over it.
// Class-level only: every property reads and writes the device store on each access.
class DataController {
  public:
    DataController() = delete;

    static constexpr bool isDebugBuild = RAFT_DEVELOPMENT_BUILD != 0;
    static constexpr float raftDamagePenaltyScale = 500.0f;
    static constexpr float raftItemRepairScale = 1000.0f;

    // The version a new game records, the project's own.
    static constexpr float currentGameVersion = RAFT_GAME_VERSION;

    // The share of a voyage sailed each second on the big rafts: a new game's speed, and
    // the one a voyage falls back to when the stored one is not a sound speed. The fastest
    // a stored one may sail is a voyage of a second.
    static constexpr float defaultRaftSpeed = 0.0035f;
    static constexpr float maxRaftSpeed = 1.0f;

    // How many raft parts the health list holds after a new game.
    static constexpr int raftItemCount = 20;
    // The health of a part that is whole: no bar, no penalty, nothing to repair.
    static constexpr int intactHealth = 100;

    // The bounds of the stored numbers: no stock is below 0 or past a double's finite
    // range, and no level below 0 (the shark's below 1).
    static constexpr double maxStock = std::numeric_limits<double>::max();
    static constexpr std::int32_t maxLevel = std::numeric_limits<std::int32_t>::max();

    // How many rafts there are: levels 0 to 14. The next step's price grows with the fifth
    // power of the level, to about 110 million wood for the last one (level 13 to 14), and
    // the spawn interval shrinks by 0.2 s a level to 0.2 s at level 14; a sixteenth raft
    // would cost over 200 million and spawn every frame. The scene builds one raft for each.
    static constexpr std::int32_t raftLevelCount = 15;
    static constexpr std::int32_t highestBoatLevel = raftLevelCount - 1;
    // The catch net has no last level a player could see: at 10,000 the next one costs
    // about 5e14 wood, and getting there takes over 3e11 catches even on the last raft, a
    // thousand years at ten a second. A level past this one is a hand-edited save, not a
    // long game.
    static constexpr std::int32_t highestCatchLevel = 10000;
    // The bow; the debug panel stops there too.
    static constexpr std::int32_t highestWeaponLevel = 3;
    // The highest shark level whose life at the compiled life per level still fits a 32-bit
    // integer. Fixed when the game is built, not by a sheet, so that no sheet makes a saved
    // level out of range: under a sheet's larger life per level the life stops at the
    // largest 32-bit one.
    static constexpr std::int32_t highestSharkLevel =
        maxLevel / tuning::compiledWhole("sharkAttack.lifePerLevel");
    // How many looks an island can have; the scene builds one group for each.
    static constexpr std::int32_t islandLookCount = 3;
    // The seconds of play built up towards the next attack stop counting here: a spawner
    // that never gets to send a shark (no spawn points) would otherwise count past what the
    // save's check lets through, and hear about its own count every second.
    static constexpr float maxAttackSharkSpawnDT = 1e7f;

    static inline const StoredValue<bool> hasSaveGame{"hasSaveGame"};
    static inline const StoredValue<float> gameVersion{"gameVersion"};
    static inline const StoredValue<double> wood{"wood", {0.0, maxStock, 0.0}};
    static inline const StoredValue<double> plastic{"plastic", {0.0, maxStock, 0.0}};
    static inline const StoredValue<double> metal{"metal", {0.0, maxStock, 0.0}};
    static inline const StoredValue<double> passiveIncomePerMin{"offlineEarningPerMin",
                                                                {0.0, 1e6, 20.0}};
    static inline const StoredValue<std::int32_t> boatLevel{"boatLevel", {0, highestBoatLevel, 0}};
    static inline const StoredValue<std::int32_t> catchLevel{"catchLevel",
                                                             {0, highestCatchLevel, 0}};
    static inline const StoredValue<std::int32_t> weaponLevel{"weaponLevel",
                                                              {0, highestWeaponLevel, 0}};
    static inline const StoredValue<std::string> raftItemsHealth{"raftItemsHealth"};
    static inline const StoredValue<std::string> lastPlayedTimeStamp{"lastPlayedTimeStamp"};
    // The text above is local time without an offset, in whatever culture wrote it: it is
    // an hour off in the repeated hour of autumn, shifts with a change of zone and may not
    // read at all in another culture. This keeps the same moment as an exact UTC instant,
    // followed by a copy of the text it was written with,
    //     2026-12-22T20:07:52.000000Z 12/22/2026 3:07:52 PM
    // so that a text written by anything else (a QA script's set, a save from before this
    // key) is never paired with a stale instant.
    static inline const StoredValue<std::string> lastPlayedTimeStampUtc{"lastPlayedTimeStampUtc"};
    static inline const StoredValue<float> attackSharkSpawnDT{"attackSharkSpawnDT",
                                                              {0.0f, maxAttackSharkSpawnDT, 0.0f}};
    static inline const StoredValue<std::string> shop_2x_Income_RV_End_DateTime{
        "shop_2x_Income_RV_End_DateTime"};
    static inline const StoredValue<std::int32_t> sharkLevel{"sharkLevel",
                                                             {1, highestSharkLevel, 1}};
    static inline const StoredValue<std::int32_t> sharkCurrentLife{"sharkCurrentLife"};
    static inline const StoredValue<std::int32_t> sharkAttackCount{"sharkAttackCount",
                                                                   {0, maxLevel, 0}};
    static inline const StoredValue<std::int32_t> islandArrivalCount{"islandArrivalCount"};
    static inline const StoredValue<std::int32_t> islandLevel{"islandLevel"};
    static inline const StoredValue<float> islandProgress{"islandProgress"};
    static inline const StoredValue<float> raftSpeed{"raftSpeed",
                                                     {1e-4f, maxRaftSpeed, defaultRaftSpeed}};
    // The stay at an island, so that a game closed there comes back to it: where the voyage
    // stood (a TravelStatus), whether that island's chest is open and which look it has.
    static inline const StoredValue<std::int32_t> travelStatus{"travelStatus"};
    static inline const StoredValue<bool> islandChestOpened{"islandChestOpened"};
    static inline const StoredValue<bool> islandWeaponTaken{"islandWeaponTaken"};
    static inline const StoredValue<std::int32_t> islandLook{"islandLook",
                                                             {0, islandLookCount - 1, 0}};
    static inline const StoredValue<std::string> tutorialShown{"tutorialShown"};
    static inline const StoredValue<std::int32_t> latestTutorialFinishedID{
        "latestTutorialFinishedID"};
    static inline const StoredValue<bool> soundOn{"soundOn"};
    static inline const StoredValue<bool> vibrateOn{"vibrateOn"};
    static inline const StoredValue<bool> isPlayingAd{"isPlayingAd"};
    static inline const StoredValue<bool> isJustFinishedAd{"isJustFinishedAd"};
    static inline const StoredValue<bool> hasRequestedReview{"hasRequestedReview"};
    static inline const StoredValue<bool> reviewRequested{"reviewRequested"};
    // The one value of the plain store, written by the loading scene.
    static inline const StoredValue<std::string> loadingSceneName{"loadingSceneName", Store::Plain};

    // Every key above with its type and store, in the order of the table above.
    static std::span<const StoredKey> allKeys();
    // Moves on with every change to a stored value of this device's save: a view that
    // keeps it knows whether anything it shows may have changed since it last drew.
    static std::uint64_t changes();
    // Reads every value once, so that what the save holds and the game never writes (a
    // number out of range, a value of another type) is said and replaced when the save is
    // opened, not when, or whether, this run first needs it.
    static void checkSavedValues();

    // --- game state ---
    static void setupNewGameVariables(const tuning::Tuning& tuning);
    static void updateLastPlayedTimeStamp();
    // When the game was last played: exact while lastPlayedTimeStampUtc belongs to the
    // text; otherwise the text as the current culture, the environment's (LC_ALL, else
    // LANG) or en-US, what new games get, would have written it, in the zone the device is
    // in now. Nullopt, logged once a call, when none of them reads it; the caller asks on
    // start and on focus only. A moment in the future comes back as it is.
    static std::optional<device::DateTime> lastPlayedMoment();
    static int GetRaftItemHealth(int type);
    static void SetRaftItemHealth(int type, int healthPercentage);
    static bool getTutorialShown(int tutorialPanelIndex);
    static void setTutorialShown(int tutorialPanelIndex);
    static bool IsIncomeBonusActive();
    // A broken health list is reported once per distinct problem, up to a bound, for as
    // long as the current device lives; this starts that memory over. For tests, which
    // bring a save of their own and count what is logged.
    static void forgetReportedProblems();

    // --- economy ---
    static float GetResourceScaling();
    static float GetBaseCatchBonus();
    // The base less what damaged parts take off, never below a tenth of the base.
    static float GetCatchBonus();
    // What damage takes off the catch bonus, as far as the floor lets it.
    static float GetTotalCatchPenalty();
    static float GetPartCatchPenalty(int type);
    // How much the catch bonus would rise if that part were whole again: its penalty, or
    // less while the bonus rests on its floor.
    static float GetPartRepairGain(int type);
    // The prices and the shark's life are the run's tuning over the stored levels.
    static Cost GetBoatUpgradeCost(const tuning::Tuning& tuning);
    static Cost GetCatchUpgradeCost(const tuning::Tuning& tuning);
    static Cost GetOnePrecentRepairCost(const tuning::Tuning& tuning);
    static std::int32_t GetSharkMaxLife(const tuning::Tuning& tuning);
    static bool playerHasEnoughResource(const Cost& cost);
    static void DeductPlayerResource(const Cost& cost);
};

}  // namespace raft::game
