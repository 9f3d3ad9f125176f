/*
 * Runs the whole game on an in-memory store and checks shark attacks from end to end: when an
 * attacker is spawned, how its bite, death or escape plays out, and what that does to the crew,
 * the raft and the saved values. The tests set DataController values and public fields of the live
 * controllers, step frames by hand and read the outcome back, with 60 frames counted as a second.
 * The cases of one test share a single running app, so a case that brings an attacker has to see
 * it gone and the spawner unpaused before the next one starts.
 */
#include <gtest/gtest.h>

#include "game_fixture.hpp"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "app/game_app.hpp"
#include "engine/animation.hpp"
#include "engine/engine.hpp"
#include "engine/label.hpp"
#include "engine/scene_object.hpp"
#include "engine/widget.hpp"
#include "game/crew/character_action.hpp"
#include "game/crew/human_controller.hpp"
#include "game/flow/follow_save.hpp"
#include "game/motion/auto_movement.hpp"
#include "game/raft/all_level_raft_controller.hpp"
#include "game/raft/raft_item.hpp"
#include "game/raft/raft_item_collider.hpp"
#include "game/raft/ui_controller_upgrade.hpp"
#include "game/sharks/shark.hpp"
#include "game/sharks/shark_attack.hpp"
#include "game/sharks/shark_controller.hpp"
#include "game/sharks/shark_levels.hpp"
#include "game/sharks/shark_spawn_controller.hpp"
#include "game/state/data_controller.hpp"
#include "log_capture.hpp"
#include "tuning/tuning.hpp"

using raft::app::GameApp;
using raft::engine::SceneObject;
using raft::game::AllLevelRaftController;
using raft::game::DataController;
using raft::game::HumanController;
using raft::game::HumanStatus;
using raft::game::Shark_Attack;
using raft::game::Shark_NPC;
using raft::game::SharkController;
using raft::game::SharkSpawnController;
using raft::game::SharkStatus;

namespace {

// The whole game from a fresh install, run until the main scene has started, with the
// shark schedule held still unless a test moves it.
struct SharkTest : ::testing::Test {
    GameApp app{raft::device::SaveStore::openInMemory(), *raft::device::Culture::named("en-US"),
                11};
    // Borrowed from the running engine, not owned. The first test asserts that the lookups
    // succeeded; the others use the pointers unchecked.
    SharkSpawnController* spawner = nullptr;
    SharkController* sharks = nullptr;
    HumanController* crew = nullptr;

    // The lookups come last, once the main scene is running and two more frames have passed, so
    // the pointers refer to the controllers of the scene under test.
    SharkTest() {
        raft::test::runUntilMainScene(app);
        app.frames(2);
        spawner = SharkSpawnController::instance(app.engine());
        sharks = SharkController::instance(app.engine());
        crew = HumanController::instance(app.engine());
    }

    // Writes the level, calls followSave on the running engine and lets one frame pass, so the
    // caller sees the scene as it stands after the change.
    void setLevel(int level) {
        DataController::boatLevel = level;
        raft::game::followSave(app.engine());
        app.frames(1);
    }
    // Looks the attacker up by its tag afresh on each call, so the result is null once the shark
    // is gone. A pointer kept by a test must not be used after the shark has been removed.
    Shark_Attack* attacker() {
        SceneObject* object = app.engine().findWithTag("AttackShark");
        return object != nullptr ? object->getBehaviour<Shark_Attack>() : nullptr;
    }
    // Passing sharks may already be about when a test begins, so callers compare this count before
    // and after a tick instead of expecting a fixed number.
    int passingSharks() {
        int count = 0;
        for (auto* b : app.engine().activeBehaviours()) {
            count += dynamic_cast<Shark_NPC*>(b) != nullptr ? 1 : 0;
        }
        return count;
    }
    // Sends an attacker and runs until it bites; false if it never got there.
    bool attackUnderWay() {
        spawner->debugSpawnAttackShark = true;
        // 900 frames, or 15 seconds, is the limit for the swim in. The status is tested after each
        // frame, so a true result comes on the first frame the bite is seen, and callers can time
        // the bite from there.
        for (int frame = 0; frame < 60 * 15; ++frame) {
            app.frame();
            if (auto* shark = attacker(); shark && shark->currentStatus == SharkStatus::Attacking) {
                return true;
            }
        }
        return false;
    }
    // The condition is tested before each frame, so one that already holds costs no frame. Running
    // out of frames is not reported; the caller has to check the state afterwards.
    void runUntil(const std::function<bool()>& done, int maxFrames) {
        for (int frame = 0; frame < maxFrames && !done(); ++frame) {
            app.frame();
        }
    }
};

}  // namespace

