/*
 * Measures the island and opened-chest models from their actual geometry instead of from the
 * numbers used to build them. The helpers walk an object's tree, take the mesh of each solid and
 * carry its corners into world space, where the tests check reach, height and resting surface. The
 * first test builds the models in a bare scene with no ticks. The other two load a registered
 * scene and tick the engine, because they check what the behaviours do once running.
 */
#include <gtest/gtest.h>

#include "model_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/camera.hpp"
#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/shape.hpp"
#include "game/motion/appear_scale_change.hpp"
#include "game/motion/random_enable.hpp"
#include "render/meshes.hpp"
#include "scenes/island_models.hpp"
#include "scenes/raft_models.hpp"

using namespace raft;
using raft::scenes::buildIsland;
using raft::scenes::buildOpenedChest;
using raft::scenes::islandChestSpot;
using raft::scenes::islandLookCount;
using raft::test::Bounds;
using raft::test::forEachDescendant;

namespace {

constexpr float frame = 1.0f / 60.0f;

// Every corner of every solid under `object` as drawn, in world space.
void forEachCorner(const engine::SceneObject& object,
                   const std::function<void(const engine::SceneObject&, glm::vec3)>& visit) {
    forEachDescendant(object, [&](const engine::SceneObject& o) {
        const auto* shape = o.getBehaviour<engine::Shape>();
        if (shape == nullptr) {
            return;
        }
        const glm::mat4 toWorld = o.transform().localToWorldMatrix();
        // The mesh is a unit one, so each corner is scaled by the shape's own size before the
        // object's transform is applied. Leaving out the size would measure every solid as if it
        // were one unit large.
        for (const glm::vec3& p : render::unitMesh(shape->kind).positions) {
            visit(o, glm::vec3(toWorld * glm::vec4(p * shape->size, 1.0f)));
        }
    });
}

int shapesUnder(const engine::SceneObject& object) {
    int count = 0;
    forEachDescendant(object, [&](const engine::SceneObject& o) {
        count += o.getBehaviour<engine::Shape>() != nullptr ? 1 : 0;
    });
    return count;
}

// The height of the drawn sand straight under a point: the top facet of the beach above it.
float sandUnder(const engine::SceneObject& beach, glm::vec2 at) {
    // The object passed in must itself carry a Shape, as the result is used without a check.
    const auto& shape = *beach.getBehaviour<engine::Shape>();
    const auto& mesh = render::unitMesh(shape.kind);
    const glm::mat4 toWorld = beach.transform().localToWorldMatrix();
    // Also the answer when no facet covers the point, so low that any comparison with a real
    // height fails.
    float top = -1e9f;
    for (const auto& t : mesh.triangles) {
        glm::vec3 v[3];
        for (int i = 0; i < 3; ++i) {
            v[i] = glm::vec3(toWorld * glm::vec4(mesh.positions[t[i]] * shape.size, 1.0f));
        }
        // The triangle seen from above: x and z are kept and the height is dropped.
        const glm::vec2 a(v[0].x, v[0].z), b(v[1].x, v[1].z), c(v[2].x, v[2].z);
        // Twice the signed area of the flattened triangle. A vertical facet flattens to a line
        // with an area near zero, and is skipped because the weights below divide by it.
        const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (std::abs(area) < 1e-6f) {
            continue;
        }
        // The point's weights for corners a and b, with c taking the rest. For corners (0,0),
        // (1,0), (0,1) and the point (0.25,0.25) they are 0.5, 0.25 and 0.25, so corner heights 1,
        // 2 and 3 give 1.75. Dividing by the signed area makes the winding of the triangle
        // irrelevant.
        const float u = ((b.x - at.x) * (c.y - at.y) - (c.x - at.x) * (b.y - at.y)) / area;
        const float w = ((c.x - at.x) * (a.y - at.y) - (a.x - at.x) * (c.y - at.y)) / area;
        // All three weights must be at least zero for the point to lie inside. Edges count as
        // inside, so a point on a seam between facets is not missed.
        if (u >= 0.0f && w >= 0.0f && u + w <= 1.0f) {
            // A solid also has an underside beneath the point, so the highest facet wins.
            top = std::max(top, u * v[0].y + w * v[1].y + (1.0f - u - w) * v[2].y);
        }
    }
    return top;
}

}  // namespace

