/*
 * Plays the game frame by frame as a simulated person: a Policy says when to mend, buy, watch
 * breaks and stop, and the bot acts through the pointer and named buttons. A caller runs start()
 * once, then alternates visit() and leave(). Inside a visit, moveFinger() steers, frame() advances
 * the game, and decide() handles panels, island, repairs and purchases in that order. The bot's
 * frames go through Autoplayer::frame(), which compares the stock before and after and books the
 * difference in tally_ under the current source_. sample() joins that tally with the live game
 * state into one row.
 */
#include "app/autoplay.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "app/game_app.hpp"
#include "app/press_button.hpp"
#include "device/iso_time.hpp"
#include "device/log_text.hpp"
#include "engine/button.hpp"
#include "engine/camera.hpp"
#include "engine/collider.hpp"
#include "engine/scene.hpp"
#include "game/raft/raft_item_collider.hpp"
#include "game/sharks/shark_attack.hpp"
#include "game/sharks/shark_controller.hpp"
#include "game/state/data_controller.hpp"
#include "scenes/scenes.hpp"
#include "tuning/tuning.hpp"

namespace raft::app {

using game::DataController;

namespace {

// The run divides a day by visitsPerDay to space the visits, so it must stay above zero. For idle
// that is 86400 / 2 = 43200 seconds, less the 60 played, so 43140 seconds away after each visit.
// Rows that leave out fingerSpeed take the default from Policy.
constexpr std::array<Policy, 4> policyTable = {{
    {.name = "idle",
     .visitsPerDay = 2,
     .visitMinutes = 1.0,
     .buy = BuyRule::SaveForRaft,
     .repairAbove = 0.5f,
     .watchesBreaks = false,
     .ratesGame = false},
    {.name = "casual",
     .visitsPerDay = 3,
     .visitMinutes = 10.0,
     .buy = BuyRule::Cheapest,
     .repairAbove = 0.25f,
     .watchesBreaks = false,
     .ratesGame = false},
    {.name = "active",
     .visitsPerDay = 1,
     .visitMinutes = 240.0,
     .buy = BuyRule::Cheapest,
     .repairAbove = 0.0f,
     .watchesBreaks = true,
     .ratesGame = true},
    {.name = "neglect",
     .visitsPerDay = 3,
     .visitMinutes = 10.0,
     .buy = BuyRule::Cheapest,
     .repairAbove = std::nullopt,
     .watchesBreaks = false,
     .ratesGame = false},
}};

// Visit lengths and waits are counted in frames by this rate, while the clock moves by
// GameApp::fixedFrameTime, so both must describe the same frame rate or a visit no longer lasts
// its minutes.
constexpr int framesPerSecond = 60;
constexpr int framesPerMinute = 60 * framesPerSecond;
// The bot thinks (buys, mends, answers panels) twice a second, not every frame: a person
// glances at the panels between catches.
constexpr int decideEveryFrames = 30;
// How long it waits for a panel that should open (the offline panel after a return).
constexpr int panelWaitFrames = 5 * framesPerSecond;
// The longest a sponsor break is sat through before the bot gives up on it.
constexpr int breakWaitFrames = 90 * framesPerSecond;

// The three materials weigh the same here: prices and earnings are compared as plain sums.
double total(double wood, double plastic, double metal) {
    return wood + plastic + metal;
}
double stock() {
    return total(DataController::wood, DataController::plastic, DataController::metal);
}
double total(const game::Cost& cost) {
    return total(cost.wood, cost.plastic, cost.metal);
}

// The moment every autoplay starts at, so nothing the game derives from the date differs
// between runs: a Monday morning, UTC.
device::DateTime startMoment() {
    return *device::parseIsoUtc("2026-01-05T08:00:00Z", 0);
}

}  // namespace

std::span<const Policy> policies() {
    return policyTable;
}

// The match is exact and case-sensitive. The pointer leads into the static table, so it stays
// valid for the whole run; an unknown name gives nullptr, which a caller has to rule out before
// dereferencing.
const Policy* policyNamed(std::string_view name) {
    for (const Policy& policy : policyTable) {
        if (policy.name == name) {
            return &policy;
        }
    }
    return nullptr;
}

std::string policyNames() {
    std::string names;
    for (const Policy& policy : policyTable) {
        names += names.empty() ? "" : ", ";
        names += policy.name;
    }
    return names;
}

// The policy is copied, but the app is held by reference and must outlive the player.
Autoplayer::Autoplayer(GameApp& app, const Policy& policy, std::string floatTag)
    : app_(app), policy_(policy), floatTag_(std::move(floatTag)) {}

// The clock is pinned before the first frame, so that no frame sees the machine's real date. At
// most 600 frames are then played while waiting for the main scene, and they count in gameSeconds_
// and framesPlayed_ like any others.
bool Autoplayer::start() {
    app_.device().clock().pin(startMoment());
    for (int i = 0;
         i < 10 * framesPerSecond && app_.engine().activeScene()->name() != scenes::mainSceneName;
         ++i) {
        frame();
    }
    const device::CurrentDevice own(app_.device());
    // Baselines for sample(), which subtracts them so that a row shows only what happened since
    // play began.
    startAttacks_ = DataController::sharkAttackCount;
    startIslands_ = DataController::islandArrivalCount;
    return app_.engine().activeScene()->name() == scenes::mainSceneName;
}

namespace {

enum class Attacker { None, Fighting, Dying };

// The attacker is the one shark that pays when it dies; its dying frame's gain is the
// kill's. The bot plays from the first frame, while the loading scene is up and the main
// scene, built in the background, is still asleep: no shark controller is awake then, and
// that is no fault. In the main scene its absence would be one, and is said.
Attacker attacker(engine::Engine& engine) {
    const engine::Scene* scene = engine.activeScene();
    const bool inMainScene = scene != nullptr && scene->name() == scenes::mainSceneName;
    const auto* sharks =
        inMainScene ? game::SharkController::instance(engine) : game::SharkController::find(engine);
    const auto* shark = sharks != nullptr ? sharks->attackingShark() : nullptr;
    if (shark == nullptr) {
        return Attacker::None;
    }
    // Dead counts as dying too, so a shark that gets past Dying within a single frame is still
    // seen as killed.
    const bool dying = shark->currentStatus == game::SharkStatus::Dying ||
                       shark->currentStatus == game::SharkStatus::Dead;
    return dying ? Attacker::Dying : Attacker::Fighting;
}

}  // namespace

// A kill is the step from Fighting to Dying across one app frame. On the next frame the shark no
// longer counts as fighting beforehand, so each kill is tallied once.
void Autoplayer::frame() {
    const double before = stock();
    const bool fighting = attacker(app_.engine()) == Attacker::Fighting;
    app_.frame();
    const bool killed = fighting && attacker(app_.engine()) == Attacker::Dying;
    if (killed) {
        ++tally_.attacksWon;
    }
    app_.device().clock().advance(device::Clock::spanOf(GameApp::fixedFrameTime));
    gameSeconds_ += GameApp::fixedFrameTime;
    ++framesPlayed_;
    const device::CurrentDevice own(app_.device());
    // Only the net change of a frame is visible: one that earns 5 and spends 8 is booked as 3
    // spent. On a kill's frame the whole gain goes to the kill, even if a catch landed in it as
    // well.
    const double change = stock() - before;
    if (change < 0.0) {
        tally_.spent -= change;
    } else if (change > 0.0 && killed) {
        tally_.fromKills += change;
    } else if (change > 0.0) {
        // atIsland() and answerOffline() switch source_ around their own clicks and set it back to
        // Catches, so any gain outside those stretches counts as a catch.
        switch (source_) {
            case Source::Catches:
                tally_.fromCatches += change;
                break;
            case Source::Chests:
                tally_.fromChests += change;
                break;
            case Source::Offline:
                tally_.fromOffline += change;
                break;
        }
    }
}

void Autoplayer::frames(int count) {
    for (int i = 0; i < count && !app_.quitRequested(); ++i) {
        frame();
    }
}

// Disabled buttons are passed over, so an enabled one of the same name further on is still found.
// The cast relies on the Button role listing nothing but engine::Button objects.
engine::Button* Autoplayer::button(std::string_view name) const {
    for (engine::Behaviour* b : app_.engine().liveBehaviours(engine::Role::Button)) {
        if (b->enabled && b->sceneObject().name() == name) {
            return static_cast<engine::Button*>(b);
        }
    }
    return nullptr;
}

// This is also how the bot tells which panel is open: it looks for a button that belongs to it.
bool Autoplayer::buttonActive(std::string_view name) const {
    const engine::Button* found = button(name);
    return found != nullptr && found->interactable;
}

// As a QA script's `click`: through the pointer when nothing lies over the button. The
// finger leaves the sea first; a person has one.
bool Autoplayer::click(std::string_view name) {
    // A missing or inactive button costs no frames and returns false, so callers may try buttons
    // that might not be there. True means the press was made, not that the game granted what it
    // asks for. The press plays its frames through frame(), so it takes game time and its effect
    // on the stock is tallied.
    engine::Button* found = button(name);
    if (found == nullptr || !found->interactable) {
        return false;
    }
    releaseFinger();
    pressButton(app_.engine(), *found, [this] { frame(); });
    return true;
}

void Autoplayer::releaseFinger() {
    if (fingerDown_) {
        app_.engine().input().release(app_.engine().input().pointerPosition);
        fingerDown_ = false;
        // The game gets a frame with the pointer up, so that the next press is a new one and not a
        // continued drag.
        frame();
    }
}

void Autoplayer::moveFinger() {
    engine::Camera* camera = app_.engine().mainCamera();
    if (camera == nullptr) {
        return;
    }
    const glm::vec2 screen(app_.engine().screenSize());
    const engine::SceneObject* nearest = nullptr;
    float nearestDistance = std::numeric_limits<float>::max();
    for (const engine::SceneObject* object : app_.engine().findAllWithTag(floatTag_)) {
        if (!object->activeInHierarchy() || object->isDestroyed()) {
            continue;
        }
        const glm::vec3 at = object->transform().position();
        const glm::vec3 onScreen = camera->worldToScreenPoint(at);
        if (onScreen.x < 0.0f || onScreen.y < 0.0f || onScreen.x > screen.x ||
            onScreen.y > screen.y) {
            continue;
        }
        // Nearness is measured on the water plane, from the finger's world position, not in screen
        // pixels.
        const float distance =
            glm::distance(glm::vec2(at.x, at.z), glm::vec2(finger_.x, finger_.z));
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = object;
        }
    }
    if (nearest != nullptr) {
        const glm::vec3 target = nearest->transform().position();
        const glm::vec2 way = glm::vec2(target.x, target.z) - glm::vec2(finger_.x, finger_.z);
        const float reach = policy_.fingerSpeed * GameApp::fixedFrameTime;
        const float length = glm::length(way);
        // Within reach the finger lands exactly on the target, which also keeps a zero length out
        // of the division. Otherwise the way is shortened to reach: with 1/60 second frames, 12
        // units a second allow 0.2 a frame, so a float 3 units off is approached by 0.2.
        const glm::vec2 step = length <= reach ? way : way * (reach / length);
        finger_.x += step.x;
        finger_.z += step.y;
    }
    // With nothing in view the finger stays where it was and remains pressed. It is projected anew
    // each time, so it keeps its place on the sea if the camera moves.
    const glm::vec2 point(camera->worldToScreenPoint(finger_));
    if (!fingerDown_) {
        app_.engine().input().press(point);
        fingerDown_ = true;
    } else {
        app_.engine().input().pointerPosition = point;
    }
}