TEST_F(SharkTest, StartUpFindsTheSpawnPointsAndTheCrewStartsInItsRoutine) {
    // These are ASSERTs because the pointers are used just below; a null has to end the test here.
    ASSERT_NE(spawner, nullptr);
    ASSERT_NE(sharks, nullptr);
    ASSERT_NE(crew, nullptr);
    EXPECT_TRUE(spawner->spawnStarted);
    EXPECT_FALSE(spawner->searchingSpawnPoints);
    EXPECT_FALSE(spawner->NPC_SpawnPoints.empty());
    EXPECT_EQ(crew->currentStatus, HumanStatus::Normal);
    EXPECT_NE(crew->GetCurrentHuman(), nullptr);
}

// The built-up time grows by one for each run of frames whose sum first passes a second;
// the surplus is dropped.
TEST_F(SharkTest, BuiltUpTimeCountsWholeSecondsAndDropsTheSurplus) {
    spawner->spawnStarted = false;  // no sharks in the way
    struct Case {
        float frameTime;
        int frames;
        float grown;
    };
    // Trace for 0.3: three frames sum to 0.9 and add nothing, the fourth makes 1.2 and adds one,
    // so 40 frames add 10. With 0.5 the second frame reaches exactly 1, which is not past it, so
    // it takes three frames and six add 2. A frame of 1.5 still adds one, not 1.5.
    for (const Case c :
         {Case{0.3f, 40, 10.0f}, Case{0.3f, 3, 0.0f}, Case{0.5f, 6, 2.0f}, Case{1.5f, 4, 4.0f}}) {
        DataController::attackSharkSpawnDT = 0.0f;
        // Both the saved total and the running fraction are cleared, or a part second left by the
        // previous case would bring the first step early.
        spawner->attackSharkInternalDT = 0.0f;
        for (int i = 0; i < c.frames; ++i) {
            // Calls the spawner directly with a chosen frame time; the engine is not stepped, so
            // the rest of the game stands still.
            spawner->onFrame(c.frameTime);
        }
        EXPECT_FLOAT_EQ(DataController::attackSharkSpawnDT, c.grown)
            << c.frames << " frames of " << c.frameTime;
    }
}

// The built-up time stops at the most the save lets through: a value past it is said once
// and read as that, and the spawner's own count from there (no spawn points, so no attack
// uses it up) is never taken for one the game does not write.
TEST_F(SharkTest, BuiltUpTimePastItsMostIsSaidOnceAndTheCountStopsThere) {
    spawner->spawnStarted = false;
    constexpr float most = DataController::maxAttackSharkSpawnDT;
    struct Case {
        float saved;
        int warnings;
    };
    // Equality counts as allowed: the most itself gives no warning. Starting three below it, the
    // count has to climb three steps and then stop without a warning of its own.
    for (const Case c : {Case{3.4e38f, 1}, Case{most, 0}, Case{most - 3.0f, 0}}) {
        SCOPED_TRACE(c.saved);
        // A new capture for each case, made before the value is written, so the warnings counted
        // belong to this case alone.
        LogCapture log;
        // Goes straight to the store and past DataController's own assignment, so the next read
        // meets the value as a save would hold it.
        app.device().store().protectedValues().setFloat("attackSharkSpawnDT", c.saved);
        // 25 seconds, at one step in a little over a second, leaves ample room for the three steps
        // of the last case and for a warning to repeat if it could.
        app.frames(60 * 25);
        EXPECT_EQ(log.warnings("attackSharkSpawnDT"), c.warnings) << log.text();
        EXPECT_EQ(DataController::attackSharkSpawnDT.get(), most);
    }
}

