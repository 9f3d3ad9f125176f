#include <array>

#include <spdlog/spdlog.h>

#include "engine/camera.hpp"
#include "engine/canvas.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "engine/scene.hpp"
#include "engine/sprite.hpp"
#include "engine/widget.hpp"
#include "fx/collect_effect_manager.hpp"
#include "fx/floating_text.hpp"
#include "game/gathering/collection_system.hpp"
#include "game/gathering/counting_display.hpp"
#include "game/screens/ui_controller.hpp"
#include "game/screens/ui_controller_in_game.hpp"
#include "scenes/authoring.hpp"
#include "scenes/main_scene_parts.hpp"
#include "tuning/tuning.hpp"

namespace raft::scenes {

namespace {

// --- editor values: the heads-up display on a 540 x 960 portrait screen ---------------

constexpr float topBandHeight = 180.0f;  // shaded strip behind everything at the top
constexpr float edgeMargin = 16.0f;

// Three counters side by side along the top edge, as pills: icon left, number right.
constexpr glm::vec2 counterSize{168.0f, 56.0f};
constexpr float counterSpacing = 176.0f;  // centre to centre
constexpr float counterTop = 18.0f;       // below the top edge
constexpr glm::vec2 counterIconSize{40.0f, 40.0f};
constexpr float counterIconInset = 26.0f;  // icon centre from the pill's left edge
constexpr float counterTextLeft = 52.0f;   // number from the pill's left edge
constexpr float counterTextRight = 4.0f;   // and from its right edge
constexpr int counterFontSize = 24;        // room for "999.9aa"

// The rolling numbers: a green or red flash while they change, and a gentle swell.
constexpr float counterFlashHold = 0.1f;
constexpr float counterSwell = 1.1f;
constexpr float counterSwellSpeed = 1.2f;  // scale units per second

// The raft level, a sand badge under the counters on the left.
constexpr glm::vec2 levelBadgeSize{116.0f, 48.0f};
constexpr float levelBadgeTop = 88.0f;
constexpr int levelFontSize = 30;

// The crew's weapon, a disc under the counters on the right, with a note while empty.
constexpr glm::vec2 weaponDiscSize{84.0f, 84.0f};
constexpr float weaponDiscTop = 86.0f;
constexpr glm::vec2 weaponIconSize{60.0f, 60.0f};
constexpr glm::vec2 emptyWeaponSize{140.0f, 26.0f};
constexpr int emptyWeaponFontSize = 18;
constexpr const char* emptyWeaponText = "No weapon";
constexpr glm::vec2 weaponNameSize{120.0f, 26.0f};

// The sound switch, a speaker on a dark disc beside the level badge: in the top band with
// the other readouts, off the sea and clear of the counters and the weapon disc.
constexpr glm::vec2 soundButtonSize{48.0f, 48.0f};
constexpr float soundButtonGap = 12.0f;  // from the level badge
constexpr glm::vec2 soundIconSize{38.0f, 38.0f};

// Fly-to-counter: icons per material pop where the catch was and fly to its counter.
constexpr int startPointCount = 4;  // at least the largest pool
constexpr int managersPerMaterial = 3;
constexpr glm::vec2 startPointSize{40.0f, 40.0f};
constexpr glm::vec2 flyingIconSize{46.0f, 46.0f};

struct Material {
    const char* name;    // object names
    const char* sprite;  // atlas sprite of its icon
};
constexpr std::array<Material, 3> materials = {{
    {"Wood", "Wood"},
    {"Plastic", "Plastic"},
    {"Metal", "Metal"},
}};

// -------------------------------------------------------------------------------------

using authoring::addLabel;
using authoring::addSprite;
using authoring::addWidget;

struct Counter {
    engine::SceneObject* icon;
    game::CountingDisplay* display;
};

Counter buildCounter(engine::SceneObject& row, const Material& material, float centreX) {
    auto& pill = row.createChild(std::string(material.name) + "Counter");
    addWidget(pill, engine::Anchor::Top, {centreX, -counterTop}, counterSize);
    addSprite(pill, "Panel", tuning::of(row).colour("palette.ink"));

    auto& icon = pill.createChild("Icon");
    // Centred on its inset, so icons of any size line up and a punch swells it in place.
    auto& iconArea =
        addWidget(icon, engine::Anchor::Left, {counterIconInset, 0.0f}, counterIconSize);
    iconArea.pivot = {0.5f, 0.5f};
    addSprite(icon, material.sprite, engine::Colour::white());

    // The number fills the pill right of the icon, left-aligned so it grows to the right.
    auto& count = pill.createChild("Count");
    addWidget(count, engine::Anchor::Stretch, {(counterTextLeft - counterTextRight) * 0.5f, 0.0f},
              {-(counterTextLeft + counterTextRight), 0.0f});
    addLabel(count, "0", counterFontSize, tuning::of(row).colour("palette.foam"),
             engine::Label::Align::Left);
    auto& display = count.addBehaviour<game::CountingDisplay>();
    display.addComma = true;
    display.changeColor = true;
    display.normalColor = tuning::of(row).colour("palette.foam");
    display.addColor = tuning::of(row).colour("palette.gainGreen");
    display.minusColor = tuning::of(row).colour("palette.lossRed");
    display.colorChangeDuration = counterFlashHold;
    display.changeScale = true;
    display.normalScale = glm::vec3(1.0f);
    display.updatingScale = glm::vec3(counterSwell);
    display.scaleSpeed = counterSwellSpeed;
    return {&icon, &display};
}

// The in-game panel: counters, level badge, sound switch and weapon indicator. It starts
// closed; the start-up sequence opens it.
void buildInGamePanel(engine::SceneObject& canvas, game::UIController& screens,
                      game::UIController_InGame& hud, std::array<Counter, 3>& counters,
                      engine::SceneObject*& counterRow) {
    auto& panel = canvas.createChild("InGameUI");
    addWidget(panel, engine::Anchor::Stretch, {}, {});
    panel.addBehaviour<engine::Panel>();
    panel.setActive(false);

    auto& shade = panel.createChild("TopShade");
    auto& shadeArea = addWidget(shade, engine::Anchor::Top, {}, {0.0f, topBandHeight});
    shadeArea.anchorMin = {0.0f, 1.0f};
    shadeArea.anchorMax = {1.0f, 1.0f};
    addSprite(shade, "White", tuning::of(canvas).colour("palette.hud.topShade"));

    auto& row = panel.createChild("Counters");
    counterRow = &row;
    for (std::size_t i = 0; i < materials.size(); ++i) {
        const float centreX = (static_cast<float>(i) - 1.0f) * counterSpacing;
        counters[i] = buildCounter(row, materials[i], centreX);
    }

    auto& badge = panel.createChild("Level");
    addWidget(badge, engine::Anchor::TopLeft, {edgeMargin, -levelBadgeTop}, levelBadgeSize);
    addSprite(badge, "Panel", tuning::of(canvas).colour("palette.sand"));
    auto& levelText = badge.createChild("LevelLabel");
    addWidget(levelText, engine::Anchor::Stretch, {}, {});
    auto& level = addLabel(levelText, "Lv.1", levelFontSize,
                           tuning::of(canvas).colour("palette.navy"), engine::Label::Align::Center);

    auto& weapon = panel.createChild("WeaponGroup");
    addWidget(weapon, engine::Anchor::TopRight, {-edgeMargin, -weaponDiscTop}, weaponDiscSize);
    addSprite(weapon, "Circle", tuning::of(canvas).colour("palette.ink"));
    auto& icon = weapon.createChild("WeaponIcon");
    addWidget(icon, engine::Anchor::Center, {}, weaponIconSize);
    auto& iconSprite = addSprite(icon, "Bow_Color", engine::Colour::white());
    icon.setActive(false);
    // Under the disc, flush with its right edge so it stays on screen.
    auto& empty = weapon.createChild("EmptyWeaponLabel");
    auto& emptyArea = addWidget(empty, engine::Anchor::BottomRight, {0.0f, -4.0f}, emptyWeaponSize);
    emptyArea.pivot = {1.0f, 1.0f};
    addLabel(empty, emptyWeaponText, emptyWeaponFontSize, tuning::of(canvas).colour("palette.foam"),
             engine::Label::Align::Right);
    // The weapon's name where the note is while there is none, so the disc says what it is.
    auto& name = weapon.createChild("WeaponNameLabel");
    auto& nameArea = addWidget(name, engine::Anchor::Bottom, {0.0f, -4.0f}, weaponNameSize);
    nameArea.pivot = {0.5f, 1.0f};
    auto& nameLabel =
        addLabel(name, "", emptyWeaponFontSize, tuning::of(canvas).colour("palette.foam"),
                 engine::Label::Align::Center);
    name.setActive(false);
    weapon.setActive(false);

    auto& sound =
        authoring::button(panel, "soundToggleButton", engine::Anchor::TopLeft,
                          {edgeMargin + levelBadgeSize.x + soundButtonGap, -levelBadgeTop},
                          soundButtonSize, "Circle", tuning::of(canvas).colour("palette.ink"));
    sound.onClick = [&hud] { hud.SoundOnClick(); };
    auto& speaker = sound.sceneObject().createChild("Icon");
    addWidget(speaker, engine::Anchor::Center, {}, soundIconSize);
    auto& speakerSprite = addSprite(speaker, "Speaker", tuning::of(canvas).colour("palette.foam"));

    screens.levelLabel = &level;
    hud.UI = &panel;
    hud.wood = counters[0].display;
    hud.plastic = counters[1].display;
    hud.metal = counters[2].display;
    hud.emptyWeaponLabel = &empty;
    hud.weaponGroup = &weapon;
    hud.weaponIcon = &iconSprite;
    hud.weaponNameLabel = &nameLabel;
    hud.soundIcon = &speakerSprite;
}

engine::SceneTemplate flyingIcon(const Material& material) {
    return {std::string(material.name) + "Icon",
            [sprite = material.sprite](engine::SceneObject& o) {
                addWidget(o, engine::Anchor::Center, {}, flyingIconSize);
                auto& s = o.addBehaviour<engine::Sprite>();
                s.spriteName = sprite;
            }};
}

// Drawn after the panels of its canvas, so the icons fly over the counters.
void buildCollection(engine::Scene& scene, engine::SceneObject& canvas,
                     const std::array<Counter, 3>& counters, engine::SceneObject* counterRow) {
    auto& root = canvas.createChild("CollectionSystem");

    // Start rectangles are anchored at the canvas centre: the system places them by
    // screen positions relative to it.
    auto& starts = root.createChild("StartPoints");
    for (int k = 0; k < startPointCount; ++k) {
        addWidget(starts.createChild("StartPoint_" + std::to_string(k)), engine::Anchor::Center, {},
                  startPointSize);
    }

    std::array<engine::SceneObject*, 3> managerParents{};
    for (std::size_t i = 0; i < materials.size(); ++i) {
        auto& parent = root.createChild(std::string("Managers_") + materials[i].name);
        for (int k = 0; k < managersPerMaterial; ++k) {
            parent.createChild(std::string(materials[i].name) + "_" + std::to_string(k))
                .addBehaviour<fx::CollectEffectManager>();
        }
        managerParents[i] = &parent;
    }

    auto& system = root.addBehaviour<game::CollectionSystem>();
    system.startPointsParent = &starts;
    system.endPointsParent = counterRow;
    system.mgrParent_Wood = managerParents[0];
    system.mgrParent_Plastic = managerParents[1];
    system.mgrParent_Metal = managerParents[2];
    for (std::size_t i = 0; i < materials.size(); ++i) {
        system.collectItemTemplates.push_back(flyingIcon(materials[i]));
        system.endPoints.push_back(counters[i].icon);
    }
    system.nextManagerIndexes = {0, 0, 0};
    system.canvas = canvas.getBehaviour<engine::Canvas>();
    if (engine::SceneObject* camera = scene.findWithTag(engine::mainCameraTag)) {
        system.mainCamera = camera->getBehaviour<engine::Camera>();
    }
    if (system.mainCamera == nullptr) {
        spdlog::warn("heads-up display: no main camera yet; collected icons pop where they were");
    }
}

}  // namespace

void buildHud(engine::Scene& scene) {
    auto& screens = scene.createObject("UIController").addBehaviour<game::UIController>();
    auto& hud = scene.createObject("UIController_InGame").addBehaviour<game::UIController_InGame>();
    hud.updateInterval = 0.1f;

    auto& canvas = scene.createObject("HUDCanvas");
    canvas.addBehaviour<engine::Canvas>();

    std::array<Counter, 3> counters{};
    engine::SceneObject* counterRow = nullptr;
    buildInGamePanel(canvas, screens, hud, counters, counterRow);
    buildCollection(scene, canvas, counters, counterRow);

    scene.createObject("FloatingTextManager").addBehaviour<fx::FloatingTextManager>();
}

}  // namespace raft::scenes