void Autoplayer::buy() {
    const device::CurrentDevice own(app_.device());
    const game::Cost raft = DataController::GetBoatUpgradeCost(tuning::of(app_.engine()));
    const game::Cost net = DataController::GetCatchUpgradeCost(tuning::of(app_.engine()));
    const bool raftCovered =
        buttonActive("boatUpgradeButton") && DataController::playerHasEnoughResource(raft);
    const bool netCovered = policy_.buy == BuyRule::Cheapest &&
                            buttonActive("catchUpgradeButton") &&
                            DataController::playerHasEnoughResource(net);
    const char* choice = nullptr;
    // With both covered the smaller sum wins and a tie goes to the raft: 60 against 70 buys the
    // raft. With only one covered, that one is bought without waiting for the other. One call buys
    // at most one upgrade.
    if (raftCovered && netCovered) {
        choice = total(raft) <= total(net) ? "boatUpgradeButton" : "catchUpgradeButton";
    } else if (raftCovered) {
        choice = "boatUpgradeButton";
    } else if (netCovered) {
        choice = "catchUpgradeButton";
    }
    if (choice != nullptr && click(choice)) {
        ++tally_.upgrades;
    }
}

// A damaged part is tapped where it stands on the raft; without the stock to mend it the
// repair panel opens, and the bot watches a break for it or closes the panel.
void Autoplayer::repair() {
    if (!policy_.repairAbove) {
        return;
    }
    const device::CurrentDevice own(app_.device());
    const float base = DataController::GetBaseCatchBonus();
    const float penalty = DataController::GetTotalCatchPenalty();
    // The share lost decides: a base of 2.0 with a penalty of 0.6 gives 0.3, which makes casual
    // (0.25) mend but not idle (0.5). The test on base comes first to keep zero out of the
    // division.
    if (base <= 0.0f || penalty <= 0.0f || penalty / base <= *policy_.repairAbove) {
        return;
    }
    engine::Camera* camera = app_.engine().mainCamera();
    if (camera == nullptr) {
        return;
    }
    // The loop returns after the first damaged part, so the list is not walked further once the
    // frames below have run and may have changed the scene.
    for (engine::Behaviour* b : app_.engine().activeBehaviours()) {
        auto* part = dynamic_cast<game::RaftItemCollider*>(b);
        if (part == nullptr || DataController::GetRaftItemHealth(static_cast<int>(part->type)) >=
                                   DataController::intactHealth) {
            continue;
        }
        const auto* collider = part->sceneObject().getBehaviour<engine::Collider>();
        const glm::vec3 at = collider != nullptr ? collider->worldCenter()
                                                 : part->sceneObject().transform().position();
        const glm::vec2 point(camera->worldToScreenPoint(at));
        releaseFinger();
        const double before = stock();
        app_.engine().input().press(point);
        frame();
        app_.engine().input().release(point);
        frame();
        // A drop in stock over the two frames of the tap is taken as the sign that the mending was
        // paid for. Otherwise a policy that watches breaks presses the panel's button and plays on
        // for 1800 frames, 30 seconds.
        if (stock() < before) {
            ++tally_.repairs;
        } else if (policy_.watchesBreaks && click("repairAdButton")) {
            frames(breakWaitFrames / 3);
            ++tally_.repairs;
        }
        click("repairCloseButton");
        return;  // one part a glance
    }
}

