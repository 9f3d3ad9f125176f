#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/game_app.hpp"
#include "engine/audio_source.hpp"
#include "engine/label.hpp"
#include "game/flow/loading_scene_controller.hpp"
#include "game/services/sound_controller.hpp"
#include "game/state/data_controller.hpp"
#include "game/voyage/travel_controller.hpp"
#include "log_capture.hpp"
#include "scenes/scenes.hpp"
#include "scratch_dir.hpp"

using raft::app::GameApp;
using raft::game::DataController;
using raft::game::SoundController;

namespace {

// Records what the main scene finds in the save when it wakes up.
class SaveProbe : public raft::engine::Behaviour {
  public:
    static inline bool sawSave = false;
    static inline int wakeCount = 0;
    void onCreated() override {
        sawSave = DataController::hasSaveGame && DataController::GetRaftItemHealth(19) == 100;
        ++wakeCount;
    }
};

std::unique_ptr<GameApp> makeApp(std::unique_ptr<raft::device::SaveStore> store) {
    auto app =
        std::make_unique<GameApp>(std::move(store), *raft::device::Culture::named("en-US"), 1);
    app->engine().registerScene(raft::scenes::mainSceneName, [](raft::engine::Scene& scene) {
        raft::scenes::buildMainScene(scene);
        scene.createObject("probe").addBehaviour<SaveProbe>();
    });
    return app;
}

// The percentage label's texts, one per frame, until the main scene takes over.
std::vector<std::string> runLoading(GameApp& app) {
    std::vector<std::string> texts;
    for (int frame = 0; frame < 30 && app.engine().activeScene()->name() == "Loading"; ++frame) {
        app.frame();
        if (auto* label = app.engine().findByName("LoadingPercentage")) {
            texts.push_back(label->getBehaviour<raft::engine::Label>()->text);
        }
    }
    return texts;
}

}  // namespace

TEST(Startup, FreshInstallWritesANewGameBeforeTheMainSceneStarts) {
    SaveProbe::sawSave = false;
    SaveProbe::wakeCount = 0;
    auto app = makeApp(raft::device::SaveStore::openInMemory());
    const auto labels = runLoading(*app);

    EXPECT_EQ(app->engine().activeScene()->name(), "Main");
    EXPECT_EQ(SaveProbe::wakeCount, 1);
    EXPECT_TRUE(SaveProbe::sawSave);
    EXPECT_EQ(app->engine().time().targetFrameRate, 60);
    EXPECT_TRUE(DataController::soundOn);
    EXPECT_TRUE(DataController::vibrateOn);
    EXPECT_TRUE(app->device().store().plain().has("loadingSceneName"));
    // The label counts up in whole percent and the main scene takes over at 90%.
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.back(), "90%");
    EXPECT_TRUE(std::is_sorted(
        labels.begin(), labels.end(),
        [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); }));

    // The sound switch came along and still works.
    SoundController* sound = SoundController::instance(app->engine());
    ASSERT_NE(sound, nullptr);
    sound->toggleSound(false);
    EXPECT_FALSE(sound->BGM->sceneObject().activeSelf());
    EXPECT_FALSE(sound->SFX1->isPlaying());
    sound->toggleSound(true);
    EXPECT_TRUE(sound->BGM->isPlaying());
}