TEST_F(SharkTest, ADueAttackTakesThePlaceOfTheTicksPassingSharkAndKeepsTheRemainder) {
    struct Case {
        float builtUp;
        bool attack;
        float left;
    };
    spawner->attackSharkSpawnInterval = 100.0f;
    // With an interval of 100, a total of 130 brings an attack and leaves 30, exactly 100 is
    // already enough and leaves 0, and 99 brings an ordinary passing shark and is left untouched.
    for (const Case c :
         {Case{130.0f, true, 30.0f}, Case{100.0f, true, 0.0f}, Case{99.0f, false, 99.0f}}) {
        const int passingBefore = passingSharks();
        DataController::attackSharkSpawnDT = c.builtUp;
        spawner->isPaused = false;
        // Cleared so that this one frame cannot complete a second and add one to the total, which
        // would spoil the exact remainders.
        spawner->attackSharkInternalDT = 0.0f;
        spawner->spawnDT = spawner->spawnInterval;  // the tick falls due on the next frame
        app.frame();
        EXPECT_EQ(attacker() != nullptr, c.attack) << c.builtUp;
        EXPECT_EQ(passingSharks() > passingBefore, !c.attack) << c.builtUp;
        EXPECT_EQ(spawner->isPaused, c.attack) << c.builtUp;
        EXPECT_FLOAT_EQ(DataController::attackSharkSpawnDT, c.left) << c.builtUp;
        // The extra frame lets the destroyed shark leave the scene, so the next case's tag lookup
        // does not find it.
        if (SceneObject* object = app.engine().findWithTag("AttackShark")) {
            object->destroy();
            app.frame();
        }
    }
}

TEST_F(SharkTest, TheFirstAttackComesOnTheVoyageAfterTheFirstIsland) {
    struct Case {
        int attacks;
        int arrivals;
        float progress;
        bool forced;
    };
    // Turns the ordinary ticks off. The first case still expects an attacker, so the forced attack
    // does not depend on this flag.
    spawner->spawnStarted = false;
    // Just the first case meets all three conditions: no attack so far, exactly one arrival, and
    // progress above 0.1. The others break one each: progress of exactly 0.1, a second arrival, an
    // earlier attack, no arrival yet.
    for (const Case c : {Case{0, 1, 0.11f, true}, Case{0, 1, 0.1f, false}, Case{0, 2, 0.9f, false},
                         Case{1, 1, 0.5f, false}, Case{0, 0, 0.5f, false}}) {
        DataController::sharkAttackCount = c.attacks;
        DataController::islandArrivalCount = c.arrivals;
        DataController::islandProgress = c.progress;
        // A total that is not zero, so the check below can tell that a forced attack clears it
        // outright and does not take an interval off it.
        DataController::attackSharkSpawnDT = 42.0f;
        spawner->isPaused = false;
        app.frame();
        EXPECT_EQ(attacker() != nullptr, c.forced)
            << c.attacks << " attacks, " << c.arrivals << " arrivals, " << c.progress;
        if (c.forced) {
            EXPECT_FLOAT_EQ(DataController::attackSharkSpawnDT, 0.0f);
            EXPECT_TRUE(spawner->isPaused);
        }
        if (SceneObject* object = app.engine().findWithTag("AttackShark")) {
            object->destroy();
        }
        // Breaks the one-arrival condition before the clean-up frame runs; otherwise that frame
        // could force another attacker into the next case.
        DataController::islandArrivalCount = 0;
        app.frame();
    }
}

TEST_F(SharkTest, WhilePausedNeitherTheBuiltUpTimeNorTheTickAdvance) {
    spawner->isPaused = true;
    DataController::attackSharkSpawnDT = 5.0f;
    const float tick = spawner->spawnDT;
    // Five seconds, long enough for the built-up time to move several times if the pause did not
    // hold it.
    app.frames(300);
    EXPECT_FLOAT_EQ(DataController::attackSharkSpawnDT, 5.0f);
    EXPECT_FLOAT_EQ(spawner->spawnDT, tick);
    EXPECT_EQ(attacker(), nullptr);
}

