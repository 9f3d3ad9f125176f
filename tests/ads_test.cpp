/*
 * Plays the whole game up to its advertising offers and checks what each outcome does to stock,
 * raft health, sound and flags. The first tests use a recording kit and fire its events by hand;
 * the later ones use the sponsor break, which loads, plays and retries as frames pass. The last
 * fixture builds its kits from a scratch directory, as a new install would. A request can only
 * show something once the kit has started and a load has completed, so most tests bring that about
 * first. The waits in the scripts are chosen around load, break and retry times, and shortening
 * one can change what a test proves.
 */
#include <gtest/gtest.h>

#include "game_fixture.hpp"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/game_app.hpp"
#include "app/options.hpp"
#include "app/run_kits.hpp"
#include "engine/audio_source.hpp"
#include "engine/button.hpp"
#include "engine/engine.hpp"
#include "engine/label.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"
#include "game/offline/offline_controller.hpp"
#include "game/raft/raft_item.hpp"
#include "game/raft/ui_controller_repair.hpp"
#include "game/screens/ui_controller.hpp"
#include "game/services/ad_controller.hpp"
#include "game/services/sound_controller.hpp"
#include "game/state/data_controller.hpp"
#include "kits/ad_kit.hpp"
#include "kits/social_kit.hpp"
#include "kits/sponsor_break_kit.hpp"
#include "scratch_dir.hpp"
#include "tuning/tuning.hpp"

using raft::app::GameApp;
using raft::game::AdController;
using raft::game::DataController;
using raft::game::OfflineController;
using raft::kits::EventParameters;
using RewardType = AdController::RewardType;

namespace {

using raft::test::kitsWithAdUnits;

// The whole game with a recording advertising kit whose events the test fires.
struct AdsTest : ::testing::Test {
    // The save store is in memory, so no test starts from a save that another left on disk.
    GameApp app{raft::device::SaveStore::openInMemory(), *raft::device::Culture::named("en-US"), 29,
                kitsWithAdUnits()};
    AdController* ads = nullptr;

