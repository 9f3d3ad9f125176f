// The sharks of the main scene: where passing sharks enter and where an attacker comes
// from and stops to bite, the two shark templates with the attacker's overhead display,
// and the controllers that schedule them and land the crew's hits.

#include <array>
#include <string>

#include <glm/glm.hpp>

#include "engine/canvas.hpp"
#include "engine/label.hpp"
#include "engine/scene.hpp"
#include "engine/scene_template.hpp"
#include "engine/sprite.hpp"
#include "engine/transform.hpp"
#include "engine/widget.hpp"
#include "game/motion/auto_movement.hpp"
#include "game/motion/rise_and_fade.hpp"
#include "game/sharks/shark.hpp"
#include "game/sharks/shark_attack.hpp"
#include "game/sharks/shark_controller.hpp"
#include "game/sharks/shark_spawn_controller.hpp"
#include "game/tags.hpp"
#include "scenes/authoring.hpp"
#include "scenes/main_scene_parts.hpp"
#include "scenes/shark_models.hpp"
#include "tuning/tuning.hpp"

namespace raft::scenes {

namespace {

using authoring::addLabel;
using authoring::addSprite;
using authoring::addWidget;

// ---- Editor values ------------------------------------------------------------------------

// Intervals, speeds and the attacker's spots are in the tuning sheet under "sharks." and
// "sharkAttack." (tuning/sheet.hpp), with their reasons.

// Passing sharks enter off the sides of the view, ahead of the bow and behind the stern.
struct Entry {
    glm::vec3 at;
    float heading;  // degrees about y; 90 swims toward +x
};
constexpr Entry passingEntries[] = {
    {{-11.0f, 0.0f, 8.2f}, 90.0f},
    {{11.0f, 0.0f, 7.0f}, -90.0f},
    {{-11.0f, 0.0f, -6.8f}, 90.0f},
    {{11.0f, 0.0f, -7.6f}, -90.0f},
};

// The overhead display: a world canvas over the shark, 2.3 units wide, read at a glance:
// the name, the level, the life bar, the bite's time bar and its seconds. A bar's box is
// 100 units square with its band across the middle third, so a width of 100 is all life
// (or all time) and the boxes of the two bars overlap while their bands do not.
constexpr glm::vec3 displayOffset{0.0f, 2.2f, 0.0f};
constexpr glm::vec2 displaySize{120.0f, 190.0f};
constexpr float displayUnitsPerUnit = 0.019f;
constexpr float barLeft = 10.0f;
constexpr float barWidth = 100.0f;
constexpr float lifeBarY = 92.0f;  // the middle of its box
constexpr float timeBarY = 58.0f;

// ---- Building -----------------------------------------------------------------------------

engine::Widget& addBar(engine::SceneObject& canvas, const char* name, float y,
                       engine::Colour colour) {
    auto& track = canvas.createChild(std::string(name) + "Track");
    auto& trackWidget =
        addWidget(track, engine::Anchor::BottomLeft, {barLeft, y}, {barWidth, barWidth});
    trackWidget.pivot = {0.0f, 0.5f};
    addSprite(track, "HealthBar", tuning::of(canvas).colour("palette.sharks.barTrack"));
    auto& fill = canvas.createChild(name);
    auto& fillWidget =
        addWidget(fill, engine::Anchor::BottomLeft, {barLeft, y}, {barWidth, barWidth});
    fillWidget.pivot = {0.0f, 0.5f};
    addSprite(fill, "HealthBar", colour);
    return fillWidget;
}

// One "-32" that pops off the shark, rises and fades.
engine::SceneTemplate damageNumberTemplate() {
    return {
        "SharkDamage", [](engine::SceneObject& root) {
            // Just over the name, off to the side of the shark's head.
            auto& widget = addWidget(root, engine::Anchor::Top, {40.0f, 34.0f}, {120.0f, 44.0f});
            auto& text = root.createChild("text");
            addWidget(text, engine::Anchor::Stretch, {}, {});
            auto& label = addLabel(text, "", 40, tuning::of(root).colour("palette.sharks.hitWhite"),
                                   engine::Label::Align::Center);
            auto& motion = root.addBehaviour<game::RiseAndFade>();
            motion.widget = &widget;
            motion.label = &label;
            const auto& t = tuning::of(root);
            motion.rise = t.number("sharks.damageNumberRise");
            motion.lifetime = t.number("sharks.damageNumberLifetime");
        }};
}

void buildOverheadDisplay(engine::SceneObject& shark, game::Shark_Attack& attack) {
    auto& canvasObject = shark.createChild("SharkCanvas");
    canvasObject.transform().setLocalPosition(displayOffset);
    auto& canvas = canvasObject.addBehaviour<engine::Canvas>();
    canvas.mode = engine::Canvas::Mode::World;
    canvas.size = displaySize;
    canvas.worldUnitsPerUnit = displayUnitsPerUnit;

    auto& name = canvasObject.createChild("SharkName");
    addWidget(name, engine::Anchor::Top, {0.0f, -4.0f}, {displaySize.x + 60.0f, 36.0f});
    attack.sharkName = &addLabel(name, "", 32, tuning::of(shark).colour("palette.foam"),
                                 engine::Label::Align::Center);
    auto& level = canvasObject.createChild("SharkLevel");
    addWidget(level, engine::Anchor::Top, {0.0f, -40.0f}, {displaySize.x + 60.0f, 26.0f});
    attack.sharkLevel = &addLabel(level, "", 24, tuning::of(shark).colour("palette.sand"),
                                  engine::Label::Align::Center);

    attack.sharkHealth = &addBar(canvasObject, "SharkHealth", lifeBarY,
                                 tuning::of(shark).colour("palette.sharks.lifeRed"));
    attack.sharkTime = &addBar(canvasObject, "SharkTime", timeBarY,
                               tuning::of(shark).colour("palette.sharks.timeGold"));
    auto& seconds = canvasObject.createChild("SharkTimeText");
    addWidget(seconds, engine::Anchor::BottomLeft, {barLeft, 8.0f}, {barWidth, 26.0f});
    attack.sharkTimeText =
        &addLabel(seconds, "", 24, tuning::of(shark).colour("palette.sharks.timeGold"),
                  engine::Label::Align::Center);

    attack.sharkCanvas = &canvasObject;
    attack.sharkDamageDisplayTemplate = damageNumberTemplate();
}

engine::SceneTemplate attackSharkTemplate() {
    return {"AttackShark", [](engine::SceneObject& root) {
                root.setTag(game::tags::attackShark);
                const SharkModel model = buildSharkModel(root, true);
                auto& attack = root.addBehaviour<game::Shark_Attack>();
                const auto& t = tuning::of(root);
                attack.attackSharkMovingSpeed = t.number("sharkAttack.speed");
                attack.attackSharkStoppingDistance = t.number("sharkAttack.stopDistance");
                attack.attackDuration = t.number("sharkAttack.biteDuration");
                attack.lifetime = t.number("sharkAttack.lifetime");
                attack.leavingLifetime = t.number("sharkAttack.leavingLifetime");
                attack.sinkingLifetime = t.number("sharkAttack.sinkingLifetime");
                attack.dropShare = t.number("sharkAttack.dropShare");
                attack.dropIcons = t.whole("sharkAttack.dropIcons");
                attack.lifePerLevel = t.whole("sharkAttack.lifePerLevel");
                attack.anim = model.player;
                buildOverheadDisplay(root, attack);
                auto& sink = root.addBehaviour<game::AutoMovement>();
                sink.speed = t.vector("sharks.sinkSpeed");
                sink.enabled = false;
                attack.dieMovement = &sink;
            }};
}

engine::SceneTemplate passingSharkTemplate() {
    return {"PassingShark", [](engine::SceneObject& root) {
                buildSharkModel(root, false);
                root.addBehaviour<game::Shark_NPC>().lifetime =
                    tuning::of(root).number("sharks.passingLifetime");
                // Its spawn point is its parent and faces its way, so ahead in the
                // parent's space is ahead.
                root.addBehaviour<game::AutoMovement>().speed = {
                    0.0f, 0.0f, tuning::of(root).number("sharks.passingSpeed")};
            }};
}

}  // namespace

void buildSharks(engine::Scene& scene) {
    const auto& t = tuning::of(scene);
    const glm::vec3 attackSpawns[2] = {t.vector("sharks.attackSpawn.small"),
                                       t.vector("sharks.attackSpawn.big")};
    const glm::vec3 attackPoints[2] = {t.vector("sharks.attackPoint.small"),
                                       t.vector("sharks.attackPoint.big")};
    auto& sharks = scene.createObject("Sharks");
    auto& passing = sharks.createChild("PassingSpawnPoints");
    for (const Entry& entry : passingEntries) {
        auto& point = passing.createChild("SharkSpawnPoint");
        point.setTag(game::tags::sharkSpawnPoint);
        point.transform().setLocalPosition(entry.at);
        point.transform().setLocalEulerAngles({0.0f, entry.heading, 0.0f});
    }

    auto& spawner = sharks.addBehaviour<game::SharkSpawnController>();
    spawner.spawnInterval = t.number("sharks.spawnInterval");
    spawner.searchInterval = t.number("sharks.searchInterval");
    spawner.attackSharkSpawnInterval = t.number("sharks.attackInterval");
    spawner.firstAttackProgress = t.number("sharks.firstAttackProgress");
    spawner.lifePerLevel = t.whole("sharkAttack.lifePerLevel");
    spawner.NPC_sharkTemplate = passingSharkTemplate();
    spawner.Attack_sharkTemplate = attackSharkTemplate();
    for (std::size_t i = 0; i < 2; ++i) {
        auto& spawn = sharks.createChild("AttackSpawnPoint_" + std::to_string(i));
        spawn.transform().setLocalPosition(attackSpawns[i]);
        spawn.transform().setLocalRotation(engine::lookRotation(attackPoints[i] - attackSpawns[i]));
        auto& bite = sharks.createChild("AttackPoint_" + std::to_string(i));
        bite.transform().setLocalPosition(attackPoints[i]);
        bite.transform().setLocalEulerAngles({0.0f, t.number("sharks.attackFacing"), 0.0f});
        spawner.Attack_SpawnPoints[i] = &spawn;
        spawner.Attack_Points[i] = &bite;
    }

    auto& controller = scene.createObject("SharkController").addBehaviour<game::SharkController>();
    controller.weaponDamageIntervals = {
        t.number("sharks.hitInterval.none"), t.number("sharks.hitInterval.stone"),
        t.number("sharks.hitInterval.spear"), t.number("sharks.hitInterval.bow")};
    controller.weaponHitDamage = {0, t.whole("sharks.hitDamage.stone"),
                                  t.whole("sharks.hitDamage.spear"),
                                  t.whole("sharks.hitDamage.bow")};
}

}  // namespace raft::scenes
