/*
 * Plays the whole game without a window and checks what the player would see and hear: the in-game
 * screen, its counters and weapon indicator, the floating numbers and the speaker button. Tests
 * change the static DataController fields, call the UI controller or click through a script, then
 * run frames so that the game's own refresh carries the change to the labels and icons, which are
 * read back. Reading before the refresh would show the old state. The HUD tests keep their save in
 * memory, while the sound tests keep it in a directory so that a second game can load it.
 */
#include <gtest/gtest.h>

#include "game_fixture.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <nlohmann/json.hpp>

#include "app/game_app.hpp"
#include "app/script.hpp"
#include "app/state_dump.hpp"
#include "engine/canvas.hpp"
#include "engine/label.hpp"
#include "engine/sprite.hpp"
#include "fx/floating_text.hpp"
#include "game/gathering/counting_display.hpp"
#include "game/screens/ui_controller.hpp"
#include "game/screens/ui_controller_in_game.hpp"
#include "game/services/sound_controller.hpp"
#include "game/state/data_controller.hpp"
#include "render/offscreen.hpp"
#include "scenes/sprite_art.hpp"
#include "scratch_dir.hpp"

using raft::app::GameApp;
using raft::game::DataController;
using raft::game::SoundController;
using raft::game::UIController;
using raft::game::UIController_InGame;

namespace {

// The whole game from a fresh install, run until the main scene has started.
struct HudTest : ::testing::Test {
    GameApp app{raft::device::SaveStore::openInMemory(), *raft::device::Culture::named("en-US"), 5};
    UIController_InGame* hud = nullptr;

    // The helper gives up after 30 frames without failing, so a game stuck in loading gets this
    // far too; the first test therefore asserts the scene's name and that hud was found.
    HudTest() {
        raft::test::runUntilMainScene(app);
        hud = UIController_InGame::instance(app.engine());
    }

    // At 60 frames a second a refresh comes every sixth frame, 0.1 s apart.
    void oneRefresh() { app.frames(6); }

    // Reads the open panels from the same JSON state dump the application produces, so the tests
    // depend on panel names and not on the objects behind them.
    std::vector<std::string> activePanels() {
        const auto dump = nlohmann::json::parse(raft::app::dumpState(app));
        return dump["activePanels"].get<std::vector<std::string>>();
    }
    bool hudOpen() {
        const auto panels = activePanels();
        return std::find(panels.begin(), panels.end(), "InGameUI") != panels.end();
    }
    std::string levelText() { return UIController::instance(app.engine())->levelLabel->text; }
};

}  // namespace

TEST_F(HudTest, NewGameOpensTheHudAtLevelOneWithoutWeapon) {
    ASSERT_EQ(app.engine().activeScene()->name(), "Main");
    ASSERT_NE(hud, nullptr);
    app.frames(2);
    EXPECT_TRUE(hudOpen()) << "the start-up sequence shows the in-game screen";
    EXPECT_EQ(levelText(), "Lv.1");
    EXPECT_FALSE(hud->weaponGroup->activeInHierarchy());
    for (auto* counter : {hud->wood, hud->plastic, hud->metal}) {
        EXPECT_EQ(counter->targetValue, 0.0);
        EXPECT_EQ(counter->targetLabel->text, "0");
    }
}