TEST_F(SharkTest, TheRaftLevelPicksTheAttackersSpawnAndAttackPoint) {
    for (const int level : {0, 2, 3, 14}) {
        setLevel(level);
        // Spawns at once, without waiting for a tick or for built-up time.
        spawner->SpawnSharkAttack();
        Shark_Attack* shark = attacker();
        ASSERT_NE(shark, nullptr);
        // The change falls between raft levels 2 and 3: levels 0 and 2 use the first pair of
        // points, 3 and 14 the second. The shark is made a child of its spawn point and given the
        // attack point of the same index.
        const std::size_t i = level > 2 ? 1 : 0;
        EXPECT_EQ(shark->attackPoint, spawner->Attack_Points[i]) << level;
        EXPECT_EQ(shark->sceneObject().parent(), spawner->Attack_SpawnPoints[i]) << level;
        shark->sceneObject().destroy();
        spawner->isPaused = false;
        app.frame();
    }
}

TEST_F(SharkTest, AnAttackersLifeIsRefilledOnlyWhenUsedUp) {
    struct Case {
        std::int32_t level;
        std::int32_t stored;
        std::int32_t atSpawn;
    };
    // A stored life of zero or less is refilled to 1000 whatever the level, so level 4 with -30
    // gets 1000 and not 4000. A positive rest is kept up to 1000 a level: 400 stays as it is at
    // level 3, while 2500 at level 2 is cut to 2000.
    for (const Case c : {Case{1, 0, 1000}, Case{4, -30, 1000}, Case{3, 400, 400},
                         Case{1, 999999, 1000}, Case{2, 2500, 2000}}) {
        DataController::sharkLevel = c.level;
        DataController::sharkCurrentLife = c.stored;
        spawner->SpawnSharkAttack();
        EXPECT_EQ(DataController::sharkCurrentLife, c.atSpawn) << c.stored;
        attacker()->sceneObject().destroy();
        spawner->isPaused = false;
        app.frame();
    }
}

TEST_F(SharkTest, TheAttackersNameFollowsTheSharkLevel) {
    // Levels 1 to 4 have names of their own, everything from 5 up shares one, and a level below 1
    // reads as level 1.
    const std::pair<std::int32_t, const char*> cases[] = {
        {1, "Bruce"},    {2, "Lino"},  {3, "Jabber"}, {4, "Lenny"},        {5, "Bruce N"},
        {12, "Bruce N"}, {0, "Bruce"}, {-7, "Bruce"}, {INT_MAX, "Bruce N"}};
    for (const auto& [level, name] : cases) {
        DataController::sharkLevel = level;
        EXPECT_EQ(sharks->GetSharkName(), name) << level;
    }
}

// The display's bars stay within 0..100 whatever the store holds.
TEST_F(SharkTest, TheOverheadBarsAreMeasuredAndBounded) {
    struct Life {
        std::int32_t life;
        std::int32_t level;
        int width;
    };
    // The width is the life as a percentage of 1000 a level, cut to a whole number: 1000 of 2000
    // gives 50, and 999 of 1000 gives 99. Levels below 1 count as 1. INT_MAX as level is held to
    // the last one whose life fits 32 bits, 2147483, so a life of INT_MAX fills that bar.
    for (const Life c : {Life{1000, 2, 50}, Life{999, 1, 99}, Life{1000, 1, 100}, Life{-40, 1, 0},
                         Life{5000, 1, 100}, Life{1000, 0, 100}, Life{1000, -3, 100},
                         Life{1000, INT_MAX, 0}, Life{INT_MAX, INT_MAX, 100}}) {
        EXPECT_EQ(Shark_Attack::lifeBarWidth(
                      c.life, c.level, raft::tuning::compiledWhole("sharkAttack.lifePerLevel")),
                  c.width)
            << c.life << " at level " << c.level;
    }
    struct Time {
        float dt;
        int width;
    };
    // The bar shows the time left of 15 seconds: 7.5 gone gives 50, and 14.9 gone leaves under one
    // percent, which is cut to 0. Times outside the range are held to 0 or 100.
    for (const Time c : {Time{0.0f, 100}, Time{7.5f, 50}, Time{14.9f, 0}, Time{15.0f, 0},
                         Time{40.0f, 0}, Time{-2.0f, 100}}) {
        EXPECT_EQ(Shark_Attack::timeBarWidth(c.dt, 15.0f), c.width) << c.dt;
    }
}

