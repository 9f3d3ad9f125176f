/*
 * Turns game events into named analytics events with text parameters and passes them to the social
 * kit. The builders in EventLogController know only the abstract logEvent;
 * SocialEventLogController implements it by looking up the kit and forwarding name and parameters.
 * The app-open, focus and standard events start in the subclass itself. Without a kit the events
 * are dropped after a single warning, and exceptions stop at each step instead of reaching the
 * game.
 */
#include "game/services/event_log_controller.hpp"

#include <algorithm>
#include <optional>

#include <spdlog/spdlog.h>

#include "engine/engine.hpp"

namespace raft::game {

// Each builder catches everything: a fault in analytics costs the event, never the
// purchase or the reward that caused it.

void EventLogController::logLevelUpEvent(std::int32_t level) {
    // Sends two events with the same parameter: level 5 gives "achievedLevel" with level "5", and
    // also "level_5". The second puts the level in the name, so each level can be counted without
    // filtering on parameters.
    try {
        const std::string text = std::to_string(level);
        EventParam param;
        param.emplace_back("level", text);
        logEvent("achievedLevel", param);
        logEvent("level_" + text, param);
    } catch (...) {
    }
}

void EventLogController::logUnlockEvent(const std::string& type, const std::string& LvDesc) {
    try {
        EventParam param;
        param.emplace_back("type", type);
        param.emplace_back("level_desc", LvDesc);
        logEvent("unlocked_unit", param);
        // The description becomes part of the event name, so each distinct LvDesc creates an event
        // of its own; a text that varies freely would multiply the names.
        logEvent("upgraded_" + LvDesc, param);
    } catch (...) {
    }
}

void EventLogController::logAdClick(const std::string& af_adrev_ad_type) {
    try {
        EventParam param;
        param.emplace_back("af_currency", "USD");
        // AdController passes the name of the reward type here, such as "RepairUI", so the value
        // tells where the ad was asked for rather than its format.
        param.emplace_back("af_adrev_ad_type", af_adrev_ad_type);
        logEvent("af_ad_click", param);
    } catch (...) {
    }
}

void EventLogController::logAdView(const std::string& af_adrev_ad_type) {
    try {
        EventParam param;
        param.emplace_back("af_currency", "USD");
        param.emplace_back("af_adrev_ad_type", af_adrev_ad_type);
        logEvent("af_ad_view", param);
    } catch (...) {
    }
}

void EventLogController::logAppOpen() {
    try {
        // Sent without parameters; an empty set is passed because logEvent always takes one.
        logEvent("af_login", EventParam{});
    } catch (...) {
    }
}

// All values arrive as text already formatted by the caller; nothing is parsed or checked here.
void EventLogController::logShootAttempts(const std::string& playerLevel,
                                          const std::string& cash_balance,
                                          const std::string& arsenal) {
    try {
        EventParam param;
        param.emplace_back("player_level", playerLevel);
        param.emplace_back("cash_balance", cash_balance);
        param.emplace_back("arsenal", arsenal);
        logEvent("go_attempts", param);
    } catch (...) {
    }
}

void EventLogController::logTutorial(const std::string& ftue_step,
                                     const std::string& ftue_step_name,
                                     const std::string& ftue_complete,
                                     const std::string& ftue_duration) {
    try {
        EventParam param;
        param.emplace_back("ftue_step", ftue_step);
        param.emplace_back("ftue_step_name", ftue_step_name);
        param.emplace_back("ftue_complete", ftue_complete);
        param.emplace_back("ftue_duration", ftue_duration);
        logEvent("ftue_flow", param);
    } catch (...) {
    }
}

void EventLogController::logIncentReward(const std::string& player_level,
                                         const std::string& arsenal,
                                         const std::string& video_location,
                                         const std::string& multiplier) {
    try {
        EventParam param;
        param.emplace_back("player_level", player_level);
        param.emplace_back("arsenal", arsenal);
        param.emplace_back("video_location", video_location);
        // The key differs from the argument's name: reports show this value as cash_multiplier.
        // AdController sends "3" for offline earnings and "0" for its other rewards.
        param.emplace_back("cash_multiplier", multiplier);
        logEvent("incent_reward", param);
    } catch (...) {
    }
}

void EventLogController::logGreatResult(const std::string& player_level) {
    try {
        EventParam param;
        param.emplace_back("player_level", player_level);
        logEvent("great_result", param);
    } catch (...) {
    }
}

void EventLogController::logGoodResult(const std::string& player_level) {
    try {
        EventParam param;
        param.emplace_back("player_level", player_level);
        logEvent("good_result", param);
    } catch (...) {
    }
}

// Looked up again for each event, so a missing kit would flood the log; the flag limits the
// warning to one per controller. Callers must still handle null.
kits::SocialKit* SocialEventLogController::kit() {
    kits::SocialKit* social = engine().services().get<kits::SocialKit>();
    if (social == nullptr && !missingKitReported_) {
        missingKitReported_ = true;
        spdlog::warn("analytics: this run has no social kit; events are dropped");
    }
    return social;
}

void SocialEventLogController::onCreated() {
    // Guarded here as well, since this call does not pass through a builder: a kit that fails to
    // initialise must not stop the scene from being created.
    try {
        if (kits::SocialKit* social = kit()) {
            social->initialise();
        }
    } catch (...) {
    }
}

void SocialEventLogController::onStart() {
    // Left to onStart so that the kit has been initialised in onCreated before the first event
    // reaches it.
    logAppOpen();
}

void SocialEventLogController::onFocusChanged(bool hasFocus) {
    // Only gaining focus counts as coming back; losing it sends nothing.
    if (!hasFocus) {
        return;
    }
    try {
        logEvent("activatedApp", EventParam{});
    } catch (...) {
    }
}

// Catches on its own, although the builders do too. When a builder sends two events, a kit failure
// on the first therefore does not cost the second.
void SocialEventLogController::logEvent(const std::string& eventName, const EventParam& param) {
    try {
        if (kits::SocialKit* social = kit()) {
            // The optional second argument stays empty for every event; any figures travel as text
            // in the parameters.
            social->logAppEvent(eventName, std::nullopt, param);
        }
    } catch (...) {
    }
}

// For events that carry only a name, with the same kit lookup and the same guard as logEvent.
void SocialEventLogController::logStandard(const char* eventName) {
    try {
        if (kits::SocialKit* social = kit()) {
            social->logAppEvent(eventName, std::nullopt, {});
        }
    } catch (...) {
    }
}

// Here and in the three methods below, the name sent is one of the kit's fixed standard names and
// does not match the method's. log_SocialStandard_Lv20, for example, shows up in reports as
// fb_mobile_add_to_cart, with no level attached.
void SocialEventLogController::log_SocialStandard_UpgradedBase() {
    logStandard("fb_mobile_complete_registration");
}

void SocialEventLogController::log_SocialStandard_Lv20() {
    logStandard("fb_mobile_add_to_cart");
}

void SocialEventLogController::log_SocialStandard_Lv15() {
    logStandard("fb_mobile_add_to_wishlist");
}

void SocialEventLogController::log_SocialStandard_Lv10() {
    logStandard("fb_mobile_search");
}

}  // namespace raft::game