// The disc follows two values: the raft level decides whether the group shows at all, and the
// weapon level decides between the empty note and an icon with a name.
TEST_F(HudTest, WeaponIndicatorFollowsRaftAndWeaponLevels) {
    struct Case {
        int boatLevel;
        int weaponLevel;
        bool group;
        bool emptyLabel;
        bool icon;
        const char* sprite;
        const char* name;  // under the disc; "" when the empty-weapon note is there instead
        const char* level;
    };
    // The label counts from one, so boatLevel 9 reads "Lv.10". At raft level 0 the group is
    // hidden, yet the empty note's own flag is still on, because activeSelf leaves parents out of
    // account. Weapon level 0 keeps the bow sprite on a hidden icon, and weapon level 7 still
    // shows the bow, as level 3 does.
    const std::vector<Case> cases = {
        {0, 0, false, true, false, "Bow_Color", "", "Lv.1"},
        {1, 0, true, true, false, "Bow_Color", "", "Lv.2"},
        {3, 1, true, false, true, "Rock_Color", "Stone", "Lv.4"},
        {6, 2, true, false, true, "Spear_Color", "Spear", "Lv.7"},
        {9, 3, true, false, true, "Bow_Color", "Bow", "Lv.10"},
        {9, 7, true, false, true, "Bow_Color", "Bow", "Lv.10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        DataController::boatLevel = c.boatLevel;
        DataController::weaponLevel = c.weaponLevel;
        oneRefresh();
        EXPECT_EQ(hud->weaponGroup->activeSelf(), c.group);
        EXPECT_EQ(hud->emptyWeaponLabel->activeSelf(), c.emptyLabel);
        EXPECT_EQ(hud->weaponIcon->sceneObject().activeSelf(), c.icon);
        EXPECT_EQ(hud->weaponIcon->spriteName, c.sprite);
        EXPECT_EQ(hud->weaponNameLabel->sceneObject().activeSelf(), *c.name != '\0');
        if (*c.name != '\0') {
            EXPECT_EQ(hud->weaponNameLabel->text, c.name);
        }
        EXPECT_EQ(levelText(), c.level);
    }
}

TEST_F(HudTest, CreditedMaterialBecomesTheCounterTargetWithinATenthOfASecond) {
    // A credit at any point of the refresh cycle, the worst being just after a refresh,
    // reaches the counter within six frames of 1/60 s.
    for (int phase = 0; phase < 7; ++phase) {
        SCOPED_TRACE(phase);
        // After the first pass the loop below has stopped on the frame of a refresh, so this moves
        // the next credit that many frames into the cycle. With phase 4 the counter should follow
        // in 2 frames; with phase 6 a refresh has just gone by and it takes 6 again.
        app.frames(phase);
        DataController::wood += 120.0;
        int frames = 0;
        // The bound of 30 turns a counter that never catches up into a failed check instead of an
        // endless loop.
        while (hud->wood->targetValue != DataController::wood && frames < 30) {
            app.frame();
            ++frames;
        }
        EXPECT_LE(frames, 6);
    }
    DataController::metal += 45000.0;
    oneRefresh();
    EXPECT_EQ(hud->plastic->targetValue, 0.0);
    EXPECT_EQ(hud->metal->targetValue, 45000.0);
    // A second is left for the labels to reach their targets. Seven credits of 120 make the 840
    // shown in full, while 45000 is shortened to "45.0K".
    app.frames(60);
    EXPECT_EQ(hud->wood->targetLabel->text, "840");
    EXPECT_EQ(hud->metal->targetLabel->text, "45.0K");
}

TEST_F(HudTest, EachScreenOpensItsOwnSet) {
    struct Step {
        const char* name;
        void (UIController::*show)();
        bool hud;
    };
    // In an order where every step changes what is open.
    const std::vector<Step> steps = {
        {"CloseAll", &UIController::CloseAll, false},
        {"ShowInGameUI", &UIController::ShowInGameUI, true},
        {"ShowRepairUI", &UIController::ShowRepairUI, false},
        {"ShowIslandUI", &UIController::ShowIslandUI, true},
    };
    app.frames(1);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        (UIController::instance(app.engine())->*step.show)();
        app.frames(1);
        // The expected values alternate, so a show method that did nothing would be caught by the
        // state left from the step before.
        EXPECT_EQ(hudOpen(), step.hud);
    }
}

TEST_F(HudTest, FloatingTextRisesFadesAndGoes) {
    auto* texts = raft::fx::FloatingTextManager::instance(app.engine());
    ASSERT_NE(texts, nullptr);
    const glm::vec3 at{1.0f, 0.5f, 2.0f};
    texts->add("+10", at);
    ASSERT_EQ(texts->liveTexts(), 1u);
    // The newest text is the manager's last child. This reference and the label found through it
    // die with the text, so they must not be used once its time has run out below.
    auto& text = *texts->sceneObject().children().back();
    EXPECT_EQ(text.getBehaviour<raft::engine::Canvas>()->mode, raft::engine::Canvas::Mode::World);
    const auto* label = text.getBehaviourInChildren<raft::engine::Label>();
    EXPECT_EQ(label->text, "+10");

    // Ringed in a dark outline, so the white number reads on the sunlit sea and the sky.
    raft::render::Offscreen offscreen{raft::engine::designResolution, raft::scenes::spriteArt()};
    // Copies the pixels out, since both pictures are drawn by the same offscreen object. The copy
    // takes w * h values in one run, which relies on 32-bit pixels and rows without padding.
    auto drawn = [&] {
        offscreen.draw(app.engine());
        const SDL_Surface* s = offscreen.surface();
        const auto* p = static_cast<const std::uint32_t*>(s->pixels);
        return std::vector<std::uint32_t>(p, p + s->w * s->h);
    };
    const auto with = drawn();
    // No frame runs between the two drawings, so the pixels that differ are those the text covers.
    text.setActive(false);
    const auto without = drawn();
    text.setActive(true);
    int white = 0;
    int dark = 0;
    for (std::size_t i = 0; i < with.size(); ++i) {
        if (with[i] != without[i]) {
            // The three colour channels add up to at most 765: above 700 is nearly white, the
            // glyph, and below 200 is dark, the outline. Blended edge pixels fall between and
            // count as neither.
            const int sum = static_cast<int>(((with[i] >> 16) & 255) + ((with[i] >> 8) & 255) +
                                             (with[i] & 255));
            white += sum > 700 ? 1 : 0;
            dark += sum < 200 ? 1 : 0;
        }
    }
    EXPECT_GT(white, 50);
    EXPECT_GT(dark, white / 2) << "the outline round the glyphs";

    app.frames(30);
    EXPECT_GT(text.transform().position().y, at.y + 0.75f);
    EXPECT_LT(label->colour.a, 1.0f);
    EXPECT_GT(label->colour.a, 0.0f);
    // With the 30 frames before, this makes 61, just over a second, by which time the text must
    // have gone from the manager's count and from its children.
    app.frames(31);
    EXPECT_EQ(texts->liveTexts(), 0u);
    EXPECT_TRUE(texts->sceneObject().children().empty());

    // A burst is capped; an unknown style still shows.
    for (int i = 0; i < 100; ++i) {
        texts->add("+1", at, i == 0 ? "shiny" : "default");
    }
    EXPECT_EQ(texts->liveTexts(), texts->maxLiveTexts);
    // The count of live texts is capped at once, but the child objects are compared after a frame
    // has run.
    app.frames(1);
    EXPECT_EQ(texts->sceneObject().children().size(), texts->maxLiveTexts);
}