void Autoplayer::atIsland() {
    if (!buttonActive("leaveIslandButton")) {
        return;
    }
    // Set before the click, because the click itself plays frames; the second played afterwards
    // catches materials that arrive late.
    source_ = Source::Chests;
    click("chestButton");
    frames(framesPerSecond);
    source_ = Source::Catches;
    click("weaponButton");
    click("leaveIslandButton");
}

void Autoplayer::answerOffline() {
    int waited = 0;
    // Waits at most 300 frames for the panel; these count toward the visit's length.
    while (!buttonActive("offlineCloseButton") && waited < panelWaitFrames) {
        frame();
        ++waited;
    }
    if (!buttonActive("offlineCloseButton")) {
        return;  // away for less than a minute: no panel
    }
    source_ = Source::Offline;
    if (policy_.watchesBreaks && click("offlineAdButton")) {
        // The break is over when its close button is no longer active; after 5400 frames the bot
        // goes on regardless.
        for (int i = 0; i < breakWaitFrames && buttonActive("adCloseButton"); ++i) {
            frame();
        }
        ++tally_.offlineTripled;
    }
    click("offlineCloseButton");
    frames(framesPerSecond);
    source_ = Source::Catches;
}

void Autoplayer::decide() {
    // A policy that watches breaks leaves this button alone and lets the break run, deciding
    // nothing else meanwhile.
    if (buttonActive("adCloseButton")) {
        if (!policy_.watchesBreaks) {
            click("adCloseButton");
        }
        return;  // a break covers the game: nothing else can be pressed
    }
    if (buttonActive(policy_.ratesGame ? "ratingYesButton" : "ratingNoButton")) {
        click(policy_.ratesGame ? "ratingYesButton" : "ratingNoButton");
    }
    atIsland();
    // Mending comes before buying, so repairs have first call on the stock.
    repair();
    buy();
}

