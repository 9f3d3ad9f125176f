/*
 * Drives the engine through its public calls and checks what scene objects, cameras, colliders and
 * timers did in response. Scenes are built by callbacks handed to registerScene, made live by
 * loadScene or loadSceneAsync, and then advanced by hand with tick, so time moves just as far as a
 * test says. Recorder behaviours append "object:hook" strings to a journal vector, and comparing
 * that journal with a literal list is how hook order is checked. Journals and run contexts are
 * declared before the engines that use them, because hooks still fire while an engine is torn
 * down. Small local behaviours make changes from inside a frame, where timing matters most.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/epsilon.hpp>

#include "engine/camera.hpp"
#include "engine/collider.hpp"
#include "engine/engine.hpp"
#include "engine/single_instance.hpp"
#include "log_capture.hpp"

using namespace raft::engine;

namespace {

// One frame at 60 a second. It is shorter than the 0.02 s physics step, so a tick of dt does not
// always contain a step; tests that count steps tick by fixedDeltaTime instead.
constexpr float dt = 1.0f / 60.0f;

// Compares component by component with an absolute tolerance of 1e-4, so rounding from rotations
// passes. A failure prints both vectors, since the bare EXPECT_TRUE would show just "false".
void expectNear(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(actual, expected, 1e-4f)))
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}

// Writes every hook it gets into a shared journal.
class Recorder : public Behaviour {
  public:
    // Keeps a reference, so the vector must outlive the object this sits on, including the final
    // onDestroyed call.
    explicit Recorder(std::vector<std::string>& journal) : journal_(journal) {}
    void onCreated() override { note("created"); }
    void onStart() override { note("start"); }
    void onFrame(float) override { note("frame"); }
    void onFocusChanged(bool hasFocus) override { note(hasFocus ? "focus" : "blur"); }
    void onTriggerEnter(Collider&) override { note("enter"); }
    void onTriggerStay(Collider&) override { note("stay"); }
    void onTap() override { note("tap"); }
    void onDestroyed() override { note("destroyed"); }

  private:
    // The name is read at the moment of the call, which lets one journal serve many objects: the
    // hook "frame" on object "a" becomes "a:frame".
    void note(const char* what) { journal_.push_back(sceneObject().name() + ":" + what); }
    std::vector<std::string>& journal_;
};

// Counts how often a delayed call arrives. The name is bound in onCreated, so invoke("ping", ...)
// has something to find as soon as the scene is awake, before the first tick.
class Ping : public Behaviour {
  public:
    int pings = 0;
    void onCreated() override {
        bindCall("ping", [this] { ++pings; });
    }
};

// Adds nothing of its own; the tests look it up by type and expect "::Boss" in the warnings, so
// renaming it or moving it out of a namespace breaks those text checks.
class Boss : public SingleInstance<Boss> {};

struct EngineTest : ::testing::Test {
    std::vector<std::string> journal;  // outlives the engine, whose teardown still writes
    Engine engine{42};

    // A scene named "Test" whose content the test sets up before loading it.
    void load(std::function<void(Scene&)> build) {
        // Registering "Test" again replaces the earlier builder, which lets one test call load
        // twice with different content. The scene is awake when loadScene returns, so created
        // hooks have already run.
        engine.registerScene("Test", std::move(build));
        engine.loadScene("Test");
    }
};

}  // namespace

TEST(Transform, ChildPoseFollowsParentRotationAndScale) {
    Engine engine;
    Scene scene(engine, "s");
    auto& parent = scene.createObject("parent");
    parent.transform().setLocalPosition({10, 0, 0});
    parent.transform().setLocalEulerAngles({0, 90, 0});
    parent.transform().setLocalScale({2, 2, 2});
    auto& child = parent.createChild("child");
    child.transform().setLocalPosition({0, 0, 1});

    // Turning +90 about y takes local +z to world +x; scale 2 doubles the offset.
    expectNear(child.transform().position(), {12, 0, 0});
    // The turn alone decides the forward direction; the parent's scale of 2 must not lengthen it.
    expectNear(child.transform().forward(), {1, 0, 0});

    // Setting a world position has to be solved back through the parent: (10, 4, 0) less (10, 0,
    // 0) is (0, 4, 0), the turn about y leaves that as it is, and dividing by scale 2 gives the
    // local (0, 2, 0).
    child.transform().setPosition({10, 4, 0});
    expectNear(child.transform().localPosition(), {0, 2, 0});
    expectNear(child.transform().position(), {10, 4, 0});

    // Re-parenting to the top keeps the world pose.
    child.setParent(nullptr);
    EXPECT_EQ(child.parent(), nullptr);
    expectNear(child.transform().position(), {10, 4, 0});
}

TEST(Transform, StepAndTurnTowardNeverOvershoot) {
    // A step of 3 along a distance of 10 stops at 3; a step of 30 is longer than the distance and
    // must land on the target itself.
    expectNear(moveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
    expectNear(moveTowards({0, 0, 0}, {10, 0, 0}, 30), {10, 0, 0});
    // glm takes w first here, so this is the identity and the angle of the result below is the
    // whole turn made from it.
    const glm::quat from(1, 0, 0, 0);
    const glm::quat to = glm::quat(glm::radians(glm::vec3(0, 90, 0)));
    const glm::quat step = rotateTowards(from, to, 30);
    EXPECT_NEAR(glm::degrees(glm::angle(step)), 30.0f, 1e-3f);
    const glm::quat done = rotateTowards(from, to, 120);
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1; its
    // absolute value accepts both.
    EXPECT_NEAR(glm::abs(glm::dot(done, to)), 1.0f, 1e-6f);
}

TEST_F(EngineTest, HooksRunInOrderAndInactiveObjectsGetNone) {
    load([&](Scene& s) {
        s.createObject("a").addBehaviour<Recorder>(journal);
        // Gets its recorder while still active and is switched off before the scene wakes, so not
        // even the created hook may reach it until it is switched on.
        auto& hidden = s.createObject("hidden");
        hidden.addBehaviour<Recorder>(journal);
        hidden.setActive(false);
    });
    engine.tick(dt);
    engine.tick(dt);
    // Created and start come once, frame once a tick, and "hidden" is absent throughout.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:created", "a:start", "a:frame", "a:frame"}));

    journal.clear();
    engine.findByName("a")->setActive(false);
    // Reached by its place among the root's children: "a" was made first and is child 0, "hidden"
    // is child 1.
    engine.activeScene()->root().children()[1]->setActive(true);  // "hidden"
    engine.tick(dt);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"hidden:created", "hidden:start", "hidden:frame"}));

    journal.clear();
    // By now "a" is off and "hidden" is on, so the blur must reach the second and skip the first.
    engine.setFocus(false);
    engine.setFocus(false);  // no change, no call
    EXPECT_EQ(journal, (std::vector<std::string>{"hidden:blur"}));
}

// Checks the two halves of destroy(): lookups forget the object immediately, while its hooks and
// its memory last until the frame is over.
TEST_F(EngineTest, DestructionWaitsForTheEndOfTheFrame) {
    class Destroyer : public Behaviour {
      public:
        SceneObject* victim = nullptr;
        // Becomes true when the lookup right after destroy() finds nothing, so true is the wanted
        // result.
        bool victimSeenThisFrame = false;
        void onFrame(float) override {
            if (victim != nullptr) {
                victim->destroy();
                victimSeenThisFrame = sceneObject().scene().findByName("victim") == nullptr;
                // Cleared because the object is gone after this tick; a later frame would
                // otherwise call destroy() through a dangling pointer.
                victim = nullptr;
            }
        }
    };
    Destroyer* destroyer = nullptr;
    load([&](Scene& s) {
        // Made before the destroyer, so its frame hook runs earlier in the same frame than the
        // call that destroys it.
        auto& victim = s.createObject("victim");
        victim.addBehaviour<Recorder>(journal);
        victim.createChild("child").addBehaviour<Recorder>(journal);
        destroyer = &s.createObject("destroyer").addBehaviour<Destroyer>();
        destroyer->victim = &victim;
    });
    engine.tick(dt);
    EXPECT_TRUE(destroyer->victimSeenThisFrame);  // tag/name lookups skip it at once
    EXPECT_EQ(engine.findByName("victim"), nullptr);
    // Children hear of the destruction before their parent, which makes the parent's entry the
    // last in the journal.
    EXPECT_EQ(journal.back(), "victim:destroyed");
    EXPECT_NE(std::find(journal.begin(), journal.end(), "child:destroyed"), journal.end());
    // Its frame hook still ran in the frame it was destroyed in.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "victim:frame"), journal.end());
}

TEST_F(EngineTest, TemplatesKeepTheirLocalPoseUnderTheParent) {
    // The callback fills in a fresh object on every instantiate, so both crates below get their
    // own tag, pose and lid.
    const SceneTemplate crate{"Crate", [](SceneObject& o) {
                                  o.setTag("FloatObject");
                                  o.transform().setLocalPosition({1, 2, 3});
                                  o.createChild("Lid");
                              }};
    load([](Scene& s) { s.createObject("holder").transform().setLocalPosition({10, 0, 0}); });
    // With no pose given, the template's local position stands and is read relative to the parent:
    // 10 + 1 gives a world x of 11.
    auto& crate1 = engine.activeScene()->instantiate(crate, engine.findByName("holder"));
    EXPECT_EQ(crate1.name(), "Crate");
    expectNear(crate1.transform().localPosition(), {1, 2, 3});
    expectNear(crate1.transform().position(), {11, 2, 3});
    ASSERT_NE(crate1.findChild("Lid"), nullptr);

    // An explicit pose replaces the template's own (1, 2, 3) instead of adding to it.
    auto& crate2 =
        engine.activeScene()->instantiate(crate, nullptr, {5, 5, 5}, glm::quat(1, 0, 0, 0));
    expectNear(crate2.transform().position(), {5, 5, 5});
    EXPECT_EQ(engine.findAllWithTag("FloatObject").size(), 2u);
    // Tag lookups pass over inactive objects, so the count drops from 2 to 1 though the crate
    // still exists.
    crate2.setActive(false);
    EXPECT_EQ(engine.findAllWithTag("FloatObject").size(), 1u);
}

// Follows which Boss answers as scenes change and as two of them overlap. The instance is looked
// up per engine and must turn null with its scene, not dangle.
TEST_F(EngineTest, SingleInstanceLivesAndDiesWithItsScene) {
    engine.registerScene("Other", [](Scene&) {});
    load([](Scene& s) { s.createObject("boss").addBehaviour<Boss>(); });
    ASSERT_NE(Boss::instance(engine), nullptr);
    EXPECT_EQ(Boss::instance(engine)->sceneObject().name(), "boss");
    engine.loadScene("Other");
    EXPECT_EQ(Boss::instance(engine), nullptr);

    // Two at once: the newer answers; when it goes first, the older answers again.
    SceneObject* first = nullptr;
    SceneObject* second = nullptr;
    load([&](Scene& s) {
        first = &s.createObject("first");
        first->addBehaviour<Boss>();
        second = &s.createObject("second");
        second->addBehaviour<Boss>();
    });
    EXPECT_EQ(&Boss::instance(engine)->sceneObject(), second);
    second->destroy();
    // destroy() takes effect at the end of a frame, so a tick has to pass before the older
    // instance can be expected to answer.
    engine.tick(dt);
    ASSERT_NE(Boss::instance(engine), nullptr);
    EXPECT_EQ(&Boss::instance(engine)->sceneObject(), first);
}

TEST_F(EngineTest, SingleInstanceAnswersOnlyOnceItsSceneIsAwakeAndOnlyInItsEngine) {
    LogCapture log;
    // A controller on a hidden panel answers too: it is its scene that counts.
    load([](Scene& s) {
        auto& panel = s.createObject("panel");
        panel.setActive(false);
        panel.createChild("boss").addBehaviour<Boss>();
    });
    // find() and instance() both return the awake object, but a miss through instance() logs a
    // warning and one through find() does not; the log counts further down depend on that.
    ASSERT_NE(Boss::find(engine), nullptr);
    engine.registerScene("Next", [](Scene& s) { s.createObject("next").addBehaviour<Boss>(); });
    auto next = engine.loadSceneAsync("Next");
    next->allowSceneActivation = false;
    // More ticks than the load needs, so it is surely waiting at 0.9 and not still on its way
    // there.
    for (int i = 0; i < 10; ++i) {
        engine.tick(dt);
    }
    ASSERT_FLOAT_EQ(next->progress(), 0.9f);
    // Built, asleep: the playing scene's boss still answers, not the one waiting.
    EXPECT_EQ(Boss::find(engine)->sceneObject().name(), "boss");
    next->allowSceneActivation = true;
    // One tick after permission is enough for the switch: the old scene's boss goes and the new
    // one takes over.
    engine.tick(dt);
    EXPECT_EQ(Boss::find(engine)->sceneObject().name(), "next");
    // Replacing one boss by another across a scene change is not a clash, so nothing may have been
    // logged yet.
    EXPECT_EQ(log.warnings(), 0) << log.text();

    // Another engine in the same process has none of it, and says so once, by name.
    Engine other;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Boss::instance(other), nullptr);
    }
    // A further miss, this time through find(), must leave the warning count at 1.
    EXPECT_EQ(Boss::find(other), nullptr);
    EXPECT_EQ(log.warnings(), 1) << log.text();
    EXPECT_EQ(log.warnings("::Boss is awake"), 1) << log.text();
    // A second one awake in one engine is named as written, not as the compiler mangles it.
    engine.activeScene()->createObject("another").addBehaviour<Boss>();
    EXPECT_EQ(log.warnings("::Boss woke up"), 1) << log.text();
}

// Checks with two engines that every hook runs inside its own engine's context, and that the
// context is left again after each outside call.
TEST(RunContext, EachEngineEntersItsOwnAroundWhatItRunsAndLeavesWhatItFound) {
    // Models a current context as a stack of names: enter pushes and leave pops, so an unbalanced
    // pair shows up as a stack that is not empty afterwards.
    struct Context final : RunContext {
        std::vector<std::string>& stack;
        std::string name;
        Context(std::vector<std::string>& s, std::string n) : stack(s), name(std::move(n)) {}
        void enter() override { stack.push_back(name); }
        void leave() override { stack.pop_back(); }
    };
    // What a hook sees as current: the innermost context entered.
    struct Probe : Behaviour {
        std::vector<std::string>* stack = nullptr;
        std::vector<std::string> seen;
        // Tolerates an empty stack and writes "-", so a created hook run outside its context gives
        // a readable mismatch. The other hooks call back() directly and rely on a context being
        // entered.
        void onCreated() override { seen.push_back(stack->empty() ? "-" : stack->back()); }
        void onFrame(float) override { seen.push_back(stack->back()); }
        void onFocusChanged(bool) override { seen.push_back(stack->back()); }
    };
    std::vector<std::string> stack;
    // The engines hold plain pointers to these, so they are declared before the engines and die
    // after them.
    Context contextA(stack, "a");
    Context contextB(stack, "b");
    auto a = std::make_unique<Engine>();
    auto b = std::make_unique<Engine>();
    a->setRunContext(&contextA);
    b->setRunContext(&contextB);
    Probe* probes[2] = {};
    for (int i = 0; i < 2; ++i) {
        Engine& engine = i == 0 ? *a : *b;
        engine.registerScene("S", [&, i](Scene& s) {
            probes[i] = &s.createObject("probe").addBehaviour<Probe>();
            probes[i]->stack = &stack;
        });
        engine.loadScene("S");
    }
    a->tick(dt);
    b->tick(dt);
    a->setFocus(false);
    b->tick(dt);
    // The three entries are created, frame and focus for the first engine; the second has created
    // and two frames. One engine's name in the other's list would mean the contexts had mixed.
    EXPECT_EQ(probes[0]->seen, (std::vector<std::string>{"a", "a", "a"}));
    EXPECT_EQ(probes[1]->seen, (std::vector<std::string>{"b", "b", "b"}));
    EXPECT_TRUE(stack.empty());
    // The older engine goes first; the younger still runs in its own.
    a.reset();
    EXPECT_TRUE(stack.empty());
    b->tick(dt);
    EXPECT_EQ(probes[1]->seen.back(), "b");
    EXPECT_TRUE(stack.empty());
}

TEST_F(EngineTest, BackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
    engine.registerScene("Next",
                         [&](Scene& s) { s.createObject("next").addBehaviour<Recorder>(journal); });
    load([&](Scene& s) {
        auto& keeper = s.createObject("keeper");
        keeper.addBehaviour<Recorder>(journal);
    });
    // Must happen before the switch: the kept object is what has to survive the unloading of
    // "Test".
    engine.keepAcrossScenes(*engine.findByName("keeper"));
    auto loadOp = engine.loadSceneAsync("Next");
    // Set before the first tick, so the load can't complete during the loop.
    loadOp->allowSceneActivation = false;
    std::vector<float> seen;
    for (int i = 0; i < 10; ++i) {
        engine.tick(dt);
        seen.push_back(loadOp->progress());
    }
    EXPECT_FLOAT_EQ(seen.back(), 0.9f);
    EXPECT_FALSE(loadOp->isDone());
    // Progress may stand still between frames but never go back.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // Built but asleep: nothing of the next scene has run.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "next:created"), 0);
    EXPECT_EQ(engine.activeScene()->name(), "Test");

    loadOp->allowSceneActivation = true;
    engine.tick(dt);
    // Done, the new scene's name and its created hook all arrive within the same tick.
    EXPECT_TRUE(loadOp->isDone());
    EXPECT_EQ(engine.activeScene()->name(), "Next");
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "next:created"), 1);
    EXPECT_NE(engine.findByName("keeper"), nullptr);
    // The kept object is still found and heard no destruction, so it was carried over and not
    // rebuilt.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "keeper:destroyed"), 0);
}

// Two generators with the same seed must agree draw by draw, which holds only while both make the
// same calls in the same order. Integer ranges leave out the upper end and float ranges may reach
// it.
TEST(Random, SeededRangesKeepTheirEnds) {
    Random a(7);
    Random b(7);
    // Many draws, because a value landing on or past an end of the range is rare and a short run
    // could miss it.
    for (int i = 0; i < 200000; ++i) {
        const int n = a.range(0, 3);
        ASSERT_EQ(n, b.range(0, 3));
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 3);
        const float f = a.range(0.0f, 1.0f);
        ASSERT_EQ(f, b.range(0.0f, 1.0f));
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
    // An empty range gives back its lower end, for integers as for floats, instead of failing.
    EXPECT_EQ(a.range(5, 5), 5);
    EXPECT_EQ(a.range(2.5f, 2.5f), 2.5f);
}

TEST_F(EngineTest, DelayedCallsFollowGameTime) {
    Ping* ping = nullptr;
    load([&](Scene& s) { ping = &s.createObject("p").addBehaviour<Ping>(); });
    // Works straight after the load because the created hook has already bound "ping".
    ping->invoke("ping", 1.0f);
    engine.time().timeScale = 0.5f;
    for (int i = 0; i < 100; ++i) {
        engine.tick(dt);  // 100 frames at half speed: 0.83 s of game time
    }
    EXPECT_EQ(ping->pings, 0);
    EXPECT_TRUE(ping->isInvoking("ping"));
    // 125 frames in all at half speed make 125 / 120 = 1.04 s of game time, just past the 1 s
    // delay.
    for (int i = 0; i < 25; ++i) {
        engine.tick(dt);
    }
    EXPECT_EQ(ping->pings, 1);
    EXPECT_FALSE(ping->isInvoking("ping"));

    ping->invoke("ping", 0.1f);
    // The 60 frames below are 0.5 s of game time, well beyond 0.1 s, so a call that had not been
    // cancelled would have raised the count.
    ping->cancelInvoke("ping");
    ping->invoke("nothing-bound", 0.1f);  // logged and ignored
    for (int i = 0; i < 60; ++i) {
        engine.tick(dt);
    }
    EXPECT_EQ(ping->pings, 1);
}

TEST_F(EngineTest, OrthographicCameraMapsWorldToViewportAndBack) {
    engine.setScreenSize({540, 960});
    load([](Scene& s) {
        auto& cam = s.createObject("cam");
        cam.setTag("MainCamera");
        cam.transform().setLocalPosition({0, 10, 0});
        cam.transform().setLocalEulerAngles({90, 0, 0});  // looking straight down
        // Half the height of the view in world units, so the view is 16 high.
        cam.addBehaviour<Camera>().orthographicSize = 8.0f;
        auto& floor = s.createObject("floor");
        floor.setLayer(14);
        Collider::box(floor, {100, 0.1f, 100});
    });
    Camera* cam = engine.mainCamera();
    ASSERT_NE(cam, nullptr);
    // The third component is the distance along the view direction: the camera is at height 10 and
    // the point at 0.
    expectNear(cam->worldToViewportPoint({0, 0, 0}), {0.5f, 0.5f, 10.0f});
    // Half height 8 and aspect 540/960 make the view 9 wide; looking down, up is +z.
    const glm::vec3 corner = cam->worldToViewportPoint({-4.5f, 0, -8});
    EXPECT_NEAR(corner.x, 0.0f, 1e-5f);
    EXPECT_NEAR(corner.y, 0.0f, 1e-5f);
    // The same mapping backwards: (0.25 - 0.5) * 9 = -2.25 for x, (0.75 - 0.5) * 16 = 4 for z, and
    // 10 below the camera is y = 0.
    expectNear(cam->viewportToWorldPoint({0.25f, 0.75f, 10.0f}), {-2.25f, 0, 4});

    // Screen pixels count from the bottom: 135 / 540 = 0.25 and 720 / 960 = 0.75, the viewport
    // point just used. The floor's 0.1 thickness shifts the height of the hit but not its x or z,
    // as the ray is vertical.
    auto hit = engine.physics().raycast(cam->screenPointToRay({135, 720}), 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->layer, 14);
    EXPECT_NEAR(hit->point.x, -2.25f, 1e-3f);
    EXPECT_NEAR(hit->point.z, 4.0f, 1e-3f);
}

TEST_F(EngineTest, RaysReturnEveryHitNearestFirstWithItsLayer) {
    load([](Scene& s) {
        auto make = [&](const char* name, float z, int layer, bool sphere) {
            auto& o = s.createObject(name);
            o.setLayer(layer);
            o.transform().setLocalPosition({0, 0, z});
            if (sphere) {
                Collider::sphere(o, 0.5f);
            } else {
                Collider::box(o, {1, 1, 1});
            }
        };
        // Created out of order on purpose, so a result in creation order would fail the
        // nearest-first check.
        make("far", 20, 11, false);
        make("near", 5, 10, true);
        make("mid", 10, 16, false);
        make("beside", 0, 19, false);
        // Moved sideways to span x from 4.5 to 5.5, clear of the ray that runs along x = 0.
        s.findByName("beside")->transform().setLocalPosition({5, 0, 0});
    });
    const Ray ray{{0, 0, 0}, {0, 0, 1}};
    auto hits = engine.physics().raycastAll(ray, 100.0f);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].object->name(), "near");
    EXPECT_EQ(hits[0].layer, 10);
    // The hit is on the surface, not the centre: 5 less the radius 0.5.
    EXPECT_NEAR(hits[0].distance, 4.5f, 1e-4f);
    EXPECT_EQ(hits[1].object->name(), "mid");
    EXPECT_EQ(hits[2].object->name(), "far");
    // The box faces are at 9.5 and 19.5, so a reach of 12 takes in the sphere and the middle box
    // and leaves out the far one.
    EXPECT_EQ(engine.physics().raycastAll(ray, 12.0f).size(), 2u);
    // The last argument is a bit mask of layers; bit 16 lets through just the box on layer 16.
    EXPECT_EQ(engine.physics().raycastAll(ray, 100.0f, 1 << 16).size(), 1u);
}

// The tagged ray sees what the full ray sees of those objects, in the same order, and
// nothing of the rest: not the untagged, the switched off, the inactive or the going.
TEST_F(EngineTest, ARayForATagHitsWhatTheFullRayHitsOfThoseObjects) {
    load([](Scene& s) {
        auto make = [&](const char* name, float z, const char* tag) -> SceneObject& {
            auto& o = s.createObject(name);
            o.setTag(tag);
            o.transform().setLocalPosition({0, 0, z});
            Collider::box(o, {1, 1, 1});
            return o;
        };
        make("floor-near", 5, "Floor");
        make("other", 3, "Other");
        // Carries two colliders, the unit box from make and this one of size 4, so one object must
        // give two hits: at 20 - 2 = 18 and at 20 - 0.5 = 19.5.
        make("floor-far", 20, "Floor").addBehaviour<Collider>().size = {4, 4, 4};
        make("floor-off", 8, "Floor").getBehaviour<Collider>()->enabled = false;
        make("floor-asleep", 9, "Floor").setActive(false);
        make("floor-going", 10, "Floor");
        // The child below is active in itself and tagged, but its parent is off, which must be
        // enough to keep it out of the result.
        auto& hidden = s.createObject("hidden-parent");
        hidden.setActive(false);
        auto& under = hidden.createChild("floor-under");
        under.setTag("Floor");
        Collider::box(under, {1, 1, 1});
        make("floor-twin", 5, "Floor");  // as near as floor-near, later in the hierarchy
    });
    // No tick follows, so the object is still in the tree and merely marked for removal when the
    // rays are cast.
    engine.findByName("floor-going")->destroy();
    const Ray ray{{0, 0, 0}, {0, 0, 1}};
    const auto tagged = engine.physics().raycastTagged(ray, 100.0f, "Floor");
    std::vector<std::string> expected;
    for (const RaycastHit& hit : engine.physics().raycastAll(ray, 100.0f)) {
        // The expected list comes from the full ray, filtered by tag. The literal list further
        // down guards against both rays being wrong in the same way.
        if (hit.object->tag() == "Floor") {
            expected.push_back(hit.object->name() + "@" + std::to_string(hit.distance));
        }
    }
    std::vector<std::string> got;
    for (const RaycastHit& hit : tagged) {
        got.push_back(hit.object->name() + "@" + std::to_string(hit.distance));
    }
    EXPECT_EQ(got, expected);
    // The two boxes at equal distance keep their hierarchy order, so ties are settled and not left
    // to the sort.
    EXPECT_EQ(got, (std::vector<std::string>{"floor-near@4.500000", "floor-twin@4.500000",
                                             "floor-far@18.000000", "floor-far@19.500000"}));
    EXPECT_TRUE(engine.physics().raycastTagged(ray, 100.0f, "Nobody").empty());
    // Within 10 there are just the two hits at 4.5.
    EXPECT_EQ(engine.physics().raycastTagged(ray, 10.0f, "Floor").size(), 2u);
}

// World poses are kept between reads and worked out again when anything above changes:
// a parent or grandparent moved, turned or scaled, a child moved to another parent. The
// colliders below follow, for rays and for the trigger step alike.
TEST_F(EngineTest, AMovedParentMovesEveryWorldPoseAndColliderBelowIt) {
    load([&](Scene& s) {
        auto& top = s.createObject("top");
        auto& middle = top.createChild("middle");
        auto& leaf = middle.createChild("leaf");
        leaf.transform().setLocalPosition({0, 0, 1});
        // The final argument makes the sphere a trigger, which the enter event at the end of this
        // test needs.
        Collider::sphere(leaf, 0.5f, {}, true).sceneObject().addBehaviour<Recorder>(journal);
        auto& post = s.createObject("post");
        post.transform().setLocalPosition({10, 0, 0});
        Collider::box(post, {1, 1, 1});
        s.createObject("elsewhere").transform().setLocalPosition({0, 5, 0});
    });
    SceneObject& top = *engine.findByName("top");
    SceneObject& middle = *top.findChild("middle");
    SceneObject& leaf = *middle.findChild("leaf");
    const Collider& sphere = *leaf.getBehaviour<Collider>();
    const float step = engine.time().fixedDeltaTime;
    // One full physics step before anything moves, so poses and collider data have been worked out
    // once and could go stale.
    engine.tick(step);
    expectNear(leaf.transform().position(), {0, 0, 1});
    expectNear(sphere.worldCenter(), {0, 0, 1});

    // A named change, then where the leaf and its collider should be afterwards. The changes add
    // up from row to row, so the order of the rows matters.
    struct Case {
        const char* change;
        std::function<void()> apply;
        glm::vec3 leafAt;
        float radius;
    };
    const std::vector<Case> cases = {
        {"the grandparent moves",
         [&] {
             top.transform().setLocalPosition({2, 0, 0});
         },
         {2, 0, 1},
         0.5f},
        {"the parent turns",
         [&] {
             // The leaf's offset (0, 0, 1) turns to (1, 0, 0), added to the grandparent's x of 2.
             middle.transform().setLocalEulerAngles({0, 90, 0});
         },
         {3, 0, 0},
         0.5f},
        {"the grandparent grows",
         [&] {
             // Scale 2 doubles the offset from 1 to 2, so x is 2 + 2 = 4, and the radius doubles
             // too.
             top.transform().setLocalScale({2, 2, 2});
         },
         {4, 0, 0},
         1.0f},
        {"the parent moves to the top", [&] { middle.setParent(nullptr, false); }, {1, 0, 0}, 0.5f},
        {"the parent goes under another",
         [&] { middle.setParent(engine.findByName("elsewhere"), false); },
         {1, 5, 0},
         0.5f},
    };
    for (const Case& c : cases) {
        // Read once before the change, so what is kept is the old pose.
        (void)leaf.transform().position();
        (void)sphere.worldRadius();
        c.apply();
        SCOPED_TRACE(c.change);
        expectNear(leaf.transform().position(), c.leafAt);
        expectNear(sphere.worldCenter(), c.leafAt);
        EXPECT_NEAR(sphere.worldRadius(), c.radius, 1e-5f);
        // Starts 5 before the expected centre and reaches 10, so it hits only if the collider
        // physics uses has moved along with the pose.
        const auto hit = engine.physics().raycast({c.leafAt + glm::vec3(0, 0, -5), {0, 0, 1}}, 10);
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->object, &leaf);
    }

    // Carried onto the post by its parent alone, the trigger enters it in the next step.
    journal.clear();
    // The parent's own parent stands at (0, 5, 0), so this puts it at (9, 0, 0) in the world, and
    // the leaf's turned offset of 1 brings the sphere to x = 10, the centre of the post.
    middle.transform().setLocalPosition({9, -5, 0});
    engine.tick(step);
    // Frame entries come every tick and say nothing about contacts, so they are dropped before
    // comparing.
    std::erase_if(journal, [](const std::string& e) { return e.ends_with(":frame"); });
    EXPECT_EQ(journal, (std::vector<std::string>{"leaf:enter"}));
}

TEST_F(EngineTest, TriggersReportEnterThenStayAndTapsReachColliders) {
    load([&](Scene& s) {
        auto& cam = s.createObject("cam");
        cam.setTag("MainCamera");
        cam.transform().setLocalPosition({0, 0, -10});
        cam.addBehaviour<Camera>();
        auto& volume = s.createObject("volume");
        volume.addBehaviour<Recorder>(journal);
        Collider::sphere(volume, 1.0f, {}, true);
        auto& thing = s.createObject("thing");
        thing.transform().setLocalPosition({5, 0, 0});
        Collider::box(thing, {1, 1, 1});
    });
    // Frames of exactly one physics step each.
    const float step = engine.time().fixedDeltaTime;
    // A step with the two apart, the box beginning at x = 4.5 and the sphere ending at 1, so the
    // later enter is a real change of state.
    engine.tick(step);
    journal.clear();
    // The box now spans x from 0.7 to 1.7 and overlaps the sphere of radius 1, yet stays clear of
    // the centre line used by the tap.
    engine.findByName("thing")->transform().setLocalPosition({1.2f, 0, 0});
    engine.tick(step);
    engine.tick(step);
    std::erase_if(journal, [](const std::string& e) { return e.ends_with(":frame"); });
    EXPECT_EQ(journal, (std::vector<std::string>{"volume:enter", "volume:stay"}));

    // Moved under an object that comes later in the hierarchy, the volume now follows the
    // thing in the walk; the contact carries on all the same.
    journal.clear();
    SceneObject* volume = engine.findByName("volume");
    // Re-parenting keeps the world pose, so the overlap is unchanged and just the order of the
    // pair in the walk is different.
    volume->setParent(&engine.activeScene()->createObject("later"));
    engine.tick(step);
    std::erase_if(journal, [](const std::string& e) { return e.ends_with(":frame"); });
    EXPECT_EQ(journal, (std::vector<std::string>{"volume:stay"}));

    // Switched off in a frame without a physics step and on again in the next: a new
    // contact, so it enters again.
    journal.clear();
    volume->setActive(false);
    // A frame of no length runs no physics step, so the contact has to be dropped by the switching
    // off itself and not by a step that finds it missing.
    engine.tick(0.0f);
    volume->setActive(true);
    engine.tick(step);
    std::erase_if(journal, [](const std::string& e) { return e.ends_with(":frame"); });
    EXPECT_EQ(journal, (std::vector<std::string>{"volume:enter"}));

    journal.clear();
    SceneObject* tapped = engine.tapAt({270, 480});  // the screen centre
    ASSERT_NE(tapped, nullptr);
    // The ray through the screen centre meets the sphere, which shows that triggers can be tapped
    // too.
    EXPECT_EQ(tapped->name(), "volume");
    EXPECT_EQ(journal, (std::vector<std::string>{"volume:tap"}));
}

namespace {

// Creates an object inside the volume from its frame hook, once.
class Spawner : public Behaviour {
  public:
    explicit Spawner(std::vector<std::string>& journal) : journal_(journal) {}
    void onFrame(float) override {
        if (done_) {
            return;
        }
        // Set before creating anything, so later frames do nothing.
        done_ = true;
        auto& spawned = sceneObject().scene().createObject("spawned");
        spawned.addBehaviour<Recorder>(journal_);
        Collider::box(spawned, {1, 1, 1});
    }

  private:
    std::vector<std::string>& journal_;
    bool done_ = false;
};

}  // namespace

// An object created during a frame is started before that frame's physics step reaches it.
TEST_F(EngineTest, ObjectsCreatedInAFrameStartBeforeItsPhysicsStep) {
    load([&](Scene& s) {
        Collider::sphere(s.createObject("volume"), 1.0f, {}, true);
        s.createObject("spawner").addBehaviour<Spawner>(journal);
    });
    engine.tick(engine.time().fixedDeltaTime);
    // No "spawned:frame" appears: an object made during the frame calls is started in that frame
    // but gets its first frame hook in the next one.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"spawned:created", "spawned:start", "spawned:enter"}));
}

namespace {

// Notes how long each physics step said it was (one contact, so one call a step) and what
// the frame hooks saw.
class StepProbe : public Behaviour {
  public:
    // Gets one entry for each step with a contact, so its size is the number of physics steps run.
    std::vector<float> stepDeltas;
    std::vector<float> frameDeltas;
    bool stepFlagInSteps = true;
    void onFrame(float deltaTime) override {
        frameDeltas.push_back(deltaTime);
        // The time object and the hook's argument must agree exactly, and the step flag must be
        // down outside physics.
        EXPECT_EQ(engine().time().deltaTime, deltaTime);
        EXPECT_FALSE(engine().time().inFixedStep);
    }
    void onTriggerEnter(Collider&) override { noteStep(); }
    void onTriggerStay(Collider&) override { noteStep(); }

  private:
    void noteStep() {
        // During a step the shared deltaTime reads as the step length, not as the frame's.
        stepDeltas.push_back(engine().time().deltaTime);
        // Once false it stays false, so one bad step among many is not hidden by later good ones.
        stepFlagInSteps = stepFlagInSteps && engine().time().inFixedStep;
    }
};

}  // namespace

// Runs the same touching pair at several frame rates and counts steps. One second of game time
// must give 1 / 0.02 = 50 steps however it is cut into frames, even though float frame lengths
// need not add up to exactly one second. The long frame gives 0.333 / 0.02 = 16 whole steps.
TEST(Physics, StepsAtTheFixedRateWhateverTheFrameRate) {
    struct Case {
        const char* what;
        float frame;
        int frames;
        float timeScale;
        std::size_t steps;
    };
    const Case cases[] = {
        {"60 frames a second", 1.0f / 60.0f, 60, 1.0f, 50},
        {"30 frames a second", 1.0f / 30.0f, 30, 1.0f, 50},
        {"200 frames a second", 1.0f / 200.0f, 200, 1.0f, 50},
        {"half speed", 1.0f / 60.0f, 60, 0.5f, 25},
        {"paused", 1.0f / 60.0f, 60, 0.0f, 0},
        // A 2 s hitch catches up a third of a second only.
        {"one long frame", 2.0f, 1, 1.0f, 16},
    };
    for (const Case& c : cases) {
        Engine engine;
        StepProbe* probe = nullptr;
        engine.registerScene("Steps", [&](Scene& s) {
            auto& volume = s.createObject("volume");
            probe = &volume.addBehaviour<StepProbe>();
            Collider::sphere(volume, 1.0f, {}, true);
            // Both colliders sit at the origin and never part, so every step reports an enter or a
            // stay and none goes uncounted.
            Collider::box(s.createObject("thing"), {1, 1, 1});
        });
        engine.loadScene("Steps");
        ASSERT_FLOAT_EQ(engine.time().fixedDeltaTime, 0.02f);
        engine.time().timeScale = c.timeScale;
        for (int i = 0; i < c.frames; ++i) {
            engine.tick(c.frame);
        }
        EXPECT_EQ(probe->stepDeltas.size(), c.steps) << c.what;
        for (const float d : probe->stepDeltas) {
            ASSERT_EQ(d, engine.time().fixedDeltaTime) << c.what;
        }
        // The frame hook gets the full scaled length even for the 2 s frame; the catch-up limit
        // applies to physics alone. When paused the hook still runs, with 0.
        EXPECT_FLOAT_EQ(probe->frameDeltas.back(), c.frame * c.timeScale) << c.what;
        EXPECT_TRUE(probe->stepFlagInSteps) << c.what;
        EXPECT_FALSE(engine.time().inFixedStep);
    }
}

namespace {

// Runs a change to the tree from inside a frame, once.
class Meddler : public Behaviour {
  public:
    std::function<void(Scene&)> change;
    void onFrame(float) override {
        if (change) {
            // The function is taken out of the member before it is called, so it runs a single
            // time and the member is already empty while the change is at work.
            std::exchange(change, nullptr)(sceneObject().scene());
        }
    }
};

// The names of the enabled recorders a walk of the live tree meets, depth first, the
// persistent scene first: the order the frame calls must come in.
std::vector<std::string> walkOrder(Engine& engine) {
    std::vector<std::string> names;
    // A lambda can't name itself, so it receives itself as the first argument in order to recurse.
    auto walk = [&](auto& self, const SceneObject& o) -> void {
        for (const auto& b : o.behaviours()) {
            if (dynamic_cast<const Recorder*>(b.get()) != nullptr && b->enabled) {
                names.push_back(o.name());
            }
        }
        for (const auto& child : o.children()) {
            // Skipping a child skips all below it, which is how an inactive or destroyed parent
            // hides active children.
            if (child->activeSelf() && !child->isDestroyed()) {
                self(self, *child);
            }
        }
    };
    walk(walk, engine.persistentScene().root());
    walk(walk, engine.activeScene()->root());
    return names;
}

// Picks the entries of one hook and strips it off. The hook is passed with its colon, so
// "a1:start" with ":start" gives "a1".
std::vector<std::string> only(const std::vector<std::string>& journal, std::string_view hook) {
    std::vector<std::string> names;
    for (const std::string& entry : journal) {
        if (entry.ends_with(hook)) {
            names.push_back(entry.substr(0, entry.size() - hook.size()));
        }
    }
    return names;
}

}  // namespace

// The engine keeps its own lists of what is live. Whatever a frame does to the tree, the
// next frame must call the same behaviours in the same order as a walk of the tree, and
// each start and destruction must come once.
TEST(EngineLists, FrameCallsFollowTheTreeAfterEveryKindOfChange) {
    using Journal = std::vector<std::string>;
    struct Case {
        const char* what;
        // Receives the journal as well, so a change can put recorders on the objects it creates.
        std::function<void(Scene&, Journal&)> change;
        Journal started;    // by the end of the frame after the change
        Journal destroyed;  // likewise, in the order they heard of it
    };
    auto at = [](Scene& s, const char* name) { return s.engine().findByName(name); };
    const Case cases[] = {
        {"moved under a later object",
         [&](Scene& s, Journal&) { at(s, "a")->setParent(at(s, "c")); },
         {},
         {}},
        {"moved to the top", [&](Scene& s, Journal&) { at(s, "a1")->setParent(nullptr); }, {}, {}},
        {"kept across scenes",
         [&](Scene& s, Journal&) { s.engine().keepAcrossScenes(*at(s, "b")); },
         {},
         {}},
        {"off and on again in one frame",
         [&](Scene& s, Journal&) {
             SceneObject* a = at(s, "a");
             a->setActive(false);
             a->setActive(true);
         },
         {},
         {}},
        {"off, moved and on again",
         [&](Scene& s, Journal&) {
             // The move happens while the object is off, so it has to rejoin the lists at its new
             // place under "c", not at the old one.
             SceneObject* a = at(s, "a");
             a->setActive(false);
             a->setParent(at(s, "c"));
             a->setActive(true);
         },
         {},
         {}},
        {"woken under an object that was off",
         [&](Scene& s, Journal& journal) {
             // The child is added while its parent is off, so it waits for the parent to wake and
             // must then start exactly once.
             SceneObject* c = at(s, "c");
             c->setActive(false);
             c->createChild("late").addBehaviour<Recorder>(journal);
             c->setActive(true);
         },
         {"late"},
         {}},
        {"a child, then its parent destroyed",
         [&](Scene& s, Journal&) {
             // The child is marked twice, by itself and through its parent, but may hear of it
             // once.
             at(s, "a1")->destroy();
             at(s, "a")->destroy();
         },
         {},
         {"a1", "a2", "a"}},
        {"a parent, then its child destroyed",
         [&](Scene& s, Journal&) {
             // Fetched before the parent is destroyed, so the pointer does not depend on what
             // lookups still find below it.
             SceneObject* a1 = at(s, "a1");
             at(s, "a")->destroy();
             a1->destroy();
         },
         {},
         {"a1", "a2", "a"}},
        {"siblings destroyed out of order",
         [&](Scene& s, Journal&) {
             // The order heard is not the order of these calls: "a" goes first with its children
             // ahead of it, then "c", also at the top, and "b1" last because it lies under an
             // object that survives.
             at(s, "c")->destroy();
             at(s, "b1")->destroy();
             at(s, "a")->destroy();
         },
         {},
         {"a1", "a2", "a", "c", "b1"}},
        {"created and destroyed in one frame",
         [&](Scene& s, Journal& journal) {
             auto& brief = s.createObject("brief", at(s, "b"));
             brief.addBehaviour<Recorder>(journal);
             // Destroyed before its first start, so it hears the destruction without ever having
             // had a start.
             brief.destroy();
         },
         {},
         {"brief"}},
        {"created in a frame, then disabled and enabled",
         [&](Scene& s, Journal& journal) {
             auto& late = s.createObject("late", at(s, "b"));
             late.addBehaviour<Recorder>(journal);
             // Disabled before its start could run, so no start is expected within the two frames;
             // enabling it at the end of the test brings it in.
             late.getBehaviour<Recorder>()->enabled = false;
             at(s, "c")->getBehaviour<Recorder>()->enabled = false;
         },
         {},
         {}},
    };
    // Each change also meets a list of every behaviour that has dozed off, as one nobody
    // reads does after a few frames that free objects, and is built again when read.
    for (const bool dozing : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(dozing ? "with the full list dozing" : "with the full list kept");
            // Declared before the engine, whose destruction still writes to it.
            Journal journal;
            Engine engine;
            Meddler* meddler = nullptr;
            engine.registerScene("Tree", [&](Scene& s) {
                // First in the tree, so the change is made before the recorders get their frame
                // hooks.
                meddler = &s.createObject("meddler").addBehaviour<Meddler>();
                for (const char* top : {"a", "b", "c"}) {
                    auto& o = s.createObject(top);
                    o.addBehaviour<Recorder>(journal);
                    for (const char* suffix : {"1", "2"}) {
                        // The tree is a with a1 and a2, b with b1 and b2, and c without children.
                        if (std::string(top) != "c") {
                            o.createChild(top + std::string(suffix))
                                .addBehaviour<Recorder>(journal);
                        }
                    }
                }
            });
            engine.loadScene("Tree");
            // Lets every recorder start now, so the starts counted later come from the change
            // alone.
            engine.tick(dt);
            // Every round creates and frees an object without reading the full list. The name can
            // be reused because the tick removes the previous one.
            for (int frame = 0; dozing && frame < 6; ++frame) {
                engine.activeScene()->createObject("brief").addBehaviour<Ping>();
                engine.findByName("brief")->destroy();
                engine.tick(dt);
            }
            journal.clear();
            meddler->change = [&](Scene& s) { c.change(s, journal); };
            engine.tick(dt);
            // The change runs in the first tick; the second shows that nothing is started or
            // destroyed a second time.
            engine.tick(dt);
            EXPECT_EQ(only(journal, ":start"), c.started);
            EXPECT_EQ(only(journal, ":destroyed"), c.destroyed);

            // The frame after: every live, enabled recorder, in the tree's order.
            journal.clear();
            engine.tick(dt);
            // With "a" moved under "c", for example, the order is b, b1, b2, c, a, a1, a2; with
            // "b" kept across scenes it is b, b1, b2, a, a1, a2, c.
            EXPECT_EQ(only(journal, ":frame"), walkOrder(engine));
            std::vector<std::string> listed;
            // Reading the full list makes a dozing one build itself again, and the result must
            // match the same walk. The engine's list also holds other behaviours, hence the
            // filter.
            for (Behaviour* b : engine.activeBehaviours()) {
                if (dynamic_cast<Recorder*>(b) != nullptr) {
                    listed.push_back(b->sceneObject().name());
                }
            }
            EXPECT_EQ(listed, walkOrder(engine));

            // Whatever was disabled comes back where it was.
            auto enable = [](SceneObject& o) {
                for (const auto& b : o.behaviours()) {
                    b->enabled = true;
                }
            };
            // Both trees are visited, since one of the changes moves an object into the persistent
            // scene.
            engine.persistentScene().forEachObject(enable);
            engine.activeScene()->forEachObject(enable);
            journal.clear();
            engine.tick(dt);
            // In the disabling case the order was a, a1, a2, b, b1, b2 and becomes a, a1, a2, b,
            // b1, b2, late, c; "late" has its start and its first frame in this same tick.
            EXPECT_EQ(only(journal, ":frame"), walkOrder(engine));
        }
}