TEST_F(SharkTest, AnAttackBitesForFifteenSecondsThenSwimsOffKeepingItsWounds) {
    setLevel(3);
    // Without a weapon the crew does no damage, so the life of 400 must come through the attack
    // unchanged.
    DataController::weaponLevel = 0;
    DataController::sharkCurrentLife = 400;
    const int attacksBefore = DataController::sharkAttackCount;
    ASSERT_TRUE(attackUnderWay());
    Shark_Attack* shark = attacker();
    EXPECT_EQ(DataController::sharkAttackCount, attacksBefore + 1);
    EXPECT_EQ(crew->currentStatus, HumanStatus::Panic);
    EXPECT_TRUE(AllLevelRaftController::instance(app.engine())->attackStarted);
    EXPECT_TRUE(spawner->isPaused);

    // Read from the tuning in use, so the wait follows a changed duration; the extra second below
    // is slack for the switch to Leaving.
    const float bite = raft::tuning::of(app.engine()).number("sharkAttack.biteDuration");
    runUntil([&] { return shark->currentStatus != SharkStatus::Attacking; },
             static_cast<int>(60.0f * (bite + 1.0f)));
    EXPECT_EQ(shark->currentStatus, SharkStatus::Leaving);
    EXPECT_EQ(crew->currentStatus, HumanStatus::Normal);
    EXPECT_FALSE(spawner->isPaused);
    EXPECT_FALSE(AllLevelRaftController::instance(app.engine())->attackStarted);
    EXPECT_EQ(sharks->attackingShark(), nullptr);
    EXPECT_LT(DataController::GetRaftItemHealth(0), 100);  // the mast took the bites

    // Kept to show that an escape does not raise the level; that takes a kill.
    const std::int32_t level = DataController::sharkLevel;
    // Four seconds let the leaving shark swim off and be removed, so the pointer held above is not
    // used from here on.
    app.frames(60 * 4);
    EXPECT_EQ(attacker(), nullptr);
    EXPECT_EQ(DataController::sharkLevel, level);
    EXPECT_EQ(DataController::sharkCurrentLife, 400);
}

TEST_F(SharkTest, TheCrewsStanceFollowsTheWeapon) {
    struct Case {
        std::int32_t weapon;
        HumanStatus stance;
        const char* prop;  // the fighter's prop shown, "" for none
    };
    // Weapon 0 and negative values mean no weapon and a crew in panic. Levels above 3 count as 3,
    // so 9 shows the bow.
    for (const Case c : {Case{0, HumanStatus::Panic, ""}, Case{1, HumanStatus::Attack, "rock"},
                         Case{2, HumanStatus::Attack, "spear"}, Case{3, HumanStatus::Attack, "bow"},
                         Case{9, HumanStatus::Attack, "bow"}, Case{-4, HumanStatus::Panic, ""}}) {
        DataController::weaponLevel = c.weapon;
        // Called directly, with no shark about, so the stance is the crew's own choice from the
        // weapon level.
        crew->StartAttack();
        EXPECT_EQ(crew->currentStatus, c.stance) << c.weapon;
        // The status changes within StartAttack, but the figures are looked at one frame later,
        // when the switch has been made.
        app.frame();
        // The three lists of figures are indexed by raft level, and exactly one figure of the
        // three at this index should be showing.
        const auto n = static_cast<std::size_t>(DataController::boatLevel.get());
        EXPECT_EQ(crew->normal[n]->activeSelf(), false) << c.weapon;
        EXPECT_EQ(crew->attack[n]->activeSelf(), c.stance == HumanStatus::Attack) << c.weapon;
        EXPECT_EQ(crew->panic[n]->activeSelf(), c.stance == HumanStatus::Panic) << c.weapon;
        if (c.stance == HumanStatus::Attack) {
            auto* fighter = crew->attack[n]->getBehaviour<raft::game::AttackHuman>();
            ASSERT_NE(fighter, nullptr);
            const std::string prop = c.prop;
            EXPECT_EQ(fighter->rock->activeSelf(), prop == "rock") << c.weapon;
            EXPECT_EQ(fighter->spear->activeSelf(), prop == "spear") << c.weapon;
            EXPECT_EQ(fighter->bow->activeSelf(), prop == "bow") << c.weapon;
            EXPECT_EQ(fighter->arrow->activeSelf(), prop == "bow") << c.weapon;
            // The first letter of the prop picks the animation flag: r for Rock, s for Spear,
            // anything else for Bow.
            EXPECT_TRUE(fighter->anim->getBool(c.prop[0] == 'r'   ? "Rock"
                                               : c.prop[0] == 's' ? "Spear"
                                                                  : "Bow"));
        }
        crew->EndAttack();
        app.frame();
        EXPECT_TRUE(crew->normal[n]->activeSelf()) << c.weapon;
        EXPECT_FALSE(crew->attack[n]->activeSelf()) << c.weapon;
        EXPECT_FALSE(crew->panic[n]->activeSelf()) << c.weapon;
    }
}

