// The development builds' cheats: a small "DEV" tab on the right edge, under the weapon
// disc, that folds out a column of cheat buttons and the ad test screen. Folded, it covers
// nothing a player looks at, so screenshots and play go on around it. Player builds build
// it too but never show it.

#include <spdlog/spdlog.h>

#include "engine/scene.hpp"
#include "game/screens/bare_bone_test_controller.hpp"
#include "game/screens/ui_controller_debug.hpp"
#include "scenes/authoring.hpp"
#include "scenes/main_scene_parts.hpp"
#include "scenes/scenes.hpp"
#include "tuning/tuning.hpp"

namespace raft::scenes {

namespace {

using authoring::addSprite;
using authoring::addWidget;
using authoring::button;
using authoring::child;
using authoring::text;

// --- editor values ----------------------------------------------------------------------

// The tab sits just under the weapon disc and its "No weapon" note (they end 200 px down),
// in the shaded top band's shadow, clear of the counters, the voyage meter on the left and
// the attacking shark's display nearer the middle.
constexpr float edgeMargin = 16.0f;
constexpr glm::vec2 toggleSize{72.0f, 40.0f};
constexpr float toggleTop = 212.0f;
// The drawer hangs under the tab, along the same edge, and ends well above the bottom
// panels (from 725 px down).
constexpr glm::vec2 drawerButtonSize{144.0f, 44.0f};
constexpr float drawerPadding = 8.0f;
constexpr float drawerRowPitch = 52.0f;
constexpr float drawerTop = toggleTop + toggleSize.y + 8.0f;
// The test screen opens left of the drawer (which starts 376 px in), so both stay usable,
// and right of the voyage meter's track.
constexpr glm::vec2 testCardSize{290.0f, 336.0f};
constexpr glm::vec2 testCardAt{-63.0f, -drawerTop};
constexpr glm::vec2 testButtonSize{236.0f, 52.0f};

// ---------------------------------------------------------------------------------------

struct Cheat {
    const char* name;
    const char* caption;
    engine::Colour colour;
    void (game::UIController_Debug::*action)();
};

void addCaption(engine::Button& b, glm::vec2 size, const char* caption, int fontSize,
                engine::Colour colour) {
    const float height = static_cast<float>(fontSize) + 8.0f;
    text(b.sceneObject(), "Text", {0, -(size.y - height) * 0.5f}, {size.x - 8.0f, height}, caption,
         fontSize, colour);
}

void buildDrawer(engine::SceneObject& ui, game::UIController_Debug& debug) {
    const Cheat cheats[] = {
        {"debugAddResourceButton", "+ MATERIALS", tuning::of(ui).colour("palette.buyGreen"),
         &game::UIController_Debug::AddResource},
        {"debugWeaponButton", "WEAPON +1", tuning::of(ui).colour("palette.sand"),
         &game::UIController_Debug::WeaponButtonOnClick},
        {"debugSharkButton", "SEND SHARK", tuning::of(ui).colour("palette.sand"),
         &game::UIController_Debug::SharkButtonOnClick},
        {"debugIslandButton", "CALL ISLAND", tuning::of(ui).colour("palette.sand"),
         &game::UIController_Debug::IslandButtonOnClick},
        {"adTestOpenButton", "AD TEST", tuning::of(ui).colour("palette.foam"),
         &game::UIController_Debug::OpenTestScreen},
        // Last and red: the one that throws the game away.
        {"debugResetButton", "RESET GAME", tuning::of(ui).colour("palette.debug.resetRed"),
         &game::UIController_Debug::ResetGame},
    };
    constexpr int rows = static_cast<int>(std::size(cheats));
    const glm::vec2 drawerSize{
        drawerButtonSize.x + 2.0f * drawerPadding,
        drawerRowPitch * rows - (drawerRowPitch - drawerButtonSize.y) + 2.0f * drawerPadding};
    auto& drawer =
        child(ui, "DebugDrawer", engine::Anchor::TopRight, {-edgeMargin, -drawerTop}, drawerSize);
    addSprite(drawer, "Panel", tuning::of(ui).colour("palette.debug.drawerInk"));
    for (int i = 0; i < rows; ++i) {
        const Cheat& cheat = cheats[i];
        auto& b = button(drawer, cheat.name, engine::Anchor::Top,
                         {0, -(drawerPadding + drawerRowPitch * static_cast<float>(i))},
                         drawerButtonSize, "Button", cheat.colour);
        b.onClick = [&debug, action = cheat.action] { (debug.*action)(); };
        const engine::Colour ink = cheat.colour == tuning::of(ui).colour("palette.debug.resetRed")
                                       ? tuning::of(ui).colour("palette.foam")
                                       : tuning::of(ui).colour("palette.navy");
        addCaption(b, drawerButtonSize, cheat.caption, 18, ink);
    }
    drawer.setActive(false);
    debug.drawer = &drawer;
}

void buildTestScreen(engine::Scene& scene, engine::SceneObject& ui,
                     game::UIController_Debug& debug) {
    auto& test =
        scene.createObject("BareBoneTestController").addBehaviour<game::BareBoneTestController>();

    auto& card = child(ui, "AdTestUI", engine::Anchor::Top, testCardAt, testCardSize);
    addSprite(card, "Panel", tuning::of(ui).colour("palette.debug.drawerInk"));
    text(card, "Heading", {0, -14}, {260, 30}, "AD TEST", 24,
         tuning::of(ui).colour("palette.sand"));
    auto& close = button(card, "adTestCloseButton", engine::Anchor::TopRight, {-8, -8}, {40, 40},
                         "Circle", tuning::of(ui).colour("palette.navy"));
    close.onClick = [&debug] { debug.CloseTestScreen(); };
    addSprite(child(close.sceneObject(), "Icon", engine::Anchor::Center, {}, {26, 26}), "Cross",
              engine::Colour::white());
    test.resultLabel = &text(card, "resultLabel", {0, -58}, {280, 30}, "", 22,
                             tuning::of(ui).colour("palette.foam"));

    struct Trial {
        const char* name;
        const char* caption;
        void (game::BareBoneTestController::*action)();
    };
    const Trial trials[] = {
        {"adTestShowButton", "SHOW AD", &game::BareBoneTestController::RV_Onclick},
        {"adTestContinueButton", "AD FINISHED", &game::BareBoneTestController::RV_Continue},
        {"adTestNotificationButton", "NOTIFICATION",
         &game::BareBoneTestController::notificatio_Click},
    };
    float top = 104.0f;
    for (const Trial& trial : trials) {
        auto& b = button(card, trial.name, engine::Anchor::Top, {0, -top}, testButtonSize, "Button",
                         tuning::of(ui).colour("palette.sand"));
        b.onClick = [&test, action = trial.action] { (test.*action)(); };
        addCaption(b, testButtonSize, trial.caption, 22, tuning::of(ui).colour("palette.navy"));
        top += testButtonSize.y + 20.0f;
    }
    card.setActive(false);
    debug.testScreen = &card;
}

}  // namespace

void buildDebugPanel(engine::Scene& scene) {
    engine::SceneObject* canvas = scene.findByName("HUDCanvas");
    if (canvas == nullptr) {
        spdlog::error("main scene: no heads-up canvas; the debug panel is left out");
        return;
    }
    // Awake in every build, so it can hide the panel in a player build when it is created.
    auto& debug = scene.createObject("UIController_Debug").addBehaviour<game::UIController_Debug>();
    debug.resetSceneName = loadingSceneName;

    // Last on the canvas, so it draws and takes clicks over every other panel.
    auto& ui = child(*canvas, "DebugUI", engine::Anchor::Stretch, {}, {});
    debug.UI = &ui;

    auto& toggle =
        button(ui, "debugToggleButton", engine::Anchor::TopRight, {-edgeMargin, -toggleTop},
               toggleSize, "Button", tuning::of(scene).colour("palette.debug.tabInk"));
    toggle.onClick = [&debug] { debug.ToggleDrawer(); };
    addCaption(toggle, toggleSize, "DEV", 20, tuning::of(scene).colour("palette.sand"));

    buildDrawer(ui, debug);
    buildTestScreen(scene, ui, debug);
}

}  // namespace raft::scenes
