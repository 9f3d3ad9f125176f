// The crew of the main scene: on every raft, the crew in its daily routine (walking from
// spot to spot to fish, cook, steer, sleep, hammer...), the same crew panicking and the same
// crew fighting, the spots they walk to, the props they put down, the parrot, and the
// controller that switches the stances.
//
// The routines are built from the spots a raft has: a raft without a campfire has nobody
// cooking, and one without a tent has its sleeper on the bare deck. Every routine starts
// with a walk, so a crew member sent off to hammer at a part walks back into it.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/animation.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/transform.hpp"
#include "fx/emote_popup.hpp"
#include "game/crew/character_action.hpp"
#include "game/crew/character_animation.hpp"
#include "game/crew/character_movement_no_nav_mesh.hpp"
#include "game/crew/human_controller.hpp"
#include "game/crew/raft_parrot.hpp"
#include "game/crew/static_happy_emote.hpp"
#include "game/tags.hpp"
#include "scenes/crew_models.hpp"
#include "scenes/main_scene_parts.hpp"
#include "scenes/raft_models.hpp"

namespace raft::scenes {

namespace {

using Action = game::CharacterAction::ActionType;
using Part = game::RaftItem::ItemType;

// ---- Editor values ------------------------------------------------------------------------

// An unhurried walk and a quick turn: the crew turns to face where it is going, walks
// there, then turns to its work.
constexpr float walkSpeed = 1.3f;
constexpr float turnSpeed = 540.0f;
constexpr float arrivalRadius = 0.06f;
constexpr float parrotTurnInterval = 2.6f;
// A quarter bigger than life next to the raft's parts, so what each one is doing reads at
// phone size, even on the last raft.
constexpr float crewScale = 1.25f;

// Who is who: the skipper walks the raft, steers, fishes, cooks and is the one who
// repairs; the deckhand (from the plank deck on) hammers, sleeps, gathers and stretches.
constexpr const CrewLook& skipper = skipperLook;
constexpr const CrewLook& deckhand = deckhandLook;
constexpr int deckhandLevel = 2;
constexpr int parrotLevel = 4;

// How long each thing takes, in seconds.
constexpr float fishingTime = 7.0f;
constexpr float cheerTime = 2.4f;
constexpr float steeringTime = 4.5f;
constexpr float cookingTime = 5.0f;
constexpr float eatingTime = 3.0f;
constexpr float craftingTime = 4.0f;
constexpr float standTime = 3.0f;
constexpr float hammeringTime = 4.0f;
constexpr float sleepingTime = 7.0f;
constexpr float gatheringTime = 3.5f;

// ---- Spots --------------------------------------------------------------------------------

// Degrees about y that face from `from` toward `to` (0 faces +z).
float headingFrom(glm::vec3 from, glm::vec3 to) {
    return glm::degrees(std::atan2(to.x - from.x, to.z - from.z));
}

// A place on the deck and the way one faces there.
struct Spot {
    glm::vec3 at;
    float heading;
};

// Where one stands to tend (and to mend) a part: a step in front of it, facing it, and
// never behind the sail, or low enough in front of it to show under it on screen.
Spot partSpot(Part type, float deckTop) {
    const glm::vec3 base = partBase(type);
    glm::vec3 offset{0.0f};
    switch (type) {
        case Part::Pole:
            offset = {0.65f, 0.0f, -0.75f};
            break;
        case Part::Tent:
            offset = {0.85f, 0.0f, -0.6f};
            break;
        case Part::Barrel:
            offset = {0.45f, 0.0f, -1.6f};
            break;
        case Part::CampFire:
            offset = {-0.75f, 0.0f, 0.0f};
            break;
        case Part::SteeringWheel:
            offset = {0.0f, 0.0f, -0.5f};
            break;
        case Part::SharkRack:
            offset = {-0.25f, 0.0f, -1.7f};
            break;
        case Part::FishingPole:
            offset = {-0.6f, 0.0f, 0.4f};
            break;
    }
    glm::vec3 at = base + offset;
    at.y = deckTop;
    glm::vec3 aim = base;
    aim.y = deckTop;
    return {at, headingFrom(at, aim)};
}

// The spots of one raft, in the raft's space.
struct Layout {
    int level = 0;
    RaftDeck deck;
    bool parts[7] = {};
    bool has(Part type) const { return parts[static_cast<int>(type)]; }
    Spot fish, middle, craft, sleep, wheel, cook, mast, barrels, rack;
};

Layout layoutFor(int level) {
    Layout l;
    l.level = level;
    l.deck = raftDeck(level);
    const float y = l.deck.top;
    // Parts arrive one a level from the plank deck on, Pole first.
    for (int t = 0; t < 7; ++t) {
        l.parts[t] = level >= deckhandLevel + t;
    }
    l.fish = {{0.95f, y, l.deck.stern + 0.45f}, 180.0f};
    if (l.has(Part::FishingPole)) {
        l.fish = partSpot(Part::FishingPole, y);
        l.fish.heading = 180.0f;
    }
    l.middle = {{0.7f, y, -0.6f}, 180.0f};  // cheering at the player
    // Crafting before the fire is built, where the fire will be: in front of the sail.
    l.craft = {{1.1f, y, -1.3f}, 200.0f};
    l.sleep = {{-0.9f, y, l.deck.stern + 0.7f}, 90.0f};
    if (l.has(Part::Tent)) {
        const Spot tent = partSpot(Part::Tent, y);
        l.sleep = {tent.at + glm::vec3(-0.2f, 0.0f, -0.5f), 90.0f};
    }
    l.wheel = partSpot(Part::SteeringWheel, y);
    l.cook = partSpot(Part::CampFire, y);
    l.mast = partSpot(Part::Pole, y);
    l.barrels = partSpot(Part::Barrel, y);
    l.rack = partSpot(Part::SharkRack, y);
    if (!l.has(Part::Pole)) {
        // Before the deck there is no mast to tend: the deckhand's first spot is forward.
        l.mast = {{-0.6f, y, 0.9f}, 180.0f};
    }
    return l;
}

// ---- Routines -----------------------------------------------------------------------------

// A spot's waypoint: tagged, so a repair can pick it as where to stand.
engine::SceneObject& addWayPoint(engine::SceneObject& spots, const std::string& name,
                                 const Spot& spot) {
    auto& object = spots.createChild(name);
    object.setTag(game::tags::wayPoint);
    object.transform().setLocalPosition(spot.at);
    object.transform().setLocalEulerAngles({0.0f, spot.heading, 0.0f});
    return object;
}

// Builds one crew member's routine: each walk is a turn toward the next spot, the walk,
// and a turn to face the work there.
class RoutineBuilder {
  public:
    RoutineBuilder(engine::SceneObject& spots, game::CharacterAction& action)
        : spots_(spots), action_(action) {}