    AdsTest() {
        raft::test::runUntilMainScene(app);
        app.frames(2);
        // Looked up only after the main scene is running and has had two frames.
        ads = AdController::instance(app.engine());
    }
    raft::kits::RecordingAdKit& kit() {
        // A cast to a reference throws when the kit is of another type, so a wrong setup fails
        // here and not later through a null pointer.
        return dynamic_cast<raft::kits::RecordingAdKit&>(*app.kits().ads);
    }
    raft::kits::RecordingSocialKit& social() {
        return dynamic_cast<raft::kits::RecordingSocialKit&>(*app.kits().social);
    }
    // The kit reports that it has started and the rewarded advertisement has loaded.
    void kitReady() {
        kit().events.initialised({"NotApplicable"});
        // The unit is marked ready before the event fires, so whatever the event sets off already
        // finds it ready.
        kit().ready.insert("rv-unit");
        kit().events.rewardedLoaded("rv-unit");
    }
    bool soundPlaying() {
        // The music object's active flag stands for the sound being on.
        return raft::game::SoundController::instance(app.engine())->BGM->sceneObject().activeSelf();
    }
    // The pointers lead into the recorder's own list, so they must be used before that list is
    // cleared or more events are recorded.
    std::vector<const raft::kits::RecordingSocialKit::Event*> eventsNamed(const std::string& n) {
        std::vector<const raft::kits::RecordingSocialKit::Event*> found;
        for (const auto& e : social().events) {
            if (e.name == n) {
                found.push_back(&e);
            }
        }
        return found;
    }
    void openOfflinePanel() {
        // An hour away from the game: the last-played time is stamped, focus is lost, the clock
        // moves on 3600 s and focus returns. A frame runs after each focus change so that the game
        // can act on it. The clock is moved by hand, so no real time passes.
        DataController::updateLastPlayedTimeStamp();
        app.engine().setFocus(false);
        app.frames(1);
        app.device().clock().advance(raft::device::Clock::spanOf(3600.0));
        app.engine().setFocus(true);
        app.frames(1);
        // A failed ASSERT returns from this helper only; the test that called it still runs on.
        ASSERT_TRUE(OfflineController::instance(app.engine())->offlineUI->activeSelf());
    }
};

TEST_F(AdsTest, StartsTheKitWithTheSettingsAndKeepsBothFormatsLoading) {
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(kit().sdkKey, "key-from-settings");
    EXPECT_EQ(kit().initialiseCalls, 1);
    // Must be checked before the event below, which is what sets the first loads off.
    EXPECT_TRUE(kit().rewardedLoads.empty()) << "nothing loads before the kit has started";
    kit().events.initialised({"NotApplicable"});
    EXPECT_EQ(kit().rewardedLoads, std::vector<std::string>{"rv-unit"});
    EXPECT_EQ(kit().interstitialLoads, std::vector<std::string>{"inter-unit"});
    EXPECT_EQ(kit().variableLoads, 1);
    kit().events.interstitialLoaded("inter-unit");
    EXPECT_FALSE(ads->canShowInterstitialAd()) << "no interstitial is ever shown";
    // About ten seconds at sixty frames a second, so that a change brought on by time alone would
    // show too.
    app.frames(600);
    EXPECT_FALSE(ads->canShowInterstitialAd());
}

TEST_F(AdsTest, ARequestWithNothingReadyOnlyMarksItself) {
    // The kit has started but no load is reported, so the request that follows finds nothing to
    // show.
    kit().events.initialised({"NotApplicable"});
    EXPECT_FALSE(ads->showRewardAd(RewardType::OfflineEarning));
    EXPECT_EQ(ads->currentRewardType, RewardType::OfflineEarning);
    EXPECT_EQ(ads->placementCache, "OfflineEarning");
    // The request is refused and yet stays marked as open, while the sound goes on and no view is
    // reported. A load that fails later clears the mark, as
    // AFailedLoadIsRetriedAfterThreeSecondsAndClosesAnOpenRequest checks.
    EXPECT_TRUE(DataController::isPlayingAd);
    EXPECT_TRUE(soundPlaying());
    EXPECT_TRUE(eventsNamed("af_ad_view").empty());
    EXPECT_TRUE(kit().shown.empty());
}

TEST_F(AdsTest, ACompletedAdvertisementRewardsThePanelThatAskedOnce) {
    // `location` is expected in two events, as the type of the advertisement viewed and as the
    // place of the reward. Only the offline offer reports a multiplier other than 0.
    struct Case {
        RewardType type;
        const char* location;
        const char* multiplier;
    };
    for (const Case c :
         {Case{RewardType::OfflineEarning, "OfflineEarning", "3"},
          Case{RewardType::RepairUI, "RepairUI", "0"},
          Case{RewardType::BareBoneTest, "BareBoneTest", "0"}, Case{RewardType::NA, "NA", "0"}}) {
        // All four rounds share one app, and the checks below expect exactly one event of a name,
        // so the events of the round before must go.
        social().events.clear();
        kitReady();
        double offered = 0.0;
        if (c.type == RewardType::OfflineEarning) {
            openOfflinePanel();
            // Read before the press, because the reward multiplies this same field in place.
            offered = OfflineController::instance(app.engine())->offlineWood;
            OfflineController::instance(app.engine())->RV_OnClick();
        } else if (c.type == RewardType::RepairUI) {
            // Lowered to 30 so that the 100 checked at the end of the round can only come from the
            // reward.
            DataController::SetRaftItemHealth(0, 30);
            // The panel is not opened here, so the item it would repair is set by hand.
            raft::game::UIController_Repair::instance(app.engine())->currentRepairType =
                raft::game::RaftItem::ItemType::Pole;
            raft::game::UIController_Repair::instance(app.engine())->RV_OnClick();
        } else {
            // These two types have no panel in this test, so the controller is asked directly.
            ASSERT_TRUE(ads->showRewardAd(c.type));
        }
        ASSERT_EQ(kit().shown.back(), "rv-unit") << c.location;
        EXPECT_FALSE(soundPlaying()) << "silent while it plays";
        ASSERT_EQ(eventsNamed("af_ad_view").size(), 1u);
        EXPECT_EQ(eventsNamed("af_ad_view")[0]->parameters,
                  (EventParameters{{"af_currency", "USD"}, {"af_adrev_ad_type", c.location}}));

        // The reward comes first and the closing second. ClosedEarlyGrantsNothingAndLoadsTheNext
        // fires the closing without the reward, and nothing is granted there.
        kit().events.rewardedReceivedReward("rv-unit", {"reward", 1.0});
        kit().events.rewardedHidden("rv-unit");
        EXPECT_TRUE(soundPlaying()) << "back to the stored setting";
        EXPECT_FALSE(DataController::isPlayingAd);
        EXPECT_TRUE(DataController::isJustFinishedAd);
        const auto rewards = eventsNamed("incent_reward");
        // One event in spite of two callbacks: the closing must not report the reward a second
        // time.
        ASSERT_EQ(rewards.size(), 1u) << c.location;
        const EventParameters& p = rewards[0]->parameters;
        ASSERT_EQ(p.size(), 4u);
        // The parameters are compared by position, so their order is part of what is tested. For
        // the first two only the names are checked, not the values.
        EXPECT_EQ(p[0].first, "player_level");
        EXPECT_EQ(p[1].first, "arsenal");
        EXPECT_EQ(p[2], (std::pair<std::string, std::string>{"video_location", c.location}));
        EXPECT_EQ(p[3], (std::pair<std::string, std::string>{"cash_multiplier", c.multiplier}));
        if (c.type == RewardType::OfflineEarning) {
            auto* offline = OfflineController::instance(app.engine());
            EXPECT_EQ(offline->offlineWood, offered * 3.0);
            EXPECT_FALSE(offline->RV_Button->activeSelf());
            // Closed so that the next round does not begin with this panel still open.
            offline->closeOfflineUIOnClick();
        } else if (c.type == RewardType::RepairUI) {
            EXPECT_EQ(DataController::GetRaftItemHealth(0), 100);
        }
    }
}

TEST_F(AdsTest, ClosedEarlyGrantsNothingAndLoadsTheNext) {
    kitReady();
    openOfflinePanel();
    auto* offline = OfflineController::instance(app.engine());
    const double offered = offline->offlineWood;
    // Counted after kitReady(), which has set off a load already; the check below is for exactly
    // one more.
    const std::size_t loads = kit().rewardedLoads.size();
    offline->RV_OnClick();
    // A click followed by the closing, with no reward event between them, is how a break left
    // early looks to the game.
    kit().events.rewardedClicked("rv-unit");
    kit().events.rewardedHidden("rv-unit");
    EXPECT_EQ(offline->offlineWood, offered);
    EXPECT_TRUE(offline->RV_Button->activeSelf()) << "the offer stays";
    EXPECT_TRUE(offline->offlineUI->activeSelf());
    EXPECT_TRUE(soundPlaying());
    EXPECT_EQ(kit().rewardedLoads.size(), loads + 1);
    ASSERT_EQ(eventsNamed("af_ad_click").size(), 1u);
    // The placement is the second parameter here, as it is in af_ad_view.
    EXPECT_EQ(eventsNamed("af_ad_click")[0]->parameters[1].second, "OfflineEarning");
    EXPECT_TRUE(eventsNamed("incent_reward").empty());
}

TEST_F(AdsTest, AFailedLoadIsRetriedAfterThreeSecondsAndClosesAnOpenRequest) {
    kit().events.initialised({"NotApplicable"});
    // Nothing is ready, so the call shows nothing and only leaves an open request for the failed
    // load to close.
    ads->showRewardAd(RewardType::RepairUI);
    ASSERT_TRUE(DataController::isPlayingAd);
    const std::size_t loads = kit().rewardedLoads.size();
    kit().events.rewardedLoadFailed("rv-unit", 3);
    EXPECT_FALSE(DataController::isPlayingAd) << "the open request is cleaned up";
    // 170 frames are about 2.8 s at sixty a second and 190 about 3.2 s, so the two checks stand on
    // either side of the three-second retry.
    app.frames(170);
    EXPECT_EQ(kit().rewardedLoads.size(), loads);
    app.frames(20);
    EXPECT_EQ(kit().rewardedLoads.size(), loads + 1);
    // A failure to display reloads at once.
    kit().events.rewardedFailedToDisplay("rv-unit", 5);
    // Two more than at the start: one from the retry and one from this event, with no frame run in
    // between.
    EXPECT_EQ(kit().rewardedLoads.size(), loads + 2);
}

TEST_F(AdsTest, EachInterstitialEventCleansUpAndLoadsAsItShould) {
    kit().events.initialised({"NotApplicable"});
    // Both load counts are measured from just before the event, so the second includes the first.
    // "hidden" is 1 and 1, one load at once and no more later; "load failed" is 0 and 1, the retry
    // alone.
    struct Case {
        const char* name;
        std::function<void(raft::kits::AdKit::Events&)> fire;
        bool cleansUp;
        std::size_t loadsAtOnce;
        std::size_t loadsAfterThreeSeconds;
    };
    const std::vector<Case> cases = {
        {"loaded", [](auto& e) { e.interstitialLoaded("inter-unit"); }, false, 0, 0},
        {"load failed", [](auto& e) { e.interstitialLoadFailed("inter-unit", 2); }, true, 0, 1},
        {"failed to display", [](auto& e) { e.interstitialFailedToDisplay("inter-unit", 2); }, true,
         1, 1},
        {"displayed", [](auto& e) { e.interstitialDisplayed("inter-unit"); }, false, 0, 0},
        {"hidden", [](auto& e) { e.interstitialHidden("inter-unit"); }, true, 1, 1},
        {"clicked", [](auto& e) { e.interstitialClicked("inter-unit"); }, false, 0, 0},
    };
    for (const Case& c : cases) {
        // An open rewarded request, with the sound off as if one were playing.
        ads->showRewardAd(RewardType::RepairUI);
        // Turned off by hand, since a request with nothing ready leaves the sound on. Its coming
        // back then shows that the event cleaned up.
        raft::game::SoundController::instance(app.engine())->toggleSound(false);
        const std::size_t loads = kit().interstitialLoads.size();
        c.fire(kit().events);
        // Cleaning up closes the open request, so isPlayingAd must be the opposite of `cleansUp`.
        EXPECT_EQ(!DataController::isPlayingAd, c.cleansUp) << c.name;
        EXPECT_EQ(soundPlaying(), c.cleansUp) << c.name;
        EXPECT_EQ(kit().interstitialLoads.size(), loads + c.loadsAtOnce) << c.name;
        // About 3.3 s, just past the three-second retry.
        app.frames(200);
        EXPECT_EQ(kit().interstitialLoads.size(), loads + c.loadsAfterThreeSeconds) << c.name;
        EXPECT_FALSE(ads->canShowInterstitialAd());
        // Events that don't clean up leave the request open and the sound off; this closes it so
        // that the next case starts from the same state.
        ads->postAdWatchCleanUps();
    }
    // Read after all the cases, so these are flags that the loaded and clicked events set and
    // nothing later cleared. The ready flag is on although canShowInterstitialAd() was false in
    // each case.
    EXPECT_TRUE(ads->isInterstitialAdReady);
    EXPECT_TRUE(ads->noShowWatched) << "a click marks the view as watched";
}

TEST(AdsWithoutUnits, AnEmptyRewardedUnitIsNeverLoaded) {
    raft::kits::KitSet noUnits;
    // With both unit names empty, the start event further down must set off no load of either
    // format.
    noUnits.settings.rewardedAdUnit.clear();
    noUnits.settings.interstitialAdUnit.clear();
    GameApp app{raft::device::SaveStore::openInMemory(), *raft::device::Culture::named("en-US"), 3,
                std::move(noUnits)};
    raft::test::runUntilMainScene(app);
    app.frames(2);
    auto& kit = dynamic_cast<raft::kits::RecordingAdKit&>(*app.kits().ads);
    kit.events.initialised({"NotApplicable"});
    EXPECT_TRUE(kit.rewardedLoads.empty());
    EXPECT_TRUE(kit.interstitialLoads.empty());
    // Refused at once, as there is no unit that could be ready.
    EXPECT_FALSE(AdController::instance(app.engine())->showRewardAd(RewardType::RepairUI));
}

// --- the desktop's sponsor break, through the panels as a player meets it -------------

struct SponsorBreakTest : ::testing::Test {
    GameApp app{raft::device::SaveStore::openInMemory(), *raft::device::Culture::named("en-US"), 31,
                kitsWithAdUnits(std::make_unique<raft::kits::SponsorBreakKit>(
                    raft::kits::SponsorBreakKit::Options{}))};
    OfflineController* offline = nullptr;

