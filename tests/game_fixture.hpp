#pragma once

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "app/game_app.hpp"
#include "app/script.hpp"
#include "kits/ad_kit.hpp"
#include "kits/kit_set.hpp"
#include "scenes/scenes.hpp"

// What the whole-game tests share: a game from a fresh install whose save lives in memory,
// brought through the loading scene, and QA scripts run on it as a development build would.
namespace raft::test {

inline void runUntilMainScene(app::GameApp& app) {
    for (int frame = 0; frame < 30 && app.engine().activeScene()->name() != scenes::mainSceneName;
         ++frame) {
        app.frame();
    }
}

inline void runScriptText(app::GameApp& app, const std::string& text) {
    auto parsed = app::parseScript(text, true);
    ASSERT_TRUE(std::holds_alternative<app::Script>(parsed));
    const auto error = app::runScript(std::get<app::Script>(parsed), app);
    ASSERT_FALSE(error) << error->message;
}

// Kits for a run with rewarded advertisements configured; the advertising kit is a
// recording one unless another is given, so the test plays the advertisements itself.
inline kits::KitSet kitsWithAdUnits(std::unique_ptr<kits::AdKit> ads = nullptr) {
    kits::KitSet kits;
    kits.settings.adSdkKey = "key-from-settings";
    kits.settings.rewardedAdUnit = "rv-unit";
    kits.settings.interstitialAdUnit = "inter-unit";
    kits.ads = std::move(ads);
    return kits;
}

inline kits::RecordingAdKit& recordingAds(app::GameApp& app) {
    return dynamic_cast<kits::RecordingAdKit&>(*app.kits().ads);
}

// The recording kit reports that it has started and loaded a rewarded advertisement, and a
// frame runs so that an offer on screen goes live, as the player would see it.
inline void adReady(app::GameApp& app) {
    auto& kit = recordingAds(app);
    if (kit.events.initialised) {
        kit.events.initialised({"NotApplicable"});
    }
    kit.ready.insert("rv-unit");
    if (kit.events.rewardedLoaded) {
        kit.events.rewardedLoaded("rv-unit");
    }
    app.frame();
}

// The advertisement the game asked for runs to its end: its reward, then it closes.
inline void watchAdToTheEnd(app::GameApp& app) {
    auto& kit = recordingAds(app);
    ASSERT_FALSE(kit.shown.empty()) << "no advertisement was asked for";
    kit.events.rewardedReceivedReward("rv-unit", {"reward", 1.0});
    kit.events.rewardedHidden("rv-unit");
}

}  // namespace raft::test