TEST(Startup, LaterStartWritesOnlyTheLoadingKeyAndTheStampAndHearsTheStoredSetting) {
    struct Case {
        const char* name;
        std::optional<bool> soundOn;  // nullopt: the setting is not in the save
        bool heard;
    };
    // A save that lost the setting outside the game plays, as a new game does.
    const std::vector<Case> cases = {
        {"on", true, true}, {"off", false, false}, {"not stored", std::nullopt, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = raft::device::SaveStore::openInMemory();
        auto& saved = store->protectedValues();
        saved.setBool("hasSaveGame", true);
        if (c.soundOn) {
            saved.setBool("soundOn", *c.soundOn);
        }
        saved.setDouble("wood", 12.5);
        auto before = saved.values();

        auto app = makeApp(std::move(store));
        runLoading(*app);

        EXPECT_EQ(app->engine().activeScene()->name(), "Main");
        // Play has begun, so the moment of the last play is kept fresh; nothing else changes.
        auto after = app->device().store().protectedValues().values();
        EXPECT_EQ(after.erase("lastPlayedTimeStamp"), 1u);
        EXPECT_EQ(after.erase("lastPlayedTimeStampUtc"), 1u);
        EXPECT_EQ(after, before);
        EXPECT_EQ(app->device().store().plain().getText("loadingSceneName"), "");
        EXPECT_TRUE(app->device().store().plain().has("loadingSceneName"));
        // From the first frame of play the music and effects follow the player's setting.
        const SoundController* sound = SoundController::instance(app->engine());
        EXPECT_EQ(sound->BGM->sceneObject().activeSelf(), c.heard);
        EXPECT_EQ(sound->SFX1->sceneObject().activeSelf(), c.heard);
        EXPECT_EQ(sound->BGM->isPlaying(), c.heard);
    }
}

TEST(Startup, PercentageHasNoDecimals) {
    using raft::game::LoadingSceneController;
    const std::vector<std::pair<float, std::string>> cases = {
        {0.0f, "0%"}, {0.456f, "46%"}, {0.3f, "30%"}, {0.9f, "90%"}, {1.0f, "100%"}};
    for (const auto& [progress, text] : cases) {
        EXPECT_EQ(LoadingSceneController::percentageText(progress), text) << progress;
    }
}

TEST(Startup, WhileTheMainSceneLoadsAsleepItsControllersDoNotAnswer) {
    using raft::game::TravelController;
    auto app = makeApp(raft::device::SaveStore::openInMemory());
    int loadingFrames = 0;
    for (int frame = 0; frame < 30 && app->engine().activeScene()->name() == "Loading"; ++frame) {
        app->frame();
        if (app->engine().activeScene()->name() == "Loading") {
            ++loadingFrames;
            EXPECT_EQ(TravelController::find(app->engine()), nullptr) << "frame " << frame;
        }
    }
    ASSERT_GT(loadingFrames, 3);  // the main scene was built, asleep, before it took over
    ASSERT_EQ(app->engine().activeScene()->name(), "Main");
    const TravelController* voyage = TravelController::find(app->engine());
    ASSERT_NE(voyage, nullptr);
    EXPECT_EQ(&voyage->sceneObject().scene(), app->engine().activeScene());
}

// What a save holds and no game writes is said when the save opens, once for each key, and
// the save then holds a sound value: also for what this run would not read until later, or
// never (the stay at an island, on a game at sea), and never again after.
TEST(Startup, ValuesNoGameWritesAreSaidOnceEachWhenTheSaveOpens) {
    using raft::device::Value;
    struct Case {
        const char* key;
        Value saved;
        Value sound;
    };
    const std::vector<Case> cases = {
        {"boatLevel", std::int32_t{16}, std::int32_t{14}},
        {"catchLevel", std::int32_t{1000000}, std::int32_t{10000}},
        {"weaponLevel", std::int32_t{15}, std::int32_t{3}},
        {"sharkLevel", std::string("2"), std::int32_t{1}},
        {"islandLook", std::string("1"), std::int32_t{0}},
        {"islandChestOpened", std::int32_t{1}, false},
    };
    auto store = raft::device::SaveStore::openInMemory();
    auto& saved = store->protectedValues();
    saved.setBool("hasSaveGame", true);
    for (const Case& c : cases) {
        saved.set(c.key, c.saved);
    }
    LogCapture log;
    auto app = makeApp(std::move(store));
    runLoading(*app);
    ASSERT_EQ(app->engine().activeScene()->name(), "Main");
    const auto check = [&](const char* when) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.key << " " << when);
            EXPECT_EQ(log.warnings(std::string("the saved ") + c.key + " is "), 1) << log.text();
            const Value* now = app->device().store().protectedValues().find(c.key);
            ASSERT_NE(now, nullptr);
            EXPECT_EQ(*now, c.sound);
        }
    };
    check("on opening");
    app->frames(60 * 30);
    check("after half a minute's play");
}

struct TwoGames : ScratchDirTest {
    TwoGames() : ScratchDirTest("raft-two-games") {}
};

TEST_F(TwoGames, EachPlaysWithItsOwnSoundAndSaveAndTheYoungerOutlivesTheOlder) {
    LogCapture log(spdlog::level::warn);
    auto older = makeApp(raft::device::SaveStore::open(dir / "older"));
    auto younger = makeApp(raft::device::SaveStore::open(dir / "younger"));
    // Frame by frame in turn, as two games in one process would run.
    for (int frame = 0; frame < 30; ++frame) {
        older->frame();
        younger->frame();
    }
    for (GameApp* app : {older.get(), younger.get()}) {
        ASSERT_EQ(app->engine().activeScene()->name(), "Main");
        // Each loading scene built its own music and effects, in its own engine.
        const SoundController* sound = SoundController::find(app->engine());
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(&sound->sceneObject().scene().engine(), &app->engine());
        EXPECT_TRUE(sound->BGM->isPlaying());
        // Each new game went into its own save.
        EXPECT_TRUE(app->device().store().protectedValues().has("hasSaveGame"));
    }
    EXPECT_NE(SoundController::find(older->engine()), SoundController::find(younger->engine()));
    EXPECT_EQ(log.warnings(), 0) << log.text();

    // The older goes first; the younger plays on in its own save.
    older.reset();
    younger->frames(120);
    EXPECT_EQ(younger->engine().activeScene()->name(), "Main");
    EXPECT_EQ(younger->frameCount(), 150u);
    younger.reset();
    for (const char* name : {"older", "younger"}) {
        auto reopened = raft::device::SaveStore::open(dir / name);
        EXPECT_TRUE(reopened->protectedValues().has("hasSaveGame")) << name;
        EXPECT_TRUE(reopened->protectedValues().has("lastPlayedTimeStamp")) << name;
    }
    EXPECT_EQ(log.warnings(), 0) << log.text();
}