// Each look, with the chest, keeps to its stretch of sea beside the raft and to the height
// the zoomed-out view leaves it, stands on the sea, stays cheap to draw, and has sand under
// the chest at the chest's height.
TEST(IslandModels, EveryLookFitsBesideTheRaft) {
    // Nothing is ticked here, so every look is measured as built, before one is picked. The root
    // is left unmoved, so world positions are also distances from the island's own centre.
    engine::Engine engine{1};
    engine::Scene scene(engine, "s");
    auto& root = scene.createObject("Island");
    buildIsland(root);
    const engine::SceneObject* chest = root.findChild("Chest");
    ASSERT_NE(chest, nullptr);
    for (int i = 0; i < islandLookCount; ++i) {
        SCOPED_TRACE(i);
        const engine::SceneObject* look = root.findChild("Look_" + std::to_string(i));
        ASSERT_NE(look, nullptr);
        Bounds bounds;
        float reach = 0.0f;
        std::string furthest;
        glm::vec3 furthestAt{0.0f};
        // The chest hangs on the root and not on a look, so it is added to the bounds of each look
        // in turn.
        for (const engine::SceneObject* part : {look, chest}) {
            forEachCorner(*part, [&](const engine::SceneObject& o, glm::vec3 p) {
                bounds.add(p);
                // Distance on the ground only; height is checked separately. The name and position
                // of the furthest corner are kept for the failure message.
                const float r = glm::length(glm::vec2(p.x, p.z));
                if (r > reach) {
                    reach = r;
                    furthest = o.name();
                    furthestAt = p;
                }
            });
        }
        EXPECT_LE(reach, 4.5f) << furthest << " at " << furthestAt.x << ", " << furthestAt.z;
        EXPECT_GE(reach, 3.5f);  // an island, not a rock
        EXPECT_GE(bounds.min.y, -0.2f);
        EXPECT_LE(bounds.max.y, 5.0f);
        EXPECT_GE(bounds.max.y, 2.5f);  // the palms or the crag show from afar
        // The budget covers what is on screen together: one look and the shared chest.
        EXPECT_LE(shapesUnder(*look) + shapesUnder(*chest), 70);

        const engine::SceneObject* beach = look->findChild("Beach");
        ASSERT_NE(beach, nullptr);
        // x and z of the spot are passed as the two ground coordinates.
        const float sand = sandUnder(*beach, {islandChestSpot.x, islandChestSpot.z});
        EXPECT_NEAR(sand, islandChestSpot.y, 0.08f);
    }
}

