#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/behaviour.hpp"
#include "engine/single_instance.hpp"
#include "kits/social_kit.hpp"

namespace raft::game {

// An event's parameters, text to text, in the order they were added.
using EventParam = kits::EventParameters;

// Turns the game's events into analytics events: each builder makes the parameters in a
// fixed order and hands them, with each of its event names, to logEvent. Analytics must
// never disturb play, so every builder swallows whatever goes wrong inside it.
class EventLogController : public engine::Behaviour {
  public:
    void logLevelUpEvent(std::int32_t level);
    void logUnlockEvent(const std::string& type, const std::string& LvDesc);
    void logAdClick(const std::string& af_adrev_ad_type);
    void logAdView(const std::string& af_adrev_ad_type);
    void logAppOpen();
    void logShootAttempts(const std::string& playerLevel, const std::string& cash_balance,
                          const std::string& arsenal);
    void logTutorial(const std::string& ftue_step, const std::string& ftue_step_name,
                     const std::string& ftue_complete, const std::string& ftue_duration);
    void logIncentReward(const std::string& player_level, const std::string& arsenal,
                         const std::string& video_location, const std::string& multiplier);
    void logGreatResult(const std::string& player_level);
    void logGoodResult(const std::string& player_level);

    virtual void logEvent(const std::string& eventName, const EventParam& param) = 0;
};

// The game's one logger: every event goes to the social kit as an app event, and coming
// back to the game is an event of its own. A single instance, like the controllers.
class SocialEventLogController
    : public engine::SingleInstance<SocialEventLogController, EventLogController> {
  public:
    void logEvent(const std::string& eventName, const EventParam& param) override;

    // The kit's standard events; nothing in the game sends them, a scene may bind them.
    void log_SocialStandard_UpgradedBase();
    void log_SocialStandard_Lv20();
    void log_SocialStandard_Lv15();
    void log_SocialStandard_Lv10();

    void onCreated() override;
    void onStart() override;
    void onFocusChanged(bool hasFocus) override;

  private:
    kits::SocialKit* kit();
    void logStandard(const char* eventName);

    bool missingKitReported_ = false;
};

}  // namespace raft::game
