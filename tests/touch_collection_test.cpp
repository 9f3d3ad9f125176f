#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/game_app.hpp"
#include "device/device.hpp"
#include "engine/camera.hpp"
#include "engine/collider.hpp"
#include "engine/engine.hpp"
#include "engine/label.hpp"
#include "fx/floating_text.hpp"
#include "game/gathering/counting_display.hpp"
#include "game/gathering/resource.hpp"
#include "game/gathering/resource_collect_controller.hpp"
#include "game/gathering/tdm_controller.hpp"
#include "game/gathering/touch_controller.hpp"
#include "game/gathering/touch_sphere.hpp"
#include "game/screens/ui_controller_in_game.hpp"
#include "game/services/sound_controller.hpp"
#include "game/state/data_controller.hpp"
#include "game/tags.hpp"
#include "scenes/scenes.hpp"

using namespace raft::engine;
using raft::game::DataController;
using raft::game::Resource;
using raft::game::ResourceCollectController;
using raft::game::TouchSphere;

namespace {

double totalStock() {
    return DataController::wood + DataController::plastic + DataController::metal;
}

// A camera straight down over a 6 x 6 sea floor, the touch volume (radius 1) and the
// collectors. One physics step of 1/8 s per frame of 1/8 s, so stays add up exactly.
struct TouchTest : ::testing::Test {
    static constexpr float step = 0.125f;

    raft::device::Device device{raft::device::SaveStore::openInMemory(),
                                *raft::device::Culture::named("en-US")};
    raft::device::CurrentDevice current{device};
    Engine engine{21};
    SceneObject* volume = nullptr;
    TouchSphere* sphere = nullptr;
    raft::fx::FloatingTextManager* texts = nullptr;

    void SetUp() override {
        engine.time().fixedDeltaTime = step;
        engine.registerScene("Touch", [this](Scene& scene) {
            auto& cam = scene.createObject("cam");
            cam.setTag(raft::engine::mainCameraTag);
            cam.transform().setLocalPosition({0, 10, 0});
            cam.transform().setLocalEulerAngles({90, 0, 0});
            cam.addBehaviour<Camera>().orthographicSize = 8.0f;
            auto& floor = scene.createObject("floor");
            floor.setTag(raft::game::tags::seaFloor);
            floor.setLayer(14);
            Collider::box(floor, {6, 0.1f, 6});

            volume = &scene.createObject("volume");
            Collider::sphere(*volume, 1.0f, {}, true);
            sphere = &volume->addBehaviour<TouchSphere>();
            sphere->stayInterval = 0.5f;
            volume->setActive(false);
            auto& touch = scene.createObject("touch").addBehaviour<raft::game::TouchController>();
            touch.cam = cam.getBehaviour<Camera>();
            touch.cube = volume;

            scene.createObject("collector")
                .addBehaviour<ResourceCollectController>()
                .resourceOverHeadDisplayOffset = {0, 1, 0};
            // Left inactive: the front to the package wakes it.
            auto& textObject = scene.createObject("texts");
            texts = &textObject.addBehaviour<raft::fx::FloatingTextManager>();
            textObject.setActive(false);
            scene.createObject("tdm").addBehaviour<raft::game::TDMController>();
        });
        engine.loadScene("Touch");
    }

    // A floating object at a world point, started so it knows what it is.
    SceneObject& item(const char* name, glm::vec3 position, bool isBag,
                      const char* tag = "FloatObject") {
        const SceneTemplate t{name, [&](SceneObject& root) {
                                  root.setTag(tag);
                                  root.transform().setLocalPosition(position);
                                  Collider::sphere(root, 0.5f);
                                  root.addBehaviour<Resource>().isBag = isBag;
                              }};
        auto& object = engine.activeScene()->instantiate(t);
        engine.tick(step);
        return object;
    }
    glm::vec2 screenOf(glm::vec3 world) const {
        return glm::vec2(engine.mainCamera()->worldToScreenPoint(world));
    }
    // Frames, counted from 1, in which the stock went up.
    std::vector<int> holdAndRecordCatches(glm::vec3 where, int frames) {
        engine.input().press(screenOf(where));
        std::vector<int> catches;
        for (int frame = 1; frame <= frames; ++frame) {
            const double before = totalStock();
            engine.tick(step);
            if (totalStock() != before) {
                catches.push_back(frame);
            }
        }
        return catches;
    }
};

}  // namespace

