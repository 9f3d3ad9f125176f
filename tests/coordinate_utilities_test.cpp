/*
 * Checks the conversions between world, screen and canvas positions, the ray queries and the text
 * and integer forms of a vector. The fixture lines walls up along the camera's axis, each on a
 * chosen layer, so the wall a query returns shows which layers it accepts and which of several
 * hits it prefers. The text tests need no scene and run without the fixture.
 */
#include <gtest/gtest.h>

#include "engine/camera.hpp"
#include "engine/canvas.hpp"
#include "engine/collider.hpp"
#include "engine/engine.hpp"
#include "game/state/coordinate_utilities.hpp"

using raft::game::CoordinateUtilities;
using namespace raft::engine;

namespace {

// A camera at the origin looking along +z over a row of colliders on different layers.
struct CoordinateTest : ::testing::Test {
    Engine engine{1};
    // Both pointers are filled in by the scene builder, so they are null until the scene is
    // loaded.
    Camera* camera = nullptr;
    Canvas* canvas = nullptr;

    void SetUp() override {
        // Half the canvas size on each axis, so a mix-up of screen pixels and canvas units would
        // show as a factor of two.
        engine.setScreenSize({540, 960});
        engine.registerScene("S", [this](Scene& s) {
            auto& cam = s.createObject("cam");
            cam.setTag(raft::engine::mainCameraTag);
            camera = &cam.addBehaviour<Camera>();
            camera->orthographicSize = 10.0f;
            canvas = &s.createObject("canvas").addBehaviour<Canvas>();
            canvas->size = {1080, 1920};
            auto wall = [&](const char* name, float z, int layer) {
                auto& o = s.createObject(name);
                o.setLayer(layer);
                o.transform().setLocalPosition({0, 0, z});
                // The box is 0.5 deep in all, so its near face lies 0.25 before the wall's z: the
                // floor at 20 is hit at 19.75.
                Collider::box(o, {2, 2, 0.5f});
            };
            wall("scenery", 5, 3);  // not touchable
            wall("raft", 10, 11);   // first touchable
            wall("floor", 20, 14);  // the sea floor
            wall("far-floor", 40, 14);
            wall("beyond", 600, 14);  // past the centre query's 500 units
        });
        engine.loadScene("S");
    }
};

}  // namespace

TEST_F(CoordinateTest, WorldObjectsLandOnTheCanvasRelativeToItsCentre) {
    SceneObject& probe = engine.activeScene()->createObject("probe");
    // The view is orthographic, so the depth of 30 has no effect on the result.
    probe.transform().setLocalPosition({0, 0, 30});
    EXPECT_EQ(CoordinateUtilities::worldPositionToScreenPosition(probe, *canvas, *camera),
              glm::vec2(0, 0));
    // The lower-left corner of a view 20 high and 20 * 540/960 wide.
    probe.transform().setLocalPosition({-5.625f, -10.0f, 30});
    // The view is 11.25 wide, so x gives -5.625 / 11.25 * 1080 = -540 and y gives -10 / 20 * 1920
    // = -960.
    const glm::vec2 corner =
        CoordinateUtilities::worldPositionToScreenPosition(probe, *canvas, *camera);
    EXPECT_NEAR(corner.x, -540.0f, 1e-3f);
    EXPECT_NEAR(corner.y, -960.0f, 1e-3f);
}

TEST_F(CoordinateTest, RayQueriesPickTheRightHit) {
    // The middle pixel of the 540 by 960 screen, whose ray runs through all the walls.
    const float cx = 270.0f;
    const float cy = 480.0f;
    EXPECT_EQ(CoordinateUtilities::getObjectByTouchedScreenXY(engine, cx, cy)->name(), "raft");
    // This query passes through the scenery and the raft and stops at the nearer sea floor.
    EXPECT_EQ(CoordinateUtilities::getWorldLocationByTouchedScreenXY(engine, cx, cy).z, 19.75f);
    // Two walls on layer 14 are within range and the farther one is expected, unlike the touch
    // queries, which take the nearer.
    EXPECT_EQ(CoordinateUtilities::getScreenCentreHitObject(engine, 14)->name(), "far-floor");
    EXPECT_EQ(CoordinateUtilities::getScreenCentreHitObject(engine, 7), nullptr);
    // No layer is given here, so even the scenery counts and its near face at 5 - 0.25 is the hit.
    EXPECT_EQ(CoordinateUtilities::getScreenCentreHitPoint(*camera).z, 4.75f);

    // Off to the side nothing is hit.
    EXPECT_EQ(CoordinateUtilities::getObjectByTouchedScreenXY(engine, 10, 10), nullptr);
    // A miss is reported as a marker position, where the object query returns null.
    EXPECT_EQ(CoordinateUtilities::getWorldLocationByTouchedScreenXY(engine, 10, 10),
              CoordinateUtilities::EMPTY_POSITION);
}

TEST_F(CoordinateTest, ScreenCentreUsesWholePixels) {
    engine.setScreenSize({1081, 1921});
    // 1081 / 2 and 1921 / 2 lose their halves and give 540 and 960.
    EXPECT_EQ(CoordinateUtilities::getScreenCentreMousePoint(engine), glm::vec3(540, 960, 0));
}

TEST(CoordinateText, VectorsAndPackedPositions) {
    // x and z are cut toward zero and packed as x * 10000 + z, with y ignored: 12 * 10000 - 3 =
    // 119997. In the next line -2 * 10000 + 7 = -19993.
    EXPECT_EQ(CoordinateUtilities::convertVector3ToPositionInt({12.9f, 5, -3.7f}), 119997);
    EXPECT_EQ(CoordinateUtilities::convertVector3ToPositionInt({-2.5f, 99, 7.9f}), -19993);
    EXPECT_EQ(CoordinateUtilities::Vector3ToString({1.5f, -3, 0.1f}), "1.5,-3,0.1");
    EXPECT_EQ(CoordinateUtilities::stringToVector3("1.5,-3,0.1"), glm::vec3(1.5f, -3, 0.1f));
    // Short or broken text reads the missing pieces as 0 rather than failing.
    EXPECT_EQ(CoordinateUtilities::stringToVector3("4,x"), glm::vec3(4, 0, 0));
    EXPECT_EQ(CoordinateUtilities::stringToVector3(""), glm::vec3(0));
    // A wild x must not overflow into undefined behaviour.
    (void)CoordinateUtilities::convertVector3ToPositionInt({3e38f, 0, NAN});
}