// One chest, at its spot on the root whatever the look; one look shows once the island
// starts.
TEST(IslandModels, OneChestSharedByTheLooks) {
    engine::Engine engine{7};
    engine::SceneObject* root = nullptr;
    engine.registerScene("T", [&](engine::Scene& scene) {
        // Assigned when the scene is built, which is why the pointer is checked only after the
        // load.
        root = &scene.createObject("Island");
        // Placed away from the origin, while the chest's spot is checked below as a local position
        // and so must not change with it.
        root->transform().setLocalPosition({-9.5f, 0.0f, 1.5f});
        buildIsland(*root);
    });
    engine.loadScene("T");
    // The first tick lets the picker start and choose a look.
    engine.tick(frame);
    ASSERT_NE(root, nullptr);

    std::vector<const engine::SceneObject*> tagged;
    // Searches by tag through the whole tree, so a second tagged chest inside one of the looks
    // would be counted too.
    forEachDescendant(*root, [&](const engine::SceneObject& o) {
        if (o.tag() == "Chest") {
            tagged.push_back(&o);
        }
    });
    ASSERT_EQ(tagged.size(), 1u);
    EXPECT_EQ(tagged[0]->parent(), root);
    EXPECT_EQ(tagged[0]->name(), "Chest");
    EXPECT_TRUE(tagged[0]->activeInHierarchy());
    EXPECT_EQ(tagged[0]->transform().localPosition(), islandChestSpot);
    EXPECT_GT(islandChestSpot.x, 0.0f);
    EXPECT_LT(islandChestSpot.z, 0.0f);

    const auto* picker = root->getBehaviour<game::RandomEnable>();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->items.size(), static_cast<std::size_t>(islandLookCount));
    int shown = 0;
    for (int i = 0; i < islandLookCount; ++i) {
        // The picker must hold the very objects named Look_0, Look_1 and so on, in that order and
        // with none repeated.
        EXPECT_EQ(picker->items[static_cast<std::size_t>(i)],
                  root->findChild("Look_" + std::to_string(i)));
        shown += picker->items[static_cast<std::size_t>(i)]->activeSelf() ? 1 : 0;
    }
    EXPECT_EQ(shown, 1);
}

// The opened chest swells in, settles at full size and stays, its lid thrown back past
// upright over a heap of gold.
TEST(IslandModels, OpenedChestPopsInAndStays) {
    engine::Engine engine{1};
    engine::SceneObject* root = nullptr;
    engine.registerScene("T", [&](engine::Scene& scene) {
        root = &scene.createObject("OpenedChest");
        root->transform().setLocalPosition(islandChestSpot);
        buildOpenedChest(*root);
    });
    engine.loadScene("T");
    ASSERT_NE(root, nullptr);
    const auto* pop = root->getBehaviour<game::AppearScaleChange>();
    ASSERT_NE(pop, nullptr);
    // Start below final and peak above it: the scale has to overshoot before it settles.
    EXPECT_LT(pop->startScale.x, pop->finalScale.x);
    EXPECT_GT(pop->maxScale.x, pop->finalScale.x);

    engine.tick(frame);
    EXPECT_LT(root->transform().localScale().x, 0.9f);
    float biggest = 0.0f;
    // Three seconds of frames, sampling the scale after each one, since the overshoot is over by
    // the end and could not be seen in the final scale.
    for (float t = 0.0f; t < 3.0f; t += frame) {
        engine.tick(frame);
        biggest = std::max(biggest, root->transform().localScale().x);
    }
    EXPECT_GT(biggest, 1.05f);
    // The length of the difference is near zero only if all three axes are back at 1.
    EXPECT_NEAR(glm::length(root->transform().localScale() - glm::vec3(1.0f)), 0.0f, 1e-3f);
    EXPECT_FALSE(root->isDestroyed());

    const engine::SceneObject* model = root->findChild("Model");
    ASSERT_NE(model, nullptr);
    const engine::SceneObject* lid = model->findChild("Lid");
    ASSERT_NE(lid, nullptr);
    // The full angle of the lid's turn, whatever its axis. Upright is 90 degrees, so the range
    // asks for a lid leaning back but not lying flat.
    const float thrown = glm::degrees(glm::angle(lid->transform().localRotation()));
    EXPECT_GT(thrown, 95.0f);
    EXPECT_LT(thrown, 130.0f);
    Bounds body, heap;
    forEachCorner(*model->findChild("Body"), [&](const auto&, glm::vec3 p) { body.add(p); });
    forEachCorner(*model->findChild("Gold"), [&](const auto&, glm::vec3 p) { heap.add(p); });
    // The heap must stand clear of the chest's body by a tenth of a unit, or the gold would not
    // show above the rim.
    EXPECT_GT(heap.max.y, body.max.y + 0.1f);
}