TEST_F(TouchTest, VolumeFollowsThePointerOnTheSeaFloorAndGoesOnRelease) {
    EXPECT_FALSE(volume->activeSelf());
    engine.input().press(screenOf({2, 0, 1.5f}));
    engine.tick(step);
    ASSERT_TRUE(volume->activeSelf());
    const glm::vec3 onFloor = volume->transform().position();
    EXPECT_NEAR(onFloor.x, 2.0f, 1e-3f);
    EXPECT_NEAR(onFloor.y, 0.05f, 1e-3f);  // the floor's top face
    EXPECT_NEAR(onFloor.z, 1.5f, 1e-3f);

    // Off the floor: the volume stays where it was, still active.
    engine.input().pointerPosition = screenOf({0, 0, 6});
    engine.tick(step);
    EXPECT_TRUE(volume->activeSelf());
    EXPECT_EQ(volume->transform().position(), onFloor);

    // Of two sea floors under the pointer, the farther one the ray meets wins.
    auto& deep = engine.activeScene()->createObject("deep");
    deep.setTag(raft::game::tags::seaFloor);
    deep.transform().setLocalPosition({0, -1, 0});
    Collider::box(deep, {20, 0.1f, 20});
    engine.input().pointerPosition = screenOf({-1, 0, 1});
    engine.tick(step);
    EXPECT_NEAR(volume->transform().position().y, -0.95f, 1e-3f);

    engine.input().release(engine.input().pointerPosition);
    engine.tick(step);
    EXPECT_FALSE(volume->activeSelf());
}

TEST_F(TouchTest, HeldStillOnABagItCatchesOnContactThenWhenTheStayExceedsTheInterval) {
    auto& bag = item("bag", {0, 0.2f, 0}, true);
    // Contact at frame 1; stays then add 0.125 a step and reach 0.5 at the fourth, which
    // is not enough: the fifth, at 0.625, catches.
    EXPECT_EQ(holdAndRecordCatches({0, 0, 0}, 11), (std::vector<int>{1, 6, 11}));
    EXPECT_EQ(bag.getBehaviour<Resource>()->resourceAmount, 17);
}

TEST_F(TouchTest, ReleaseStopsCatchingAtOnceAndATouchAgainCatchesAtOnce) {
    auto& bag = item("bag", {0, 0.2f, 0}, true);
    EXPECT_EQ(holdAndRecordCatches({0, 0, 0}, 5), (std::vector<int>{1}));
    EXPECT_FLOAT_EQ(sphere->stayDT, 0.5f);

    // Released in the frame whose step would have caught.
    engine.input().release(screenOf({0, 0, 0}));
    double before = totalStock();
    engine.tick(step);
    engine.tick(step);
    EXPECT_EQ(totalStock(), before);
    EXPECT_FALSE(volume->activeSelf());

    // A new touch is a new contact: caught at once, and the stay carries on from 0.5.
    EXPECT_EQ(holdAndRecordCatches({0, 0, 0}, 2), (std::vector<int>{1, 2}));
    EXPECT_EQ(bag.getBehaviour<Resource>()->resourceAmount, 17);
}

// The window lost focus mid-sweep: the pointer is dropped, never released.
TEST_F(TouchTest, DroppedPointerStopsCatchingLikeARelease) {
    item("bag", {0, 0.2f, 0}, true);
    EXPECT_EQ(holdAndRecordCatches({0, 0, 0}, 2), (std::vector<int>{1}));
    engine.input().drop();
    const double before = totalStock();
    for (int i = 0; i < 20; ++i) {
        engine.tick(step);
    }
    EXPECT_EQ(totalStock(), before);
    EXPECT_FALSE(volume->activeSelf());
}

