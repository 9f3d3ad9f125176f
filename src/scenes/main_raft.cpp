// The raft part of the main scene: a raft model for every level, each with the health bar,
// flames and tappable collider of its damageable parts, the upgrade animations between
// them, the two groups that tell an anchored raft from a sailing one, and the controllers
// that show, shake and damage them.

#include <string>

#include <glm/glm.hpp>

#include "engine/canvas.hpp"
#include "engine/collider.hpp"
#include "engine/engine.hpp"
#include "engine/label.hpp"
#include "engine/scene.hpp"
#include "engine/shape.hpp"
#include "engine/sprite.hpp"
#include "game/motion/appear_scale_change.hpp"
#include "game/motion/auto_movement_points.hpp"
#include "game/motion/auto_rotate.hpp"
#include "game/motion/delay_enable.hpp"
#include "game/motion/move_to_destination.hpp"
#include "game/raft/all_level_raft_controller.hpp"
#include "game/raft/raft_item.hpp"
#include "game/raft/raft_item_collider.hpp"
#include "game/raft/ship_wheel.hpp"
#include "game/raft/upgrade_controller.hpp"
#include "game/tags.hpp"
#include "scenes/authoring.hpp"
#include "scenes/main_scene_parts.hpp"
#include "scenes/raft_models.hpp"
#include "tuning/tuning.hpp"