    void walkTo(const Spot& spot, const char* name) {
        engine::SceneObject& target = spotObject(spot, name);
        // Heading for the spot: a marker on it that faces along the way, untagged, so a
        // repair never picks it as where to stand.
        const glm::vec3 from = last_.value_or(spot.at);
        auto& approach = spots_.createChild(std::string("Toward") + name);
        approach.transform().setLocalPosition(spot.at);
        const float heading =
            glm::distance(from, spot.at) > 0.01f ? headingFrom(from, spot.at) : spot.heading;
        approach.transform().setLocalEulerAngles({0.0f, heading, 0.0f});
        if (firstApproach_ == nullptr) {
            firstApproach_ = &approach;
        }
        add(Action::GoWayPoint, &approach, 0.0f);
        add(Action::AlignWayPoint, &target, 0.0f);
        last_ = spot.at;
    }
    void doFor(Action action, float seconds) { add(action, nullptr, seconds); }
    const glm::vec3& start() const { return first_; }
    // The routine loops: its first walk starts from where its last one ended.
    void finish() {
        if (firstApproach_ != nullptr && last_ && glm::distance(*last_, first_) > 0.01f) {
            firstApproach_->transform().setLocalEulerAngles(
                {0.0f, headingFrom(*last_, first_), 0.0f});
        }
    }

  private:
    void add(Action type, engine::SceneObject* wayPoint, float seconds) {
        action_.actionQueue.push_back(type);
        action_.wayPoints.push_back(wayPoint);
        action_.waitTime.push_back(seconds);
        if (action_.actionQueue.size() == 1 && wayPoint != nullptr) {
            first_ = wayPoint->transform().localPosition();
        }
    }
    // One object per spot and raft: crew members who share a spot share its waypoint.
    engine::SceneObject& spotObject(const Spot& spot, const char* name) {
        if (engine::SceneObject* found = spots_.findChild(name)) {
            return *found;
        }
        return addWayPoint(spots_, name, spot);
    }

