#pragma once

#include <memory>
#include <set>
#include <string>

#include "kits/ad_kit.hpp"

namespace raft::kits {

// The advertising kit of the desktop game: a sponsor break. A load is ready in a moment; a
// shown break is a card over the whole game that counts down its seconds and grants the
// reward when it has run, or ends without one when the player closes it early. It is drawn
// by the game's own renderer, so it works in a window and headless alike.
class SponsorBreakKit : public AdKit {
  public:
    struct Options {
        bool enabled = true;       // false: no load ever completes, so nothing is ever ready
        float loadSeconds = 1.2f;  // a load completes (or fails) after this much time
        float shortestBreak = 15.0f;
        float longestBreak = 30.0f;
    };

    explicit SponsorBreakKit(Options options);
    ~SponsorBreakKit() override;

    void setSdkKey(const std::string& key) override { sdkKey_ = key; }
    void initialise() override;
    void loadVariables() override;
    void loadInterstitial(const std::string& adUnit) override;
    void loadRewarded(const std::string& adUnit) override;
    bool isRewardedReady(const std::string& adUnit) const override;
    void showRewarded(const std::string& adUnit) override;
    bool enabled() const override { return options_.enabled; }
    void attachTo(engine::Engine& engine) override;
    void failNextLoad() override { failNextLoad_ = true; }
    void closeNextEarly() override { closeNextEarly_ = true; }

    // Whether a break is on screen, and the seconds it has left.
    bool showing() const;
    float secondsLeft() const;
    // The player's close button.
    void closeEarly();

    struct Runner;  // the behaviour that keeps the kit's time

  private:
    friend struct Runner;
    void tick(float seconds);
    void showCountdown();
    void finish(bool rewarded);

    Options options_;
    std::string sdkKey_;
    engine::Engine* engine_ = nullptr;
    Runner* runner_ = nullptr;
    bool failNextLoad_ = false;
    bool closeNextEarly_ = false;
    std::set<std::string> ready_;
    struct Pending;
    std::unique_ptr<Pending> pending_;
};

}  // namespace raft::kits