// Hits per weapon: the interval of that weapon, 16 a level, and none without one.
TEST_F(SharkTest, TheCrewHitsWithItsWeaponsDamageAtItsInterval) {
    struct Case {
        std::int32_t weapon;
        bool tenTimes;
        std::int32_t perHit;
    };
    // Damage is 16 times the weapon level, held to 0..3: level 2 gives 32, 12 gives 48 like level
    // 3, and -2 gives none. The switch multiplies the 48 to 480.
    for (const Case c :
         {Case{0, false, 0}, Case{1, false, 16}, Case{2, false, 32}, Case{3, false, 48},
          Case{3, true, 480}, Case{12, false, 48}, Case{-2, false, 0}}) {
        DataController::weaponLevel = c.weapon;
        // Enough life to outlast the hits, which take 1440 at most. Level 200 is set with it
        // because a spawn cuts the life to 1000 a level, and 100000 is well under 200000.
        DataController::sharkCurrentLife = 100000;
        DataController::sharkLevel = 200;
        sharks->debugTenTimesDamage = c.tenTimes;
        // Time left over from the previous case would otherwise bring the first hit early.
        sharks->damageDT = 0.0f;
        ASSERT_TRUE(attackUnderWay()) << c.weapon;
        const float interval = sharks->damageInterval;
        // The interval has to be passed and not just reached, hence the extra frame: an interval
        // of one second would give 61 frames. Three such runs hold exactly three hits.
        const int framesPerHit = static_cast<int>(interval * 60.0f) + 1;
        const std::int32_t before = DataController::sharkCurrentLife;
        app.frames(static_cast<std::uint64_t>(framesPerHit * 3));
        EXPECT_EQ(before - DataController::sharkCurrentLife, 3 * c.perHit) << c.weapon;
        // Each hit pops a number off the shark.
        if (c.perHit > 0) {
            const SceneObject* canvas = attacker()->sharkCanvas;
            int numbers = 0;
            for (const auto& child : canvas->children()) {
                if (SceneObject* text = child->findChild("text")) {
                    numbers += text->getBehaviour<raft::engine::Label>()->text ==
                                       "-" + std::to_string(c.perHit)
                                   ? 1
                                   : 0;
                }
            }
            // One number is enough, so the check does not depend on how long a number stays on the
            // canvas.
            EXPECT_GE(numbers, 1) << c.weapon;
        }
        // The bite is cut short here, so the crew, the spawner and the raft are each put back to
        // rest by hand for the next case.
        attacker()->sceneObject().destroy();
        crew->EndAttack();
        spawner->isPaused = false;
        AllLevelRaftController::instance(app.engine())->AttackStopped();
        app.frame();
    }
}