    SponsorBreakTest() {
        raft::test::runUntilMainScene(app);
        // 120 frames are two seconds at sixty a second, against the 1.2 s or so that a load takes.
        // No event is fired by hand in this fixture: the kit moves on with the frames.
        app.frames(120);  // the kit starts and its first load completes
        offline = OfflineController::instance(app.engine());
    }
    raft::kits::SponsorBreakKit& kit() {
        return dynamic_cast<raft::kits::SponsorBreakKit&>(*app.kits().ads);
    }
};

TEST_F(SponsorBreakTest, TheTripleButtonPlaysABreakToItsEnd) {
    raft::test::runScriptText(app,
                              "focus lost\nclock +7200\nfocus gained\nwait 1\n"
                              "click offlineAdButton\nwait 1\n");
    ASSERT_TRUE(kit().showing());
    // Read while the break is showing, before its reward has been paid.
    const double offered = offline->offlineWood;
    // One second of the break has gone by now. At most 30 s may be left, so the wait of 31 s below
    // outlasts a break of any length allowed here.
    EXPECT_GE(kit().secondsLeft(), 13.0f);
    EXPECT_LE(kit().secondsLeft(), 30.0f);
    raft::test::runScriptText(app, "wait 31\n");
    EXPECT_FALSE(kit().showing());
    EXPECT_EQ(offline->offlineWood, offered * 3.0);
    EXPECT_FALSE(offline->RV_Button->activeSelf());
}

TEST_F(SponsorBreakTest, ABreakClosedEarlyOrNotReadyGrantsNothing) {
    raft::test::runScriptText(app, "focus lost\nclock +7200\nfocus gained\nwait 1\n");
    const double offered = offline->offlineWood;
    // Each step gives only whether a break shows after it. The offer and its button must come
    // through all of them unchanged.
    struct Step {
        const char* script;
        bool showing;
    };
    // The next load fails: the break closed early asks for one, and it is retried 3 s later.
    kit().failNextLoad();
    // Counted from the press on the close button, the later clicks come at about 0.5, 3 and 7.5 s.
    // Even a load that failed as late as 3 s would be retried at 6 s and be ready at 7.2 s, in
    // time for the last click.
    const std::vector<Step> steps = {
        {"click offlineAdButton\nwait 2\n", true},
        {"click adCloseButton\nwait 0.5\n", false},            // closed by the player
        {"click offlineAdButton\nwait 0.5\n", false},          // still loading: not ready
        {"wait 2\nclick offlineAdButton\nwait 0.5\n", false},  // the load failed
        {"wait 4\nclick offlineAdButton\nwait 0.5\n", true},   // the retry loaded one
    };
    // The steps run on in one game, each relying on the state the one before has left, so they
    // can't be reordered.
    for (const Step& step : steps) {
        raft::test::runScriptText(app, step.script);
        EXPECT_EQ(kit().showing(), step.showing) << step.script;
        EXPECT_EQ(offline->offlineWood, offered) << step.script;
        EXPECT_TRUE(offline->RV_Button->activeSelf());
    }
}

TEST_F(SponsorBreakTest, AScriptCanHaveTheNextBreakClosedEarly) {
    // The order to close early is given before the click, so that it is in force when the break
    // starts. The break is still showing after half a second and gone a second later.
    raft::test::runScriptText(app,
                              "focus lost\nclock +7200\nfocus gained\nwait 1\n"
                              "ad close-next-early\nclick offlineAdButton\nwait 0.5\n");
    EXPECT_TRUE(kit().showing());
    const double offered = offline->offlineWood;
    raft::test::runScriptText(app, "wait 1\n");
    EXPECT_FALSE(kit().showing());
    EXPECT_EQ(offline->offlineWood, offered);
    EXPECT_TRUE(offline->RV_Button->activeSelf());
}

TEST(SponsorBreakOff, WithAdvertisementsOffNothingIsEverReady) {
    raft::kits::SponsorBreakKit::Options off;
    off.enabled = false;
    GameApp app{raft::device::SaveStore::openInMemory(), *raft::device::Culture::named("en-US"), 7,
                kitsWithAdUnits(std::make_unique<raft::kits::SponsorBreakKit>(off))};
    raft::test::runUntilMainScene(app);
    // Ten seconds is far longer than a load takes, so the refusal below can't be put down to a
    // load still under way.
    app.frames(600);
    EXPECT_FALSE(AdController::instance(app.engine())->showRewardAd(RewardType::OfflineEarning));
    // Another second, in case the refused request should open a break late.
    app.frames(60);
    EXPECT_FALSE(dynamic_cast<raft::kits::SponsorBreakKit&>(*app.kits().ads).showing());
}

// --- a fresh install as `raft` starts it: kits from the data directory --------------------

// How an offer that needs a break looks: whether it takes a press, its colour and the line
// under it.
struct OfferLook {
    bool takesPresses = false;
    raft::engine::Colour colour;
    std::string note;
};

OfferLook lookOf(raft::engine::SceneObject* button) {
    if (button == nullptr) {
        // An ASSERT can't be used in a function that returns a value. The failure is recorded
        // here, and a blank look lets the caller's remaining checks run without a null pointer.
        ADD_FAILURE() << "no button";
        return {};
    }
    // A button without a "Sub" child gives an empty note, while the Button and Sprite behaviours
    // must be there, as they are used unchecked.
    const auto* sub = button->findChild("Sub");
    return {button->getBehaviour<raft::engine::Button>()->interactable,
            button->getBehaviour<raft::engine::Sprite>()->colour,
            sub != nullptr ? sub->getBehaviour<raft::engine::Label>()->text : ""};
}

// Initialised before main(), which works because defaults() builds its Tuning on first call. The
// palette key is checked at compile time.
const OfferLook live{true, raft::tuning::Tuning::defaults().colour("palette.buyGreen"),
                     "watch an ad"};

struct FreshInstallTest : ScratchDirTest {
    FreshInstallTest() : ScratchDirTest("raft-ads") {}