namespace {

// The speaker button, on a game whose save lives in a directory so it can start again.
struct SoundToggleTest : ScratchDirTest {
    std::unique_ptr<GameApp> app;

    SoundToggleTest() : ScratchDirTest("raft-sound") {}
    // Starts the game, or starts it again on the same directory. The old game is destroyed first;
    // with the assignment alone, the new one would be built while the old still had the save open.
    // The six frames at the end let the HUD refresh, so the icon can be read.
    void start() {
        app.reset();
        app = std::make_unique<GameApp>(raft::device::SaveStore::open(dir),
                                        *raft::device::Culture::named("en-US"), 5);
        raft::test::runUntilMainScene(*app);
        app->frames(6);
    }
    // The game goes before the base class's teardown, because its save lives in the directory the
    // base class provides.
    void TearDown() override {
        app.reset();
        ScratchDirTest::TearDown();
    }
    // Sound counts as heard when the music and effects objects are both active, so one left on
    // alone reads as silent.
    bool heard() {
        const auto* sound = SoundController::instance(app->engine());
        return sound->BGM->sceneObject().activeSelf() && sound->SFX1->sceneObject().activeSelf();
    }
    std::string icon() {
        return UIController_InGame::instance(app->engine())->soundIcon->spriteName;
    }
};

}  // namespace

TEST_F(SoundToggleTest, TheSpeakerWritesTheSettingAndTheNextStartHearsIt) {
    start();
    EXPECT_TRUE(heard());
    EXPECT_EQ(icon(), "Speaker");

    raft::test::runScriptText(*app, "click soundToggleButton\n");
    EXPECT_FALSE(DataController::soundOn);
    EXPECT_FALSE(heard());
    EXPECT_EQ(icon(), "SpeakerOff");

    start();
    EXPECT_FALSE(DataController::soundOn);
    EXPECT_FALSE(heard()) << "the music stays off from the first frame";
    EXPECT_EQ(icon(), "SpeakerOff");

    raft::test::runScriptText(*app, "click soundToggleButton\n");
    EXPECT_TRUE(DataController::soundOn);
    EXPECT_TRUE(heard());
    EXPECT_TRUE(SoundController::instance(app->engine())->BGM->isPlaying());
    EXPECT_EQ(icon(), "Speaker");
}

// A sponsor break holds the game silent and puts back the stored setting when it ends: a
// press on the speaker under it changes that setting, and not what is heard meanwhile.
TEST_F(SoundToggleTest, UnderASponsorBreakOnlyTheSettingChanges) {
    start();
    raft::test::runScriptText(*app, "click soundToggleButton\n");
    ASSERT_FALSE(heard());
    // Set by hand to stand for a running break, with the sound already off. The next press must
    // turn the setting and icon on while both sound objects stay inactive.
    DataController::isPlayingAd = true;
    raft::test::runScriptText(*app, "click soundToggleButton\n");
    EXPECT_TRUE(DataController::soundOn);
    EXPECT_FALSE(heard());
    EXPECT_EQ(icon(), "Speaker") << "the button shows the setting the break will put back";
}