TEST_F(TouchTest, MaterialsEnteringTogetherAreAllCaughtAndUntaggedOnesIgnored) {
    item("log", {0.4f, 0.2f, 0}, false);
    item("can", {-0.4f, 0.2f, 0.3f}, false);
    auto& buoy = item("buoy", {0, 0.2f, -0.4f}, false, "Buoy");
    EXPECT_EQ(holdAndRecordCatches({0, 0, 0}, 1), (std::vector<int>{1}));
    EXPECT_DOUBLE_EQ(totalStock(), 20.0);
    EXPECT_EQ(engine.findByName("log"), nullptr);
    EXPECT_EQ(engine.findByName("can"), nullptr);
    EXPECT_EQ(buoy.getBehaviour<Resource>()->resourceAmount, 1);
    EXPECT_EQ(texts->liveTexts(), 2u);
}

TEST_F(TouchTest, BagsInsideShareOneStayAccumulator) {
    auto& first = item("first", {0.4f, 0.2f, 0}, true);
    auto& second = item("second", {-0.4f, 0.2f, 0}, true);
    // Both stays add to one sum; whichever carries it past 0.5 gets the catch: the first
    // at steps 4 and 9, the second at step 6, after both were caught on contact.
    EXPECT_EQ(holdAndRecordCatches({0, 0, 0}, 9), (std::vector<int>{1, 4, 6, 9}));
    EXPECT_EQ(first.getBehaviour<Resource>()->resourceAmount, 17);
    EXPECT_EQ(second.getBehaviour<Resource>()->resourceAmount, 18);
}

TEST_F(TouchTest, ABagYieldsTwentyCatchesOfIndependentlyDrawnMaterials) {
    sphere->stayInterval = 0.0f;  // every stay catches
    item("bag", {0, 0.2f, 0}, true);
    const auto catches = holdAndRecordCatches({0, 0, 0}, 19);
    EXPECT_EQ(catches.size(), 19u);
    ASSERT_NE(engine.findByName("bag"), nullptr);
    engine.tick(step);
    EXPECT_EQ(engine.findByName("bag"), nullptr);
    EXPECT_DOUBLE_EQ(totalStock(), 200.0);
    int kinds = 0;
    for (const double stock :
         {DataController::wood.get(), DataController::plastic.get(), DataController::metal.get()}) {
        EXPECT_EQ(std::fmod(stock, 10.0), 0.0);
        kinds += stock > 0.0 ? 1 : 0;
    }
    EXPECT_GE(kinds, 2);
}

TEST_F(TouchTest, CreditIsTenTimesTheCatchBonusDownToItsFloor) {
    EXPECT_TRUE(texts->sceneObject().activeSelf());  // woken by the front
    struct Case {
        int catchLevel;
        const char* health;  // empty: intact
        Resource::ResourceType type;
        const char* text;
    };
    const Case cases[] = {
        {0, "", Resource::ResourceType::Wood, "+10"},
        {1, "", Resource::ResourceType::Plastic, "+40"},
        {5000, "", Resource::ResourceType::Metal, "+150.0K"},
        // Six wrecked parts would take 6 x 20% of the bonus; a tenth of it stays.
        {0, "0,0,0,0,0,0", Resource::ResourceType::Metal, "+1"},
        // Far below zero, as a save from before the floor holds it.
        {1, "-1499,-1499,-1499", Resource::ResourceType::Wood, "+16"},
    };
    for (const Case& c : cases) {
        DataController::catchLevel = c.catchLevel;
        DataController::raftItemsHealth = std::string(c.health);
        DataController::wood = 0.0;
        DataController::plastic = 0.0;
        DataController::metal = 0.0;
        auto& caught = item("caught", {1, 0.2f, 1}, false);
        caught.getBehaviour<Resource>()->type = c.type;

        const double expected = DataController::GetCatchBonus() * 10.0f;
        ResourceCollectController::instance(engine)->CollectedItem(caught);
        const double stock[] = {DataController::wood, DataController::plastic,
                                DataController::metal};
        for (int t = 0; t < 3; ++t) {
            EXPECT_EQ(stock[t], t == static_cast<int>(c.type) ? expected : 0.0) << c.text;
        }
        EXPECT_GT(expected, 0.0) << c.text;
        const auto* label = texts->sceneObject().children().back()->getBehaviourInChildren<Label>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text, c.text);
        caught.destroy();
        engine.tick(step);
    }
}

