#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "app/options.hpp"
#include "tuning/tuning.hpp"

namespace raft::engine {
class Button;
}  // namespace raft::engine

namespace raft::app {

class GameApp;

// How a bot spends its materials.
enum class BuyRule {
    Cheapest,     // whichever of the raft and the catch net is cheapest, once it is covered
    SaveForRaft,  // only the next raft; the catch net never
};

// One kind of player, as a small table of choices. Every autoplay decision reads from here.
struct Policy {
    std::string_view name;
    int visitsPerDay = 3;
    double visitMinutes = 10.0;
    BuyRule buy = BuyRule::Cheapest;
    // Mends the raft once damage has taken this share of the base catch bonus; 0 mends at
    // the first scratch, nullopt never.
    std::optional<float> repairAbove;
    // Sits through sponsor breaks for their rewards (tripled time away, free repairs), or
    // closes each one.
    bool watchesBreaks = false;
    bool ratesGame = false;     // the rating prompt's answer
    float fingerSpeed = 12.0f;  // world units a second: a finger is quick, not instant
};

// idle: opens the game twice a day for a minute, takes what accrued, buys, leaves.
// casual: ten minutes three times a day, mends when a quarter of the bonus is lost.
// active: four hours a day in one sitting, mends at once, watches every break.
// neglect: plays like casual but never mends the raft.
std::span<const Policy> policies();
const Policy* policyNamed(std::string_view name);
// "idle, casual, active, neglect", for messages.
std::string policyNames();

// The longest --days an autoplay takes: ten years.
inline constexpr int maxAutoplayDays = 3650;

// One row of the time series: where the run stands, and what it has earned so far.
struct Sample {
    enum class Kind { Minute, Visit };
    Kind kind = Kind::Minute;
    double gameSeconds = 0.0;  // since the run began, time away included
    int day = 0;               // counted from 0
    int visit = 0;             // counted from 1
    double wood = 0.0, plastic = 0.0, metal = 0.0;
    int raftLevel = 0, netLevel = 0, weaponLevel = 0;
    float catchBonus = 0.0f, catchPenalty = 0.0f;
    double raftPrice[3] = {};  // wood, plastic, metal
    double netPrice[3] = {};
    // Materials earned by source (all three summed) and spent, over the whole run.
    double fromCatches = 0.0, fromChests = 0.0, fromKills = 0.0, fromOffline = 0.0, spent = 0.0;
    int offlineTripled = 0;  // times away whose pay a sponsor break tripled
    int attacksMet = 0, attacksWon = 0, islandsVisited = 0;
    int repairs = 0, upgrades = 0;
};

// Plays a game through the pointer and the panels' buttons, as a person would. It keeps
// one finger on the sea, chasing the nearest material in view.
class Autoplayer {
  public:
    Autoplayer(GameApp& app, const Policy& policy, std::string floatTag);

    // Plays until the game has started into the main scene (true), or gives up.
    bool start();
    // One visit: focus comes back, the offline panel is answered, then the policy's minutes
    // are played, with a minute row each minute and a visit row at the end.
    void visit();
    // Leaves for `seconds`: the game loses focus and the device clock moves on. No frames.
    void leave(double seconds);

    Sample sample(Sample::Kind kind) const;
    std::function<void(const Sample&)> onSample;

    int day = 0;
    int visitNumber = 0;

  private:
    enum class Source { Catches, Chests, Offline };
    void frame();
    void frames(int count);
    void moveFinger();
    void releaseFinger();
    void decide();
    bool click(std::string_view name);
    bool buttonActive(std::string_view name) const;
    // The live, enabled button of that name, the first in the tree.
    engine::Button* button(std::string_view name) const;
    void buy();
    void repair();
    void atIsland();
    void answerOffline();

    GameApp& app_;
    Policy policy_;
    std::string floatTag_;
    double gameSeconds_ = 0.0;
    std::uint64_t framesPlayed_ = 0;
    bool fingerDown_ = false;
    glm::vec3 finger_{0.0f, 0.0f, 4.0f};
    Source source_ = Source::Catches;
    Sample tally_;
    int startAttacks_ = 0;
    int startIslands_ = 0;
};

}  // namespace raft::app