namespace raft::scenes {

namespace {

using authoring::addShape;
using authoring::addWidget;
using Kind = engine::Shape::Kind;

// ---- Editor values ------------------------------------------------------------------------

// The shake, the upgrade animation and the wheel are in the tuning sheet under "raft.".

// The health bar hangs over its part, 1.4 units wide at 0.014 units a canvas unit: wide
// enough to read at phone size, narrow enough not to cover the next part.
constexpr glm::vec2 barCanvasSize{108.0f, 100.0f};
constexpr float barUnitsPerUnit = 0.014f;
constexpr float barInset = 4.0f;

// ---- Looks --------------------------------------------------------------------------------

// Flames that lick up and down, each on its own short loop so they never move together.
void addFlames(engine::SceneObject& display, glm::vec3 at) {
    auto& fire = display.createChild("Damage Fire");
    fire.transform().setLocalPosition(at);
    struct Flame {
        glm::vec3 at;
        float height;
        engine::Colour colour;
        float lick;
    };
    const Flame flames[] = {
        {{0.0f, 0.0f, 0.0f}, 0.9f, tuning::of(display).colour("palette.raft.flameOrange"), 0.012f},
        {{0.25f, -0.1f, 0.1f}, 0.6f, tuning::of(display).colour("palette.raft.flameRed"), 0.009f},
        {{-0.2f, -0.1f, -0.1f},
         0.65f,
         tuning::of(display).colour("palette.raft.flameYellow"),
         0.015f}};
    for (const Flame& f : flames) {
        auto& flame = addShape(fire, "Flame", Kind::Cone, f.at, {0.45f, f.height, 0.45f}, f.colour);
        auto& lick = flame.sceneObject().addBehaviour<game::AutoMovementPoints>();
        lick.localPositions = {f.at, f.at + glm::vec3(0.0f, 0.18f, 0.0f)};
        lick.speeds = {f.lick, f.lick};
        lick.stoppingDistance = {0.001f, 0.001f};
    }
    fire.addBehaviour<game::AutoRotate>().rotateSpeed = {0.0f, 90.0f, 0.0f};
    fire.setActive(false);
}

// What every damageable part carries: its health bar above it, its flames, and the
// collider a tap reaches, named after the part so scripts can tap it.
void dressPart(const RaftPartSpot& spot) {
    auto& display = spot.object->createChild("DamageDisplay");
    display.setTag(game::tags::damageDisplay);

    auto& canvasObject = display.createChild("Canvas");
    canvasObject.transform().setLocalPosition(spot.barOffset);
    auto& canvas = canvasObject.addBehaviour<engine::Canvas>();
    canvas.mode = engine::Canvas::Mode::World;
    canvas.size = barCanvasSize;
    canvas.worldUnitsPerUnit = barUnitsPerUnit;
    auto& back = canvasObject.createChild("Back");
    addWidget(back, engine::Anchor::Stretch, {}, {});
    auto& track = back.addBehaviour<engine::Sprite>();
    track.spriteName = "HealthBar";
    track.colour = tuning::of(display).colour("palette.raft.barTrack");
    auto& image = canvasObject.createChild("Image");
    auto& bar = addWidget(image, engine::Anchor::Left, {barInset, 0.0f},
                          {barCanvasSize.x - 2.0f * barInset, barCanvasSize.y});
    bar.pivot = {0.0f, 0.5f};
    image.addBehaviour<engine::Sprite>().spriteName = "HealthBar";

    addFlames(display, spot.fireOffset);
    display.addBehaviour<game::RaftItem>().type = spot.type;

    auto& colliders = spot.object->createChild("ColliderParent");
    auto& parent = colliders.addBehaviour<game::RaftItemColliderParent>();
    parent.template_ = {std::string(game::RaftItem::nameOf(spot.type)),
                        [spot](engine::SceneObject& root) {
                            engine::Collider::box(root, spot.colliderSize, spot.colliderCenter);
                            root.addBehaviour<game::RaftItemCollider>().type = spot.type;
                        }};
}

// Which look of each variant group a raft shows: drawn once when the scene is built and
// shared with its upgrade animation, so the raft that swells in is the raft that stays.
using LookPicks = std::vector<std::size_t>;

void showPicked(const RaftModel& model, const LookPicks& picks) {
    for (std::size_t g = 0; g < model.variants.size() && g < picks.size(); ++g) {
        const auto& group = model.variants[g];
        for (std::size_t i = 0; i < group.size(); ++i) {
            group[i]->setActive(i == picks[g]);
        }
    }
}

// A raft as the player finds it: its looks, its parts dressed, one look of each variant
// group picked, and the wheel ready to turn.
engine::SceneObject& buildPlayableRaft(engine::SceneObject& rafts, int level, LookPicks& picks) {
    const auto& t = tuning::of(rafts);
    const RaftModel model = buildRaftModel(rafts, level);
    for (const RaftPartSpot& spot : model.parts) {
        dressPart(spot);
    }
    engine::Random& random = rafts.scene().engine().random();
    picks.clear();
    for (const auto& group : model.variants) {
        picks.push_back(static_cast<std::size_t>(random.range(0, static_cast<int>(group.size()))));
    }
    showPicked(model, picks);
    if (model.steeringWheel != nullptr) {
        auto& spin = model.steeringWheel->addBehaviour<game::AutoRotate>();
        spin.rotateSpeed = model.wheelSpinAxis * t.number("raft.wheel.spin");
        spin.enabled = false;
        auto& wheel = model.steeringWheel->addBehaviour<game::ShipWheel>();
        wheel.autoRotate = &spin;
        wheel.rotateDistance = t.number("raft.wheel.reach");
    }
    return *model.root;
}

// The raft of `level` swelling in from a splash, planks flying onto it, and a
// "LEVEL UP!" that pops up once it has its size.
engine::SceneObject& buildUpgradeAnimation(engine::SceneObject& rafts, int level,
                                           const LookPicks& picks) {
    auto& animation = rafts.createChild("UpgradeAnimation_" + std::to_string(level));
    const auto& t = tuning::of(rafts);

    auto& splash =
        addShape(animation, "Splash", Kind::Cylinder, {0.0f, 0.05f, 0.0f}, {7.0f, 0.05f, 9.0f},
                 tuning::of(rafts).colour("palette.raft.foamWhite"));
    auto& ring = splash.sceneObject().addBehaviour<game::AppearScaleChange>();
    ring.startScale = glm::vec3(0.2f);
    ring.maxScale = glm::vec3(1.15f);
    ring.finalScale = glm::vec3(0.0f);
    ring.duration = t.number("raft.upgrade.splashDuration");
    ring.speed = 3.0f;

    const RaftModel model = buildRaftModel(animation, level);
    showPicked(model, picks);
    auto& grow = model.root->addBehaviour<game::AppearScaleChange>();
    grow.startScale = glm::vec3(0.35f);
    grow.maxScale = glm::vec3(1.12f);
    grow.finalScale = glm::vec3(1.0f);
    grow.duration = t.number("raft.upgrade.growDuration");
    grow.speed = t.number("raft.upgrade.growSpeed");

    for (int i = 0; i < t.whole("raft.upgrade.flyingPlanks"); ++i) {
        const float side = i % 2 == 0 ? -1.0f : 1.0f;
        const float row = static_cast<float>(i / 2) - 1.0f;
        auto& plank = addShape(
            animation, "FlyingPlank", Kind::Box,
            {side * 5.0f, 5.0f + static_cast<float>(i) * 0.4f, row * 2.0f}, {1.8f, 0.15f, 0.5f},
            tuning::of(rafts).colour("palette.raft.plankBrown"), {0.0f, 0.0f, side * 35.0f});
        auto& fly = plank.sceneObject().addBehaviour<game::MoveToDestination>();
        fly.destinationLocalPosition = {side * 1.2f, 0.9f, row * 1.6f};
        fly.speed = 9.0f;
        fly.delayStart = 0.08f * static_cast<float>(i);
    }

    for (int i = 0; i < 8; ++i) {
        const float angle = glm::radians(45.0f * static_cast<float>(i));
        const glm::vec3 out{std::cos(angle) * 2.6f, 0.6f, std::sin(angle) * 3.0f};
        auto& sparkle = addShape(animation, "Sparkle", Kind::Sphere, out * 0.3f, glm::vec3(0.3f),
                                 tuning::of(rafts).colour("palette.raft.sparkleGold"));
        auto& path = sparkle.sceneObject().addBehaviour<game::AutoMovementPoints>();
        path.localPositions = {out * 0.3f, out + glm::vec3(0.0f, 2.5f, 0.0f)};
        path.speeds = {0.07f, 0.07f};
        path.stoppingDistance = {0.01f, 0.01f};
        path.onceOnly = true;
    }

    auto& banner = animation.createChild("LevelUp");
    banner.transform().setLocalPosition({0.0f, 6.5f, 0.0f});
    auto& canvas = banner.addBehaviour<engine::Canvas>();
    canvas.mode = engine::Canvas::Mode::World;
    canvas.size = {400.0f, 90.0f};
    canvas.worldUnitsPerUnit = 0.02f;
    auto& text = banner.createChild("Text");
    addWidget(text, engine::Anchor::Stretch, {}, {});
    auto& label = text.addBehaviour<engine::Label>();
    label.text = "LEVEL UP!";
    label.fontSize = 64;
    label.bold = true;
    label.colour = tuning::of(rafts).colour("palette.raft.levelUpGold");
    auto& late = animation.addBehaviour<game::DelayEnable>();
    late.delay = t.number("raft.upgrade.levelUpDelay");
    late.target = &banner;

    return animation;
}

// Anchored: a buoy on a line off the raft's bow, until the first upgrade sets sail.
void buildAnchoredGroup(engine::SceneObject& group) {
    // Well ahead of the mast, so it reads as on the water and not on board.
    addShape(group, "Buoy", Kind::Sphere, {-1.4f, 0.2f, 7.2f}, {0.7f, 0.6f, 0.7f},
             tuning::of(group).colour("palette.raft.buoyRed"));
    addShape(group, "BuoyBand", Kind::Cylinder, {-1.4f, 0.25f, 7.2f}, {0.72f, 0.14f, 0.72f},
             tuning::of(group).colour("palette.raft.buoyWhite"));
    addShape(group, "AnchorLine", Kind::Cylinder, {-0.9f, 0.15f, 4.9f}, {0.06f, 4.4f, 0.06f},
             tuning::of(group).colour("palette.raft.ropeTan"), {84.0f, -12.0f, 0.0f});
}

// Sailing: a wake of foam trailing behind the raft, rippling as it goes.
void buildSailingGroup(engine::SceneObject& group) {
    for (int i = 0; i < 4; ++i) {
        const float z = -3.6f - 1.3f * static_cast<float>(i);
        const float width = 3.2f - 0.55f * static_cast<float>(i);
        for (const float side : {-1.0f, 1.0f}) {
            const glm::vec3 at{side * (0.8f + 0.35f * static_cast<float>(i)), 0.04f, z};
            auto& foam = addShape(group, "Wake", Kind::Box, at, {width * 0.35f, 0.03f, 0.5f},
                                  tuning::of(group).colour("palette.raft.foamWhite"),
                                  {0.0f, side * -20.0f, 0.0f});
            auto& ripple = foam.sceneObject().addBehaviour<game::AutoMovementPoints>();
            ripple.localPositions = {at, at + glm::vec3(side * 0.25f, 0.0f, -0.3f)};
            ripple.speeds = {0.006f, 0.006f};
            ripple.stoppingDistance = {0.001f, 0.001f};
            ripple.startCountDown = 0.15f * static_cast<float>(i);
        }
    }
}

}  // namespace

void buildRaft(engine::Scene& scene) {
    const auto& t = tuning::of(scene);
    auto& allRaftsParent = scene.createObject("AllRaftsParent");
    auto& allLevelRafts = allRaftsParent.createChild("AllLevelRafts");

    auto& presentation =
        scene.createObject("UpgradeController").addBehaviour<game::UpgradeController>();
    LookPicks picks;
    for (int level = 0; level < raftLevelCount; ++level) {
        presentation.rafts.push_back(&buildPlayableRaft(allLevelRafts, level, picks));
        if (level > 0) {
            presentation.upgradeAnimations.push_back(
                &buildUpgradeAnimation(allLevelRafts, level, picks));
            presentation.animationLengths.push_back(t.number("raft.upgrade.length"));
        }
    }
    auto& anchored = allRaftsParent.createChild("Lv0Group");
    buildAnchoredGroup(anchored);
    auto& sailing = allRaftsParent.createChild("Lv1AboveGroup");
    buildSailingGroup(sailing);
    presentation.Lv0Group = &anchored;
    presentation.Lv1AboveGroup = &sailing;
    buildCrew(scene, presentation.rafts);
    // Shown by the start-up sequence, which knows the level.
    for (engine::SceneObject* raft : presentation.rafts) {
        raft->setActive(false);
    }
    for (engine::SceneObject* animation : presentation.upgradeAnimations) {
        animation->setActive(false);
    }

    auto& damage =
        scene.createObject("AllLevelRaftController").addBehaviour<game::AllLevelRaftController>();
    damage.allLevelRafts = &allLevelRafts;
    damage.allRaftsParent = &allRaftsParent;
    damage.startDuration = t.number("raft.shake.start");
    damage.waitDuration = t.number("raft.shake.wait");
    damage.moveDuration = t.number("raft.shake.move");
    damage.moveSpeed = t.number("raft.shake.speed");
    damage.attackInterval = t.number("raft.damageInterval");
    damage.leastBite = t.whole("raft.bite.least");
    damage.mostBite = t.whole("raft.bite.most");
}

}  // namespace raft::scenes