// The real game, headless: the first material floats into view within a second of the
// main scene starting, and holding the pointer on it credits one catch to one material.
TEST(TouchCollectionInGame, HoldingThePointerOnADriftingMaterialCreditsOneCatch) {
    raft::app::GameApp app(raft::device::SaveStore::openInMemory(),
                           *raft::device::Culture::named("en-US"), 9);
    auto& engine = app.engine();
    for (int i = 0; i < 60 && engine.activeScene()->name() != raft::scenes::mainSceneName; ++i) {
        app.frame();
    }
    ASSERT_EQ(engine.activeScene()->name(), raft::scenes::mainSceneName);
    const Camera* camera = engine.mainCamera();
    ASSERT_NE(camera, nullptr);
    auto inView = [&](const SceneObject& o, float top) {
        const glm::vec3 v = camera->worldToViewportPoint(o.transform().position());
        return v.x > 0.0f && v.x < 1.0f && v.y > 0.0f && v.y < top;
    };
    auto firstInView = [&](float top) -> SceneObject* {
        for (SceneObject* o : engine.findAllWithTag(raft::game::tags::floatObject)) {
            if (inView(*o, top)) {
                return o;
            }
        }
        return nullptr;
    };

    int frames = 0;
    while (firstInView(1.0f) == nullptr && frames < 120) {
        app.frame();
        ++frames;
    }
    EXPECT_LE(frames, 60) << "a material should be in view within a second";
    // Touch it once it is clear of the counters at the top of the screen.
    SceneObject* target = nullptr;
    for (int i = 0; i < 600 && target == nullptr; ++i) {
        app.frame();
        target = firstInView(0.7f);
    }
    ASSERT_NE(target, nullptr);
    const std::string name = target->name();
    const double before[] = {DataController::wood, DataController::plastic, DataController::metal};
    const double credit = DataController::GetCatchBonus() * 10.0f;
    auto* sound = raft::game::SoundController::instance(engine);
    ASSERT_NE(sound, nullptr);
    const std::uint64_t effectsBefore = sound->SFX1->plays();

    // Follow it as a finger would until the catch lands; it is freed in the frame after.
    engine.input().press(glm::vec2(camera->worldToScreenPoint(target->transform().position())));
    bool caught = false;
    for (int i = 0; i < 10 && !caught; ++i) {
        engine.input().pointerPosition =
            glm::vec2(camera->worldToScreenPoint(target->transform().position()));
        app.frame();
        caught = totalStock() != before[0] + before[1] + before[2];
    }
    ASSERT_TRUE(caught) << name << " was not caught";
    engine.input().release(engine.input().pointerPosition);

    // The counter of the credited material takes the new stock as its target within 0.1 s.
    auto* hud = raft::game::UIController_InGame::instance(engine);
    ASSERT_NE(hud, nullptr);
    auto targetsFollow = [&] {
        return hud->wood->targetValue == DataController::wood &&
               hud->plastic->targetValue == DataController::plastic &&
               hud->metal->targetValue == DataController::metal;
    };
    int refreshFrames = 0;
    while (!targetsFollow() && refreshFrames < 30) {
        app.frame();
        ++refreshFrames;
    }
    EXPECT_LE(refreshFrames, 6) << "six frames of 1/60 s";

    const double after[] = {DataController::wood, DataController::plastic, DataController::metal};
    int credited = 0;
    for (int t = 0; t < 3; ++t) {
        if (after[t] != before[t]) {
            ++credited;
            EXPECT_DOUBLE_EQ(after[t] - before[t], credit) << "material " << t;
        }
    }
    EXPECT_EQ(credited, 1);
    EXPECT_DOUBLE_EQ(credit, 10.0);  // a new game's bonus is 1
    EXPECT_EQ(sound->SFX1->plays(), effectsBefore + 1) << "the catch is heard";
}
