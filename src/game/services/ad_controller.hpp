#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/single_instance.hpp"

namespace raft::kits {
class AdKit;
}

namespace raft::game {

// The game's one contact with the advertising kit: keeps a rewarded and an interstitial
// advertisement loaded, shows a rewarded one when a panel asks, hands the reward back to
// whatever that panel registered with its request, and silences the game while one plays.
// No interstitial is ever shown.
class AdController : public engine::SingleInstance<AdController> {
  public:
    enum class RewardType : std::int32_t {
        NA = -1,
        OfflineEarning = 0,
        RepairUI = 1,
        BareBoneTest = 100
    };
    enum class AdType : std::int32_t { RV = 0, INTER = 1 };
    enum class GDPR_Required_Status : std::int32_t { loading = 0, Yes = 1, No = 2, Unknown = 3 };
    // Whether a rewarded break can play now: one is loaded; one is on its way (the kit is
    // starting, a load is running, or a failed one waits for its retry); or none ever will
    // in this run (advertisements off, no ad unit, no kit).
    enum class RewardedState { Ready, Loading, Off };

    static const char* nameOf(RewardType type);

    // Set by the scene from the run's settings; never written in code.
    std::string iOS_SDK_Key;
    std::string iOS_RV_Key;
    std::string iOS_Inter_Key;
    std::string ANDROID_SDK_Key;
    std::string ANDROID_RV_Key;
    std::string ANDROID_Inter_Key;
    std::string SDK_KEY;
    std::string INTER_ID;
    std::string RV_ID;
    bool isRewardAdReady = false;
    bool isInterstitialAdReady = false;
    bool showINTER = false;
    float interstitialsTimer = 0.0f;
    float min_INTER_Interval = 0.0f;
    bool noShowWatched = false;
    RewardType currentRewardType = RewardType::NA;
    AdType currentShowingAdType = AdType::RV;
    std::string placementCache;

    // Runs once the player has earned the reward of the advertisement it was asked with;
    // never for one closed early or never shown.
    using RewardHandler = std::function<void()>;

    // Whether one started. The handler replaces any of an earlier request.
    bool showRewardAd(RewardType rewardType, RewardHandler onRewarded = {});
    // Asked every frame by the offers on screen, so it only looks, never loads.
    RewardedState rewardedState() const;
    void showInterstitialAd();
    bool canShowInterstitialAd() const { return false; }
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void postAdWatchCleanUps();

    void onCreated() override;
    void onStart() override;
    void onFrame(float deltaTime) override;
    void onDestroyed() override;

  private:
    RewardHandler onRewarded_;

    kits::AdKit* kit() const;
    void LoadInterstitial();
    void LoadRewardedAd();
    void giveReward();
    void handleError();
    void log(const std::string& message) const;
};

}  // namespace raft::game