// A visit is measured in frames played, the panels' clicks included, so it lasts its
// minutes whatever the bot pressed on the way.
void Autoplayer::visit() {
    ++visitNumber;
    const std::uint64_t start = framesPlayed_;
    // One minute is 3600 frames, so idle plays 3600 a visit and active 864000.
    const auto length =
        static_cast<std::uint64_t>(std::llround(policy_.visitMinutes * framesPerMinute));
    std::uint64_t nextMinute = start + framesPerMinute;
    // Focus returns and one frame runs before the offline panel is looked for, so the game can
    // notice the time that passed.
    app_.engine().setFocus(true);
    frame();
    answerOffline();
    while (framesPlayed_ - start < length && !app_.quitRequested()) {
        moveFinger();
        frame();
        // Decisions fall on multiples of 30 frames since the start. When decide() itself plays
        // frames, the multiples it passes are skipped: begun at 30 and ending at 95, it is next
        // called at 120.
        if ((framesPlayed_ - start) % decideEveryFrames == 0) {
            decide();
        }
        if (framesPlayed_ >= nextMinute && onSample) {
            onSample(sample(Sample::Kind::Minute));
            // Moves on from the minute that was due, not from the current frame, so a late row
            // does not delay the later ones: due at 3600 and written at 3650, the next is still
            // due at 7200.
            nextMinute += framesPerMinute;
        }
    }
    // Lifting the finger plays a frame, so it comes before the visit row, which then includes it.
    releaseFinger();
    if (onSample) {
        onSample(sample(Sample::Kind::Visit));
    }
}

