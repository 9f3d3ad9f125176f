/*
 * Drives the advertising kit through callbacks. onCreated picks the ids, onStart registers the
 * first handlers and starts the kit, and the initialised event then registers the handlers of each
 * format that has an id and asks for its first load. From there each format reloads itself: a
 * failed load waits for a retry, while a hidden or undisplayable advertisement asks for the next
 * one at once. showRewardAd leaves the request's type and handler in members, where giveReward
 * finds them when the kit reports the reward, and postAdWatchCleanUps puts sound and panel back.
 */
#include "game/services/ad_controller.hpp"

#include <exception>
#include <utility>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/engine.hpp"
#include "game/services/event_log_controller.hpp"
#include "game/services/sound_controller.hpp"
#include "game/state/data_controller.hpp"
#include "game/state/panel_stack.hpp"
#include "kits/ad_kit.hpp"

namespace raft::game {

namespace {

// Delay before a failed load is tried again. Each failure books one further attempt, so while
// loads keep failing the tries go on about 3 seconds apart, with no upper limit.
constexpr float retrySeconds = 3.0f;

void soundOn(const engine::Engine& engine, bool on) {
    if (auto* sound = SoundController::instance(engine)) {
        sound->toggleSound(on);
    }
}

}  // namespace

const char* AdController::nameOf(RewardType type) {
    switch (type) {
        case RewardType::NA:
            return "NA";
        case RewardType::OfflineEarning:
            return "OfflineEarning";
        case RewardType::RepairUI:
            return "RepairUI";
        case RewardType::BareBoneTest:
            return "BareBoneTest";
    }
    // Reached by a value outside the enumerators, such as one cast from 7, which then counts as
    // "NA".
    return "NA";
}

kits::AdKit* AdController::kit() const {
    return engine().services().get<kits::AdKit>();
}

void AdController::log(const std::string& message) const {
    spdlog::debug("AdController log : {}", message);
}

void AdController::onCreated() {
    // Copied once, here: the ANDROID_ strings must be set before onCreated runs, or onStart works
    // with ids that miss them.
    SDK_KEY = ANDROID_SDK_Key;
    RV_ID = ANDROID_RV_Key;
    INTER_ID = ANDROID_Inter_Key;
    currentRewardType = RewardType::NA;
    // Registers the names that invoke uses for the delayed retries; they must match the strings in
    // the load-failure handlers.
    bindCall("LoadInterstitial", [this] { LoadInterstitial(); });
    bindCall("LoadRewardedAd", [this] { LoadRewardedAd(); });
}

void AdController::onStart() {
    kits::AdKit* ads = kit();
    if (ads == nullptr) {
        spdlog::warn("advertisements: this run has no advertising kit; none will be ready");
        return;
    }
    // Both handlers are in place before initialise() is called, so the event is not missed however
    // soon the kit raises it.
    ads->events.initialised = [this](const kits::AdKit::Configuration& configuration) {
        // An empty id leaves that format without handlers and without a first load.
        if (!INTER_ID.empty()) {
            InitializeInterstitialAds();
        }
        if (!RV_ID.empty()) {
            InitializeRewardedAds();
        }
        spdlog::debug("GDPR required = {}", configuration.consentDialogState);
        spdlog::debug("start loading variables function");
        if (kits::AdKit* k = kit()) {
            k->loadVariables();
        }
        spdlog::debug("fired loading variables function");
        log("OnSdkInitializedEvent");
    };
    ads->events.variablesUpdated = [] {
        spdlog::debug("TarnixCallbacks_OnVariablesUpdatedEvent started");
    };
    ads->setSdkKey(SDK_KEY);
    ads->initialise();
}

void AdController::onDestroyed() {
    // The kit outlives the scene; nothing of this controller may answer its events after.
    if (kits::AdKit* ads = kit()) {
        ads->events = {};
    }
    // Drops the pending handler and whatever it captured, so no reward runs against panels of a
    // scene that has ended.
    onRewarded_ = {};
}

void AdController::onFrame(float deltaTime) {
    interstitialsTimer += deltaTime;
}

void AdController::InitializeInterstitialAds() {
    kits::AdKit* ads = kit();
    if (ads == nullptr) {
        return;
    }
    auto& e = ads->events;
    e.interstitialLoaded = [this](const std::string&) {
        isInterstitialAdReady = true;
        log("OnInterstitialLoadedEvent");
    };
    e.interstitialLoadFailed = [this](const std::string&, int) {
        postAdWatchCleanUps();
        invoke("LoadInterstitial", retrySeconds);
        log("OnInterstitialFailedEvent");
    };
    e.interstitialFailedToDisplay = [this](const std::string&, int) {
        postAdWatchCleanUps();
        LoadInterstitial();
        log("InterstitialFailedToDisplayEvent");
    };
    e.interstitialDisplayed = [this](const std::string&) { log("OnInterstitialDisplayedEvent"); };
    e.interstitialHidden = [this](const std::string&) {
        postAdWatchCleanUps();
        LoadInterstitial();
        log("OnInterstitialDismissedEvent");
    };
    e.interstitialClicked = [this](const std::string&) {
        spdlog::debug("OnInterstitialClickedEvent");
        noShowWatched = true;
    };
    // Handlers first, load last: a load answered at once must already find them.
    LoadInterstitial();
    log("InitializeInterstitialAds - done");
}

void AdController::InitializeRewardedAds() {
    kits::AdKit* ads = kit();
    if (ads == nullptr) {
        return;
    }
    auto& e = ads->events;
    e.rewardedLoaded = [this](const std::string&) {
        isRewardAdReady = true;
        log("OnRewardedAdLoadedEvent");
    };
    // The new load is booked after a pause rather than at once, so a lasting failure, such as no
    // network, does not become a tight loop of requests.
    e.rewardedLoadFailed = [this](const std::string&, int) {
        invoke("LoadRewardedAd", retrySeconds);
        handleError();
        log("OnRewardedAdFailedEvent");
    };
    e.rewardedFailedToDisplay = [this](const std::string&, int) {
        LoadRewardedAd();
        handleError();
        log("OnRewardedAdFailedToDisplayEvent");
    };
    e.rewardedDisplayed = [this](const std::string&) { log("OnRewardedAdDisplayedEvent"); };
    e.rewardedClicked = [this](const std::string&) {
        log("OnRewardedAdClickedEvent");
        if (auto* events = SocialEventLogController::instance(engine())) {
            events->logAdClick(nameOf(currentRewardType));
        }
        noShowWatched = true;
    };
    e.rewardedHidden = [this](const std::string&) {
        postAdWatchCleanUps();
        LoadRewardedAd();
        log("OnRewardedAdDismissedEvent");
    };
    e.rewardedReceivedReward = [this](const std::string&, const kits::AdKit::Reward&) {
        giveReward();
        log("OnRewardedAdReceivedRewardEvent");
    };
    LoadRewardedAd();
    log("InitializeRewardedAds");
}

void AdController::LoadInterstitial() {
    if (kits::AdKit* ads = kit()) {
        ads->loadInterstitial(INTER_ID);
    }
    log("LoadInterstitial");
}

void AdController::LoadRewardedAd() {
    if (kits::AdKit* ads = kit()) {
        ads->loadRewarded(RV_ID);
    }
    log("LoadRewardedAd");
}

bool AdController::showRewardAd(RewardType rewardType, RewardHandler onRewarded) {
    currentRewardType = rewardType;
    onRewarded_ = std::move(onRewarded);
    try {
        DataController::isPlayingAd = true;
        noShowWatched = false;
        placementCache = nameOf(rewardType);
        kits::AdKit* ads = kit();
        // The kit is asked directly, with the same test that makes rewardedState() answer Ready.
        if (ads == nullptr || !ads->isRewardedReady(RV_ID)) {
            return false;
        }
        soundOn(engine(), false);
        PanelStack::current().open(Panel::SponsorBreak);
        ads->showRewarded(RV_ID);
        if (auto* events = SocialEventLogController::instance(engine())) {
            events->logAdView(nameOf(rewardType));
        }
        currentShowingAdType = AdType::RV;
        return true;
    } catch (const std::exception& e) {
        spdlog::warn("advertisements: showing one failed: {}", e.what());
        return false;
    }
}

AdController::RewardedState AdController::rewardedState() const {
    const kits::AdKit* ads = kit();
    if (ads == nullptr || RV_ID.empty() || !ads->enabled()) {
        return RewardedState::Off;
    }
    return ads->isRewardedReady(RV_ID) ? RewardedState::Ready : RewardedState::Loading;
}

void AdController::showInterstitialAd() {
    spdlog::debug("showInterstitialAd");
}

void AdController::giveReward() {
    // Taken out first: one reward per request, even if the handler asks for another.
    if (RewardHandler reward = std::exchange(onRewarded_, {})) {
        reward();
    }
    // Only reported here, not applied: the handler above has already paid. An OfflineEarning break
    // logs 3, the other types 0.
    const int multiplier = currentRewardType == RewardType::OfflineEarning ? 3 : 0;
    postAdWatchCleanUps();
    if (auto* events = SocialEventLogController::instance(engine())) {
        // Read after the handler ran, so the logged total includes whatever the reward added to
        // these stocks at once.
        const double arsenal =
            DataController::wood + DataController::plastic + DataController::metal;
        events->logIncentReward(std::to_string(DataController::boatLevel.get()),
                                fmt::format("{}", arsenal), nameOf(currentRewardType),
                                std::to_string(multiplier));
    }
}

// The common end of a break. One that is earned comes through here twice, first from giveReward
// and again when the advertisement hides, so each step must set a state and not flip it.
void AdController::postAdWatchCleanUps() {
    PanelStack::current().close(Panel::SponsorBreak);
    DataController::isPlayingAd = false;
    DataController::isJustFinishedAd = true;
    // Restores the player's own setting: with sound switched off in the game, the end of a break
    // does not turn it on.
    soundOn(engine(), DataController::soundOn);
    interstitialsTimer = 0.0f;
    log("postAdWatchCleanUps");
}

void AdController::handleError() {
    // Load failures also arrive while the player is simply playing; with isPlayingAd false they
    // must not touch the panel, the sound or the timer.
    if (currentRewardType != RewardType::NA && DataController::isPlayingAd) {
        postAdWatchCleanUps();
        log("handleError");
    }
}

}  // namespace raft::game