    engine::SceneObject& spots_;
    game::CharacterAction& action_;
    std::optional<glm::vec3> last_;  // where the last walk ended
    glm::vec3 first_{0.0f};
    engine::SceneObject* firstApproach_ = nullptr;
};

// The props a figure holds, handed to its planner.
void handProps(game::CharacterAction& action, const CrewFigure& figure) {
    action.handFishingRod = figure.handFishingRod;
    action.handFryPan = figure.handFryPan;
    action.hammer = figure.hammer;
}

// A crew member in its routine: figure, animation selector, mover and planner.
game::CharacterAction& addRoutineMember(engine::SceneObject& crew, const char* name,
                                        const CrewLook& look, CrewFigure& figure) {
    auto& member = crew.createChild(name);
    member.transform().setLocalScale(glm::vec3(crewScale));
    figure = buildCrewFigure(member, look, CrewStance::Routine);
    member.addBehaviour<game::CharacterAnimation>();
    auto& mover = member.addBehaviour<game::CharacterMovementNoNavMesh>();
    mover.stoppingDistance = arrivalRadius;
    mover.movementSpeed = walkSpeed;
    mover.rotateSpeed = turnSpeed;
    auto& action = member.addBehaviour<game::CharacterAction>();
    action.movableUnit = &mover;
    handProps(action, figure);
    return action;
}

void placeAtStart(game::CharacterAction& action, RoutineBuilder& routine) {
    routine.finish();
    action.sceneObject().transform().setLocalPosition(routine.start());
}

void buildSkipperRoutine(const Layout& l, engine::SceneObject& spots, game::CharacterAction& action,
                         engine::SceneObject& raft) {
    RoutineBuilder r(spots, action);
    r.walkTo(l.fish, "FishingSpot");
    r.doFor(Action::Fishing, fishingTime);
    r.walkTo(l.middle, "CheerSpot");
    r.doFor(Action::Cheer, cheerTime);
    if (l.has(Part::SteeringWheel)) {
        r.walkTo(l.wheel, "WheelSpot");
        r.doFor(Action::Idle, steeringTime);
    }
    if (l.has(Part::CampFire)) {
        r.walkTo(l.cook, "CookSpot");
        r.doFor(Action::Cooking, cookingTime);
        r.doFor(Action::Eat, eatingTime);
    } else {
        r.walkTo(l.craft, "CraftSpot");
        r.doFor(Action::MakingItem, craftingTime);
    }
    r.doFor(Action::Stand1, standTime);
    placeAtStart(action, r);

    // The rod rests by the fishing spot, the pan beside the fire.
    auto& rod = buildRestingFishingRod(raft);
    rod.transform().setLocalPosition(l.fish.at + glm::vec3(0.55f, 0.0f, 0.25f));
    action.stableFishingRod = &rod;
    if (l.has(Part::CampFire)) {
        auto& pan = buildRestingFryPan(raft);
        pan.transform().setLocalPosition(l.cook.at + glm::vec3(0.0f, 0.0f, -0.55f));
        action.stableFryPan = &pan;
    }
}

void buildDeckhandRoutine(const Layout& l, engine::SceneObject& spots,
                          game::CharacterAction& action) {
    RoutineBuilder r(spots, action);
    r.walkTo(l.mast, "MastSpot");
    r.doFor(Action::HammerGround, hammeringTime);
    r.walkTo(l.sleep, "SleepSpot");
    r.doFor(Action::Sleep, sleepingTime);
    if (l.has(Part::Barrel)) {
        r.walkTo(l.barrels, "BarrelSpot");
        r.doFor(Action::Gather, gatheringTime);
    }
    if (l.has(Part::SharkRack)) {
        r.walkTo(l.rack, "RackSpot");
        r.doFor(Action::MakingItem, craftingTime);
    }
    r.doFor(Action::Stand2, standTime);
    placeAtStart(action, r);
}

// A spot nobody's routine visits still needs a waypoint, so a repair of its part has
// somewhere to stand.
void addRepairSpots(const Layout& l, engine::SceneObject& spots) {
    for (int t = 0; t < 7; ++t) {
        const auto type = static_cast<Part>(t);
        if (l.has(type)) {
            addWayPoint(spots, "RepairSpot_" + std::string(game::RaftItem::nameOf(type)),
                        partSpot(type, l.deck.top));
        }
    }
}

// ---- Stances ------------------------------------------------------------------------------

// The panicking crew stands where the crew works; the fighters line the raft's right edge,
// facing the shark. The fighting group is turned a quarter about y when it is shown, so its
// own +z is the world's +x: a fighter at the raft's (x, z) stands at the group's (-z, x).
void buildPanic(const Layout& l, engine::SceneObject& group) {
    const float y = l.deck.top;
    auto& first = group.createChild("PanicSkipper");
    first.transform().setLocalPosition({0.6f, y, -0.9f});
    first.transform().setLocalScale(glm::vec3(crewScale));
    buildCrewFigure(first, skipper, CrewStance::Panic);
    if (l.level >= deckhandLevel) {
        auto& second = group.createChild("PanicDeckhand");
        second.transform().setLocalPosition({-0.35f, y, -1.6f});
        second.transform().setLocalEulerAngles({0.0f, 150.0f, 0.0f});
        second.transform().setLocalScale(glm::vec3(crewScale));
        buildCrewFigure(second, deckhand, CrewStance::Panic);
    }
}

void arm(game::AttackHuman& fighter, const CrewFigure& figure) {
    fighter.anim = figure.animator;
    fighter.rock = figure.rock;
    fighter.spear = figure.spear;
    fighter.bow = figure.bow;
    fighter.arrow = figure.arrow;
}

void buildFight(const Layout& l, engine::SceneObject& group) {
    const float y = l.deck.top;
    const float edge = l.deck.halfWidth - 0.2f;
    auto placed = [&](const char* name, float x, float z) -> engine::SceneObject& {
        auto& figure = group.createChild(name);
        figure.transform().setLocalPosition({-z, y, x});
        figure.transform().setLocalScale(glm::vec3(crewScale));
        return figure;
    };
    // The group itself is the skipper's fighting figure, as the stance switch expects;
    // the deckhand fights beside it with its own weapon.
    auto& skipperFigure = placed("FightSkipper", edge, 0.2f);
    arm(group.addBehaviour<game::AttackHuman>(),
        buildCrewFigure(skipperFigure, skipper, CrewStance::Fight));
    if (l.level >= deckhandLevel) {
        auto& deckhandFigure = placed("FightDeckhand", edge - 0.3f, -1.3f);
        arm(deckhandFigure.addBehaviour<game::AttackHuman>(),
            buildCrewFigure(deckhandFigure, deckhand, CrewStance::Fight));
    }
}

void buildParrotOn(const Layout& l, engine::SceneObject& raft) {
    auto& perch = raft.createChild("Parrot");
    perch.transform().setLocalPosition({-0.75f, l.deck.top, 0.15f});
    perch.transform().setLocalEulerAngles({0.0f, 180.0f, 0.0f});
    auto& parrot = buildParrot(perch);
    parrot.addBehaviour<game::Raft_Parrot>().turnInterval = parrotTurnInterval;
}

}  // namespace

void buildCrew(engine::Scene& scene, const std::vector<engine::SceneObject*>& rafts) {
    auto& controller = scene.createObject("HumanController").addBehaviour<game::HumanController>();
    for (std::size_t level = 0; level < rafts.size(); ++level) {
        engine::SceneObject& raft = *rafts[level];
        const Layout l = layoutFor(static_cast<int>(level));
        auto& spots = raft.createChild("WayPoints");

        auto& crew = raft.createChild("Crew");
        CrewFigure figure;
        auto& skipperAction = addRoutineMember(crew, "Skipper", skipper, figure);
        skipperAction.sceneObject().setTag(game::tags::human);
        auto& emote = skipperAction.sceneObject().addBehaviour<fx::EmotePopup>();
        skipperAction.sceneObject().addBehaviour<game::StaticHappyEmote>().emote = &emote;
        buildSkipperRoutine(l, spots, skipperAction, raft);
        if (l.level >= deckhandLevel) {
            buildDeckhandRoutine(l, spots, addRoutineMember(crew, "Deckhand", deckhand, figure));
        }
        addRepairSpots(l, spots);

        auto& panic = raft.createChild("CrewPanic");
        buildPanic(l, panic);
        panic.setActive(false);
        auto& fight = raft.createChild("CrewFight");
        buildFight(l, fight);
        fight.setActive(false);

        if (l.level >= parrotLevel) {
            buildParrotOn(l, raft);
        }
        controller.normal.push_back(&crew);
        controller.panic.push_back(&panic);
        controller.attack.push_back(&fight);
    }
}

}  // namespace raft::scenes