TEST_F(SharkTest, AKilledSharkDropsFifteenPercentSinksAndRaisesTheLevelOnRemoval) {
    struct Case {
        int boatLevel;
        double wood, plastic, metal;
    };
    // The shark and the weapon are the same in both cases, so the difference in the drop comes
    // from the raft level alone.
    for (const Case c : {Case{0, 4, 3, 1}, Case{1, 34, 33, 31}}) {
        setLevel(c.boatLevel);
        DataController::weaponLevel = 3;
        DataController::sharkLevel = 2;
        // Less than one hit of weapon level 3, which takes 48, so the first hit kills.
        DataController::sharkCurrentLife = 40;
        // The three stocks start empty, so the amounts after the death are the drop itself.
        DataController::wood = 0.0;
        DataController::plastic = 0.0;
        DataController::metal = 0.0;
        ASSERT_TRUE(attackUnderWay());
        Shark_Attack* shark = attacker();
        runUntil([&] { return shark->currentStatus != SharkStatus::Attacking; }, 60 * 3);
        // Caught on the frame of the kill: the crew is back to normal and the drop is already
        // paid, while the spawner still waits for the next frame.
        ASSERT_EQ(shark->currentStatus, SharkStatus::Dying);
        EXPECT_EQ(crew->currentStatus, HumanStatus::Normal);
        EXPECT_DOUBLE_EQ(DataController::wood, c.wood);
        EXPECT_DOUBLE_EQ(DataController::plastic, c.plastic);
        EXPECT_DOUBLE_EQ(DataController::metal, c.metal);
        // The spawner resumes and the shaking stops one frame after the death.
        EXPECT_TRUE(spawner->isPaused);
        app.frame();
        EXPECT_EQ(shark->currentStatus, SharkStatus::Dead);
        EXPECT_FALSE(spawner->isPaused);
        EXPECT_FALSE(AllLevelRaftController::instance(app.engine())->attackStarted);
        EXPECT_TRUE(shark->dieMovement->enabled);
        // The level rises when the dead shark is removed, three seconds on.
        app.frames(60 * 2);
        // The checks after two and after four seconds close in on the removal: the level must
        // still be 2 here and be 3 once the shark is gone.
        EXPECT_EQ(DataController::sharkLevel, 2);
        app.frames(60 * 2);
        EXPECT_EQ(attacker(), nullptr);
        EXPECT_EQ(DataController::sharkLevel, 3);
    }
}

// Whatever a save holds for the weapon, the shark's level and its life, an attack plays
// out without crashing and the display stays sane.
TEST_F(SharkTest, AbsurdSavedValuesPlayOutAnAttackSafely) {
    struct Case {
        std::int32_t weapon;
        std::int32_t level;
        std::int32_t life;
    };
    for (const Case c : {Case{-1, 0, -5}, Case{4, -9, 2000000000}, Case{INT_MAX, INT_MAX, 1},
                         Case{INT_MIN, INT_MIN, INT_MIN}, Case{3, 2147483, 0}}) {
        DataController::weaponLevel = c.weapon;
        DataController::sharkLevel = c.level;
        DataController::sharkCurrentLife = c.life;
        ASSERT_TRUE(attackUnderWay()) << c.weapon << " " << c.level << " " << c.life;
        Shark_Attack* shark = attacker();
        // One second more than the bite lasts, so each case ends in either a kill or an escape.
        runUntil([&] { return shark->currentStatus != SharkStatus::Attacking; }, 60 * 16);
        EXPECT_GE(shark->sharkHealth->size.x, 0.0f);
        EXPECT_LE(shark->sharkHealth->size.x, 100.0f);
        EXPECT_GE(shark->sharkTime->size.x, 0.0f);
        EXPECT_EQ(shark->sharkTimeText->text.find('-'), std::string::npos);
        EXPECT_EQ(shark->sharkLevel->text.find('-'), std::string::npos) << shark->sharkLevel->text;
        // Taken before the frames below, which remove the shark and leave the pointer unusable.
        // Dying and Dead both count as killed.
        const bool killed = shark->currentStatus != SharkStatus::Leaving;
        app.frames(60 * 4);
        // A kill takes the level shown one up, to the last level whose life fits 32 bits;
        // otherwise the stored value is left as it was, but for a level below 1, which no
        // game writes and which reads as a new game's first.
        const std::int32_t stored = std::max(c.level, 1);
        const std::int32_t shown = raft::game::sharkLevels::shown(stored);
        EXPECT_EQ(DataController::sharkLevel,
                  killed ? std::min(shown + 1, raft::game::sharkLevels::highest) : stored);
    }
}

