#include "game/screens/tutorial_controller.hpp"

#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>

#include "engine/camera.hpp"
#include "engine/canvas.hpp"
#include "engine/collider.hpp"
#include "engine/engine.hpp"
#include "engine/label.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"
#include "engine/widget.hpp"
#include "game/crew/human_controller.hpp"
#include "game/gathering/resource_collect_controller.hpp"
#include "game/raft/raft_item.hpp"
#include "game/raft/ui_controller_upgrade.hpp"
#include "game/scene_links.hpp"
#include "game/screens/ui_controller_in_game.hpp"
#include "game/services/event_log_controller.hpp"
#include "game/state/data_controller.hpp"
#include "game/state/panel_stack.hpp"
#include "game/tags.hpp"
#include "tuning/tuning.hpp"

namespace raft::game {

namespace {

constexpr float pi = std::numbers::pi_v<float>;

const char* hintName(TutorialController::Hint hint) {
    switch (hint) {
        case TutorialController::Sweep:
            return "sweep";
        case TutorialController::Upgrade:
            return "upgrade";
        case TutorialController::Repair:
            return "repair";
    }
    return "";
}

bool isActive(const engine::SceneObject* object) {
    return object != nullptr && object->activeInHierarchy();
}

// The player is at sea with the game in front: the heads-up display and the upgrade panel
// are open, and no prompt or sponsor break covers them. Anywhere else a hint would point at
// something that is not there, or lie over a panel that asks for the player's attention.
bool atSea(const engine::Engine& engine) {
    const auto* hud = UIController_InGame::instance(engine);
    const auto* upgrades = UIController_Upgrade::instance(engine);
    if (hud == nullptr || upgrades == nullptr || !isActive(hud->UI) ||
        !isActive(upgrades->upgradePanelUI)) {
        return false;
    }
    if (PanelStack::current().isOpen(Panel::Rating)) {
        return false;
    }
    return !DataController::isPlayingAd;
}

// A tap on a part sends the crew to mend it only while it is not fighting or panicking.
bool crewIsFree(const engine::Engine& engine) {
    const auto* crew = HumanController::instance(engine);
    return crew == nullptr || crew->currentStatus == HumanStatus::Normal;
}

bool anyUpgradeBought() {
    return DataController::boatLevel.get() > 0 || DataController::catchLevel.get() > 0;
}

// The middle of a widget in the canvas's units.
std::optional<glm::vec2> centreOf(const engine::SceneObject* object) {
    if (!isActive(object)) {
        return std::nullopt;
    }
    const auto* widget = object->getBehaviour<engine::Widget>();
    if (widget == nullptr) {
        return std::nullopt;
    }
    return widget->rect().center();
}

// 0 to 1 and back, easing at both ends, once every `period` seconds.
float bob(float t, float period) {
    return 0.5f - 0.5f * std::cos(2.0f * pi * t / period);
}

float smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

void place(engine::Widget* widget, glm::vec2 at, glm::vec2 size) {
    if (widget != nullptr) {
        widget->position = at;
        widget->size = size;
    }
}

}  // namespace

bool TutorialController::isEnabled() const {
    const auto* hints = engine().services().get<HintSwitch>();
    return hints != nullptr && hints->on;
}

void TutorialController::onStart() {
    if (auto* collector = ResourceCollectController::find(engine())) {
        catches_ = collector->caught.connect([this] { Caught(); });
    }
}

void TutorialController::onFrame(float deltaTime) {
    checkDT_ -= deltaTime;
    if (checkDT_ <= 0.0f) {
        checkDT_ = checkInterval;
        check();
    }
    if (showing_) {
        phase_ += deltaTime;
        shownFor_[static_cast<std::size_t>(*showing_)] += deltaTime;
        animate();
    }
}

void TutorialController::Caught() {
    if (isEnabled() && !DataController::getTutorialShown(Sweep)) {
        finish(Sweep);
    }
}

void TutorialController::check() {
    if (!isEnabled()) {
        show(std::nullopt);
        return;
    }
    // What ends the hint on screen, before what is due: a repair that opened its panel
    // leaves the sea behind, and the hint must not simply wait for the sea to come back.
    if (showing_ == Upgrade && anyUpgradeBought()) {
        finish(Upgrade);
    }
    if (showing_ == Repair) {
        if (PanelStack::current().isOpen(Panel::Repair) || partRepaired() ||
            shownFor_[static_cast<std::size_t>(Repair)] >= repairShownSeconds) {
            finish(Repair);
        }
    }
    glm::vec2 point{0.0f};
    const std::optional<Hint> next = atSea(engine()) ? due(point) : std::nullopt;
    show(next, point);
}

std::optional<TutorialController::Hint> TutorialController::due(glm::vec2& point) {
    // One at a time, in the order a new player meets them.
    if (!DataController::getTutorialShown(Sweep) && !anyUpgradeBought()) {
        return Sweep;
    }
    if (!DataController::getTutorialShown(Upgrade) && !anyUpgradeBought()) {
        // The raft costs less of every material than the net, so its button is the
        // first that turns green.
        const auto at = centreOf(UIController_Upgrade::instance(engine())->boatUpgradeButton);
        if (at && DataController::playerHasEnoughResource(
                      DataController::GetBoatUpgradeCost(tuning::of(engine())))) {
            point = *at + buttonTouchOffset;
            return Upgrade;
        }
    }
    if (!DataController::getTutorialShown(Repair) && crewIsFree(engine()) &&
        damagedPartShown(point)) {
        if (showing_ != Repair) {
            for (int type = 0; type < RaftItem::itemTypeCount; ++type) {
                healthSeen_[static_cast<std::size_t>(type)] =
                    DataController::GetRaftItemHealth(type);
            }
        }
        return Repair;
    }
    return std::nullopt;
}

// Only a repair gives a part health back.
bool TutorialController::partRepaired() const {
    for (int type = 0; type < RaftItem::itemTypeCount; ++type) {
        if (DataController::GetRaftItemHealth(type) > healthSeen_[static_cast<std::size_t>(type)]) {
            return true;
        }
    }
    return false;
}

// Whether a part of the raft on screen has lost health, and where the most damaged one is,
// on the canvas.
bool TutorialController::damagedPartShown(glm::vec2& at) const {
    const engine::Camera* camera = engine().mainCamera();
    const auto* hud = UIController_InGame::instance(engine());
    const engine::Widget* canvasWidget =
        hud == nullptr || hud->UI == nullptr ? nullptr : hud->UI->getBehaviour<engine::Widget>();
    const engine::Canvas* canvas = canvasWidget == nullptr ? nullptr : canvasWidget->canvas();
    if (camera == nullptr || canvas == nullptr) {
        return false;
    }
    int lowest = DataController::intactHealth;
    bool found = false;
    for (const engine::SceneObject* display : engine().findAllWithTag(tags::damageDisplay)) {
        const auto* item = display->getBehaviour<RaftItem>();
        if (item == nullptr || !display->activeInHierarchy()) {
            continue;
        }
        const int health = DataController::GetRaftItemHealth(static_cast<int>(item->type));
        if (health >= DataController::intactHealth) {
            continue;
        }
        if (found && health >= lowest) {
            continue;
        }
        found = true;
        lowest = health;
        // The part's tappable box, where a tap is aimed; else where the part stands.
        glm::vec3 world = display->transform().position();
        if (const engine::SceneObject* colliders =
                display->parent() == nullptr ? nullptr
                                             : display->parent()->findChild("ColliderParent")) {
            if (const auto* box = colliders->getBehaviourInChildren<engine::Collider>()) {
                world = box->worldCenter();
            }
        }
        at = glm::vec2(camera->worldToViewportPoint(world)) * canvas->size;
    }
    return found;
}

void TutorialController::show(std::optional<Hint> hint, glm::vec2 point) {
    if (hint != showing_) {
        phase_ = 0.0f;
    }
    showing_ = hint;
    if (hint == Upgrade || hint == Repair) {
        point_ = point;
    }
    // While a finger is on the sea the player is already sweeping: the hand steps aside.
    const bool sweeping = engine().input().pointerHeld;
    setActive(sweepHint, hint == Sweep && !sweeping);
    setActive(upgradeHint, hint == Upgrade);
    setActive(repairHint, hint == Repair);
    if (hint) {
        animate();
    }
}

void TutorialController::finish(Hint hint) {
    DataController::setTutorialShown(hint);
    DataController::latestTutorialFinishedID = static_cast<std::int32_t>(hint);
    if (auto* events = SocialEventLogController::instance(engine())) {
        events->logTutorial(std::to_string(static_cast<int>(hint)), hintName(hint), "true",
                            fmt::format("{:.0f}", shownFor_[static_cast<std::size_t>(hint)]));
    }
    if (showing_ == hint) {
        show(std::nullopt);
    }
}

void TutorialController::animate() {
    if (showing_ == Sweep) {
        // Press, stroke, lift; then rest out of sight before the next stroke.
        const float cycle = sweepSeconds + sweepRest;
        const float t = std::fmod(phase_, cycle) / sweepSeconds;
        const bool lifted = t >= 1.0f;
        setActive(sweepHand == nullptr ? nullptr : &sweepHand->sceneObject(), !lifted);
        if (lifted) {
            setActive(sweepTouch, false);
            return;
        }
        constexpr float pressEnds = 0.15f;
        constexpr float strokeEnds = 0.85f;
        const float stroke = smooth((t - pressEnds) / (strokeEnds - pressEnds));
        const float press = t < pressEnds
                                ? t / pressEnds
                                : (t > strokeEnds ? (1.0f - t) / (1.0f - strokeEnds) : 1.0f);
        glm::vec2 at = sweepFrom + (sweepTo - sweepFrom) * stroke;
        at.x += sweepWave * std::sin(2.0f * pi * stroke);
        place(sweepHand, at, handSize * (1.0f + (pressedScale - 1.0f) * press));
        setActive(sweepTouch, press > 0.5f);
        if (sweepTouch != nullptr) {
            if (auto* ring = sweepTouch->getBehaviour<engine::Widget>()) {
                ring->position = at;
            }
        }
        return;
    }
    // The tapping hands: the fingertip comes down on the point and lifts off it.
    const glm::vec2 at = point_ - glm::vec2(0.0f, tapDepth * bob(phase_, tapSeconds));
    place(showing_ == Upgrade ? upgradeHand : repairHand, at, handSize);
}

}  // namespace raft::game
