#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace raft::engine {
class Engine;
}

namespace raft::kits {

// The advertising mediation kit. Its events reach the game through `events`, always on the
// main thread, during a frame; subscribing is setting a handler.
class AdKit {
  public:
    // What the kit says when it is ready, including where its consent dialog stands.
    struct Configuration {
        std::string consentDialogState;
    };
    struct Reward {
        std::string label;
        double amount = 0.0;
    };
    using UnitEvent = std::function<void(const std::string& adUnit)>;
    using UnitError = std::function<void(const std::string& adUnit, int errorCode)>;
    struct Events {
        std::function<void(const Configuration&)> initialised;
        std::function<void()> variablesUpdated;
        UnitEvent interstitialLoaded;
        UnitError interstitialLoadFailed;
        UnitError interstitialFailedToDisplay;
        UnitEvent interstitialDisplayed;
        UnitEvent interstitialHidden;
        UnitEvent interstitialClicked;
        UnitEvent rewardedLoaded;
        UnitError rewardedLoadFailed;
        UnitError rewardedFailedToDisplay;
        UnitEvent rewardedDisplayed;
        UnitEvent rewardedClicked;
        UnitEvent rewardedHidden;
        std::function<void(const std::string& adUnit, const Reward&)> rewardedReceivedReward;
    };

    virtual ~AdKit() = default;
    Events events;

    virtual void setSdkKey(const std::string& key) = 0;
    virtual void initialise() = 0;
    virtual void loadVariables() = 0;
    virtual void loadInterstitial(const std::string& adUnit) = 0;
    virtual void loadRewarded(const std::string& adUnit) = 0;
    virtual bool isRewardedReady(const std::string& adUnit) const = 0;
    virtual void showRewarded(const std::string& adUnit) = 0;
    // False when advertisements are switched off for the run: no load ever completes, so
    // an offer that needs one can say so instead of waiting.
    virtual bool enabled() const { return true; }

    // Called once the run's engine exists, before any scene starts.
    virtual void attachTo(engine::Engine& /*engine*/) {}
    // QA hooks, so a script can drive every branch: the next load fails; the next
    // advertisement is closed by the player before its reward.
    virtual void failNextLoad() {}
    virtual void closeNextEarly() {}
};

// Does nothing by itself: a test says when a load completes and what the player does, by
// firing the events, and reads what the game asked for.
class RecordingAdKit : public AdKit {
  public:
    std::string sdkKey;
    int initialiseCalls = 0;
    int variableLoads = 0;
    std::vector<std::string> interstitialLoads;
    std::vector<std::string> rewardedLoads;
    std::vector<std::string> shown;
    std::set<std::string> ready;  // ad units that answer ready

    void setSdkKey(const std::string& key) override { sdkKey = key; }
    void initialise() override { ++initialiseCalls; }
    void loadVariables() override { ++variableLoads; }
    void loadInterstitial(const std::string& adUnit) override {
        interstitialLoads.push_back(adUnit);
    }
    void loadRewarded(const std::string& adUnit) override { rewardedLoads.push_back(adUnit); }
    bool isRewardedReady(const std::string& adUnit) const override {
        return ready.contains(adUnit);
    }
    void showRewarded(const std::string& adUnit) override { shown.push_back(adUnit); }
};

}  // namespace raft::kits