TEST_F(SharkTest, ATapRepairSendsTheCrewToHammerAndIsRefusedDuringAnAttack) {
    setLevel(4);
    DataController::SetRaftItemHealth(0, 60);
    // More than a repair can cost, so a refusal below is due to the attack and not to missing
    // materials.
    DataController::wood = 1e9;
    DataController::plastic = 1e9;
    DataController::metal = 1e9;
    app.frames(2);
    SceneObject* part = nullptr;
    for (auto* b : app.engine().activeBehaviours()) {
        // The Pole part goes with raft item 0, whose health is set above and checked below.
        if (auto* c = dynamic_cast<raft::game::RaftItemCollider*>(b);
            c && c->type == raft::game::RaftItem::ItemType::Pole) {
            part = &c->sceneObject();
        }
    }
    ASSERT_NE(part, nullptr);
    auto* collider = part->getBehaviour<raft::game::RaftItemCollider>();
    ASSERT_NE(collider->repairPoint, nullptr);

    DataController::weaponLevel = 1;
    crew->StartAttack();
    // The tap is refused while the crew is in its attack stance, with no shark needed, and the
    // health stays at 60.
    collider->onTap();
    EXPECT_EQ(DataController::GetRaftItemHealth(0), 60);

    crew->EndAttack();
    app.frame();
    // The repair is complete at the tap itself. No frame runs before the checks below, so they
    // also show that the crew is put at the repair point at once and that the three-second
    // countdown has just begun.
    collider->onTap();
    EXPECT_EQ(DataController::GetRaftItemHealth(0), 100);
    SceneObject* human = crew->GetCurrentHuman();
    ASSERT_NE(human, nullptr);
    auto* action = human->getBehaviour<raft::game::CharacterAction>();
    EXPECT_GT(action->resetCountDown, 2.9f);
    EXPECT_LT(
        glm::distance(human->transform().position(), collider->repairPoint->transform().position()),
        0.01f);
    ASSERT_NE(action->hammer, nullptr);
    EXPECT_TRUE(action->hammer->activeSelf());
    // Three seconds for the countdown and two frames to spare, after which the hammer is put away
    // and the crew is back at its first action.
    app.frames(60 * 3 + 2);
    EXPECT_FALSE(action->hammer->activeSelf());
    EXPECT_EQ(action->currentActionIndex, 0);
}

// In a development build a script can bring an attack at once and see it through.
TEST_F(SharkTest, AScriptBringsAnAttackThatDamagesTheRaftAndAKillThatPays) {
    if (!DataController::isDebugBuild) {
        GTEST_SKIP() << "set needs a development build";
    }
    const auto run = [&](const std::string& text) { raft::test::runScriptText(app, text); };
    // Past its interval the built-up time brings an attack at the next tick.
    run("set boatLevel 4\nset weaponLevel 0\nset attackSharkSpawnDT 400\nwait 30\n");
    EXPECT_GE(DataController::sharkAttackCount, 1);
    EXPECT_LT(DataController::GetRaftItemHealth(0), 100);
    EXPECT_LT(DataController::attackSharkSpawnDT, 400.0f);

    // The first wait gives the earlier attack time to clear. A life of 30 is below one hit of 48,
    // so the second attack ends in a kill that takes the level from 2 to 3, and wood starts at 0
    // to make the pay visible.
    run("wait 20\nset weaponLevel 3\nset sharkCurrentLife 30\nset sharkLevel 2\nset wood 0\n"
        "set attackSharkSpawnDT 400\nwait 30\n");
    EXPECT_EQ(DataController::sharkLevel, 3);
    EXPECT_GT(DataController::wood, 0.0);
}

// A shark removed before its bite is over (it never got to its point, or its bite was held
// past its lifetime) must not leave the spawner paused or the raft shaking.
TEST_F(SharkTest, AnAttackerThatRunsOutOfTimeEndsWhatItStarted) {
    for (const bool arrives : {false, true}) {
        spawner->isPaused = false;
        if (arrives) {
            ASSERT_TRUE(attackUnderWay());
        } else {
            spawner->SpawnSharkAttack();
            // With no point to reach, the shark cannot begin its bite, so this covers removal
            // during the swim in.
            attacker()->attackPoint = nullptr;  // nowhere to go
        }
        Shark_Attack* shark = attacker();
        // Shorter than one frame of 1/60 second, so the lifetime runs out on the next frame; the
        // second frame completes the removal.
        shark->autoDestroyDT = 0.01f;
        app.frames(2);
        EXPECT_EQ(attacker(), nullptr) << arrives;
        EXPECT_FALSE(spawner->isPaused) << arrives;
        EXPECT_FALSE(AllLevelRaftController::instance(app.engine())->attackStarted) << arrives;
        EXPECT_EQ(crew->currentStatus, HumanStatus::Normal) << arrives;
    }
}