    std::unique_ptr<GameApp> app;
    raft::kits::SponsorBreakKit* kit = nullptr;

    void start(const raft::app::Options& options = {}) {
        app = std::make_unique<GameApp>(raft::device::SaveStore::openInMemory(),
                                        *raft::device::Culture::named("en-US"), 41,
                                        raft::app::makeRunKits(options, dir, false));
        raft::test::runUntilMainScene(*app);
        // `kit` only borrows from `app`, so it is good until the app is reset or start() runs
        // again. The cast gives null for a kit of another type, which the next line reports.
        kit = dynamic_cast<raft::kits::SponsorBreakKit*>(app->kits().ads.get());
        ASSERT_NE(kit, nullptr);
    }
    void run(const std::string& script) { raft::test::runScriptText(*app, script); }
    OfferLook triple() { return lookOf(OfflineController::instance(app->engine())->RV_Button); }
    // Null when the panel, its card or the button is missing; lookOf() turns that into a test
    // failure.
    raft::engine::SceneObject* freeRepairButton() {
        auto* panel = raft::game::UIController_Repair::instance(app->engine())->UI;
        auto* card = panel != nullptr ? panel->findChild("Card") : nullptr;
        return card != nullptr ? card->findChild("repairAdButton") : nullptr;
    }
    // The repair panel open for a pole at 40 %, with no stock to pay for it.
    void openRepairPanel() {
        DataController::SetRaftItemHealth(static_cast<int>(raft::game::RaftItem::ItemType::Pole),
                                          40);
        // With no wood to pay with, a pole that ends up at 100 must have been repaired through the
        // free offer.
        DataController::wood = 0.0;
        // Set before the panel is shown, so that the panel opens for the pole.
        raft::game::UIController_Repair::instance(app->engine())->currentRepairType =
            raft::game::RaftItem::ItemType::Pole;
        raft::game::UIController::instance(app->engine())->ShowRepairUI();
        app->frames(1);
    }
    int poleHealth() {
        return DataController::GetRaftItemHealth(
            static_cast<int>(raft::game::RaftItem::ItemType::Pole));
    }
};

TEST_F(FreshInstallTest, WithNoSettingsFileBothOffersPlayABreakAndPay) {
    ASSERT_FALSE(std::filesystem::exists(dir / "settings.json"));
    start();
    // The two seconds before focus is lost let the first break load, so that the offer is live
    // when the panel opens.
    run("wait 2\nfocus lost\nclock +7200\nfocus gained\n");
    auto* offline = OfflineController::instance(app->engine());
    ASSERT_TRUE(offline->offlineUI->activeSelf());
    // Both stocks are noted before the click, since the reward triples them in place.
    const double wood = offline->offlineWood;
    const double metal = offline->offlineMetal;
    run("click offlineAdButton\nwait 1\n");
    EXPECT_TRUE(kit->showing()) << "the sponsor break needs no publisher's ad unit";
    run("wait 31\n");
    EXPECT_FALSE(kit->showing());
    EXPECT_EQ(offline->offlineWood, wood * 3.0);
    EXPECT_EQ(offline->offlineMetal, metal * 3.0);
    EXPECT_FALSE(offline->RV_Button->activeSelf()) << "once per start";
    // The offline panel has to be out of the way before the repair panel is opened and pressed.
    run("click offlineCloseButton\n");

    run("wait 2\n");  // the next break loads
    openRepairPanel();
    const OfferLook repair = lookOf(freeRepairButton());
    EXPECT_TRUE(repair.takesPresses);
    EXPECT_EQ(repair.note, "watch an ad");
    run("click repairAdButton\nwait 31\n");
    // Up from the 40 that openRepairPanel() set, which shows that the repair offer paid.
    EXPECT_EQ(poleHealth(), 100);
}

TEST_F(FreshInstallTest, WhereNoBreakCanPlayTheOffersAreGreyedWithTheReasonAndDoNothing) {
    struct Case {
        // `name` is only for the failure messages; what differs between cases is the settings text
        // and the flag.
        const char* name;
        const char* settings;  // nullptr: no settings file
        bool noAdsFlag;
    };
    const std::vector<Case> cases = {
        {"--no-ads", nullptr, true},
        {"\"ads\": false", R"({"ads": false})", false},
        {"an empty rewarded ad unit", R"({"rewardedAdUnit": ""})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the file of the case before. Removing a file that isn't there is no error, so
        // the first case passes through here as well.
        std::filesystem::remove(dir / "settings.json");
        if (c.settings != nullptr) {
            // The stream is a temporary, so the file is written out and closed at the end of this
            // statement, before start() reads the directory.
            std::ofstream(dir / "settings.json") << c.settings;
        }
        raft::app::Options options;
        options.noAds = c.noAdsFlag;
        start(options);
        // Five seconds is well beyond a load, so a grey button here means that no break will come,
        // not that one is still loading.
        run("wait 5\nfocus lost\nclock +7200\nfocus gained\n");
        auto* offline = OfflineController::instance(app->engine());
        ASSERT_TRUE(offline->offlineUI->activeSelf());
        const OfferLook triple = this->triple();
        EXPECT_FALSE(triple.takesPresses);
        EXPECT_EQ(triple.colour, raft::tuning::Tuning::defaults().colour("palette.greyedOut"));
        EXPECT_EQ(triple.note, "No break available");
        // The amount before the press, which the press on the greyed button must not change.
        const double wood = offline->offlineWood;
        run("click offlineAdButton\nwait 2\n");
        EXPECT_FALSE(kit->showing());
        EXPECT_EQ(offline->offlineWood, wood);
        // A request made with nothing ready would leave this mark on, so a cleared mark shows that
        // the greyed button made no request.
        EXPECT_FALSE(DataController::isPlayingAd) << "no request is left open";
        EXPECT_TRUE(offline->offlineUI->activeSelf());
        run("click offlineCloseButton\n");

        openRepairPanel();
        const OfferLook repair = lookOf(freeRepairButton());
        EXPECT_FALSE(repair.takesPresses);
        EXPECT_EQ(repair.note, "No break available");
        run("click repairAdButton\nwait 2\n");
        // Still the 40 from openRepairPanel(): the press repaired nothing.
        EXPECT_EQ(poleHealth(), 40);
        // Without this, start() would build the next case's app while this one was still alive,
        // since the old one is only destroyed once the new one is assigned. `kit` points nowhere
        // valid until start() sets it again.
        app.reset();
    }
}

TEST_F(FreshInstallTest, AnOpenPanelFollowsTheBreakFromLoadingToReady) {
    start();
    // Opened at once, before the first break has loaded.
    run("focus lost\nclock +7200\nfocus gained\n");
    // The button is greyed while a break loads just as when none can come; only the note tells the
    // two apart.
    EXPECT_EQ(triple().note, "Loading a break\u2026");
    EXPECT_FALSE(triple().takesPresses);
    run("wait 2\n");
    EXPECT_EQ(triple().note, live.note);
    EXPECT_EQ(triple().colour, live.colour);
    EXPECT_TRUE(triple().takesPresses);

    // A break closed early asks for the next, whose load fails and waits for its retry.
    const double wood = OfflineController::instance(app->engine())->offlineWood;
    // Both orders come before the click. The break closes itself within the 1.5 s, and the load it
    // then asks for is the one that fails.
    run("ad fail-next-load\nad close-next-early\nclick offlineAdButton\nwait 1.5\n");
    ASSERT_FALSE(kit->showing());
    run("wait 1.5\n");  // the load has failed
    // Waiting for a retry shows the same note as a first load, and not "No break available", since
    // a break is still to come.
    EXPECT_EQ(triple().note, "Loading a break\u2026");
    EXPECT_FALSE(triple().takesPresses);
    run("click offlineAdButton\nwait 0.5\n");
    EXPECT_FALSE(kit->showing()) << "a greyed offer takes no press";
    EXPECT_EQ(OfflineController::instance(app->engine())->offlineWood, wood);
    // With the half second above, 4.5 s have passed since the failure was certain, more than the
    // 4.2 s that the retry and its load need.
    run("wait 4\n");  // retried 3 s after the failure, loaded 1.2 s later
    EXPECT_TRUE(triple().takesPresses);
    run("click offlineAdButton\nwait 1\n");
    EXPECT_TRUE(kit->showing());
}

}  // namespace

// The kit's clock after a week of play: a load asked for then must still complete. Kept
// in single precision, a sixtieth of a second no longer moved a clock past 2^19 seconds.
TEST(SponsorBreakKitClock, BreaksStillLoadAfterAWeekOfPlay) {
    // Floats between 2^19 and 2^20 are 0.0625 apart, so adding a sixtieth, about 0.0167, rounds
    // back to where it was. A week is 604800 s, past 2^19 at 524288, so a clock kept in a float
    // would stand still in this test.
    raft::engine::Engine engine{1};
    raft::kits::SponsorBreakKit kit(raft::kits::SponsorBreakKit::Options{});
    kit.attachTo(engine);
    // 168 ticks of an hour each make up the week without running its frames one by one.
    for (int hour = 0; hour < 7 * 24; ++hour) {
        engine.tick(3600.0f);
    }
    // Asked for only after the week has gone by, so that the whole load is timed by the late
    // clock.
    kit.loadRewarded("sponsor-break");
    // Two seconds in steps of a sixtieth, more than a load takes. The steps have to be this small,
    // since a large one would move even a float clock.
    for (int frame = 0; frame < 120; ++frame) {
        engine.tick(1.0f / 60.0f);
    }
    EXPECT_TRUE(kit.isRewardedReady("sponsor-break"));
}