void Autoplayer::leave(double seconds) {
    releaseFinger();
    // Focus goes before the clock jumps, so the whole span passes while the game is in the
    // background. framesPlayed_ stays as it is; only gameSeconds_ takes in the time away.
    app_.engine().setFocus(false);
    app_.device().clock().advance(device::Clock::spanOf(seconds));
    gameSeconds_ += seconds;
}

Sample Autoplayer::sample(Sample::Kind kind) const {
    const device::CurrentDevice own(app_.device());
    // Starts from the running tally, which holds the earnings, spending and action counts, then
    // fills in the fields that describe the present moment.
    Sample s = tally_;
    s.kind = kind;
    s.gameSeconds = gameSeconds_;
    s.day = day;
    s.visit = visitNumber;
    s.wood = DataController::wood;
    s.plastic = DataController::plastic;
    s.metal = DataController::metal;
    s.raftLevel = DataController::boatLevel;
    s.netLevel = DataController::catchLevel;
    s.weaponLevel = DataController::weaponLevel;
    s.catchBonus = DataController::GetCatchBonus();
    s.catchPenalty = DataController::GetTotalCatchPenalty();
    const game::Cost raft = DataController::GetBoatUpgradeCost(tuning::of(app_.engine()));
    const game::Cost net = DataController::GetCatchUpgradeCost(tuning::of(app_.engine()));
    s.raftPrice[0] = raft.wood;
    s.raftPrice[1] = raft.plastic;
    s.raftPrice[2] = raft.metal;
    s.netPrice[0] = net.wood;
    s.netPrice[1] = net.plastic;
    s.netPrice[2] = net.metal;
    s.attacksMet = DataController::sharkAttackCount - startAttacks_;
    s.islandsVisited = DataController::islandArrivalCount - startIslands_;
    return s;
}

}  // namespace raft::app
