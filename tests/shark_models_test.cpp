/*
 * Builds the passing and the attacking shark and checks their joints, clips, sizes and poses,
 * without the game's own logic. The helpers walk the object tree: resolve finds a joint by its
 * path, and solidBounds gathers the world box of the shapes under an object. The parameterised
 * fixture loads a one-shark scene and steps the engine in fixed frames, so that clips really play
 * before a pose is measured. The size test instead builds both sharks in a bare scene and measures
 * them without a tick, in their rest pose.
 */
#include <gtest/gtest.h>

#include "model_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation.hpp"
#include "engine/camera.hpp"
#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/shape.hpp"
#include "scenes/raft_models.hpp"
#include "scenes/shark_models.hpp"

using namespace raft;
using raft::scenes::buildSharkModel;
using raft::scenes::SharkModel;

namespace {

constexpr float frame = 1.0f / 60.0f;

// Follows a slash-separated path one child at a time: "Body/Tail" looks up "Body", keeps "Tail" as
// the rest, then looks that up and stops. The result is null as soon as one name is missing, and
// an empty path gives the root itself.
engine::SceneObject* resolve(engine::SceneObject& root, std::string_view path) {
    engine::SceneObject* node = &root;
    while (node != nullptr && !path.empty()) {
        const std::size_t slash = path.find('/');
        node = node->findChild(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return node;
}

// The player keeps ownership of the clip; the pointer is good only while the clip stays in its
// list. Null means that no clip has the name.
const engine::AnimationClip* clipNamed(const engine::AnimationPlayer& player,
                                       std::string_view name) {
    for (const auto& clip : player.clips) {
        if (clip != nullptr && clip->name == name) {
            return clip.get();
        }
    }
    return nullptr;
}

void forEachShape(const engine::SceneObject& object,
                  const std::function<void(const engine::SceneObject&, const engine::Shape&)>& f) {
    if (const auto* shape = object.getBehaviour<engine::Shape>()) {
        f(object, *shape);
    }
    for (const auto& child : object.children()) {
        forEachShape(*child, f);
    }
}

// The world box around the solids (a round solid counts as its bounding box), leaving out
// the flat silhouette and foam that lie on the water.
struct Bounds {
    // The box starts inside out, so the first point sets both corners. If no shape is found it
    // stays that way, with min above max.
    glm::vec3 min{1e9f};
    glm::vec3 max{-1e9f};
};
// Nothing is filtered here: whatever has a Shape under the given object counts, so callers choose
// what to leave out by the joint they pass in.
Bounds solidBounds(const engine::SceneObject& body) {
    Bounds b;
    forEachShape(body, [&](const engine::SceneObject& o, const engine::Shape& shape) {
        const glm::mat4 toWorld = o.transform().localToWorldMatrix();
        // The three low bits of i pick the sign on x, y and z, which visits the eight corners of a
        // unit cube: i = 5 gives (0.5, -0.5, 0.5). Taking corners through the matrix keeps the box
        // right for turned solids.
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 corner((i & 1) != 0 ? 0.5f : -0.5f, (i & 2) != 0 ? 0.5f : -0.5f,
                                   (i & 4) != 0 ? 0.5f : -0.5f);
            const glm::vec3 p(toWorld * glm::vec4(corner * shape.size, 1.0f));
            b.min = glm::min(b.min, p);
            b.max = glm::max(b.max, p);
        }
    });
    return b;
}

struct SharkModelTest : ::testing::TestWithParam<bool> {
    engine::Engine engine{1};
    SharkModel model;

    // The builder runs inside loadScene, so model is filled when load returns. The root gets a
    // place and a turn of its own, so a clip that wrote to the root would show up as a change.
    void load(bool attacker) {
        engine.registerScene("T", [this, attacker](engine::Scene& scene) {
            auto& root = scene.createObject("Shark");
            root.transform().setLocalPosition({1.0f, 0.0f, 2.0f});
            root.transform().setLocalEulerAngles({0.0f, 30.0f, 0.0f});
            model = buildSharkModel(root, attacker);
        });
        engine.loadScene("T");
    }
    void run(float seconds) {
        for (float t = 0.0f; t < seconds; t += frame) {
            engine.tick(frame);
        }
    }
    // What a player sees of the shark, taken straight from the root's pose.
    Bounds localBounds() {
        // The root is put at the origin without a turn for the measurement and then put back. No
        // tick runs in between, so the joints keep the pose of the current frame, and the 30
        // degree turn does not widen the box.
        auto& root = *model.root;
        const glm::vec3 at = root.transform().localPosition();
        const glm::quat turn = root.transform().localRotation();
        root.transform().setLocalPosition({});
        root.transform().setLocalRotation({1.0f, 0.0f, 0.0f, 0.0f});
        const Bounds b = solidBounds(*resolve(root, "Body"));
        root.transform().setLocalPosition(at);
        root.transform().setLocalRotation(turn);
        return b;
    }
};

}  // namespace

// The three clips are there with their lengths; every track reaches a joint below the root
// and none moves the root, which the game steers; the loops end where they start.
TEST_P(SharkModelTest, ClipsMoveNamedJointsBelowTheRoot) {
    load(GetParam());
    ASSERT_NE(model.root, nullptr);
    ASSERT_NE(model.player, nullptr);
    EXPECT_EQ(model.root->getBehaviour<engine::AnimationPlayer>(), model.player);
    for (const char* joint : {"Body", "Body/Tail", "Body/Tail/Fluke", "Body/Jaw", "Body/DorsalFin",
                              "Body/FinL", "Body/FinR"}) {
        EXPECT_NE(resolve(*model.root, joint), nullptr) << joint;
    }
    struct Expected {
        const char* name;
        float minLength;
        float maxLength;
        bool loops;
    };
    for (const Expected& e :
         {Expected{"shark_swim", 0.8f, 2.0f, true}, Expected{"shark_attackup", 0.6f, 1.0f, true},
          Expected{"shark_die", 0.7f, 1.4f, false}}) {
        SCOPED_TRACE(e.name);
        const engine::AnimationClip* clip = clipNamed(*model.player, e.name);
        ASSERT_NE(clip, nullptr);
        EXPECT_GE(clip->length, e.minLength);
        EXPECT_LE(clip->length, e.maxLength);
        ASSERT_FALSE(clip->tracks.empty());
        for (const auto& track : clip->tracks) {
            SCOPED_TRACE(track.path);
            // This needs its own check, because resolve returns the root for an empty path and the
            // next line would pass.
            EXPECT_FALSE(track.path.empty());
            EXPECT_NE(resolve(*model.root, track.path), nullptr);
            for (const auto* keys : {&track.rotation, &track.position}) {
                for (std::size_t i = 0; i < keys->size(); ++i) {
                    EXPECT_LE((*keys)[i].time, clip->length);
                    if (i > 0) {
                        EXPECT_LT((*keys)[i - 1].time, (*keys)[i].time);
                    }
                }
                // A loop jumps from its last key to its first, so equal values at time 0 and at
                // the clip's length are what hide the seam. A track without keys of one kind has
                // nothing to compare.
                if (e.loops && !keys->empty()) {
                    EXPECT_EQ(keys->front().time, 0.0f);
                    EXPECT_NEAR(keys->back().time, clip->length, 1e-5f);
                    EXPECT_EQ(keys->front().value, keys->back().value);
                }
            }
        }
    }
}

// About 3 units long, the attacker the bigger; swimming, the back and fin break the
// surface while the belly stays under it.
TEST(SharkModels, SizesAndWaterLine) {
    engine::Engine engine{1};
    engine::Scene scene(engine, "s");
    float lengths[2] = {};
    for (const bool attacker : {false, true}) {
        SCOPED_TRACE(attacker ? "attacker" : "passer");
        auto& root = scene.createObject("Shark");
        buildSharkModel(root, attacker);
        // The roots stay at the origin, so world heights are heights above the water at y = 0.
        // Starting from this shark's own Body keeps the other shark in the scene out of the box.
        const Bounds b = solidBounds(*resolve(root, "Body"));
        const float length = b.max.z - b.min.z;
        lengths[attacker ? 1 : 0] = length;
        EXPECT_GE(length, 2.5f);
        EXPECT_LE(length, 3.6f);
        EXPECT_LE(b.max.x - b.min.x, 2.0f);  // the fins spread
        EXPECT_GE(b.max.y, 0.6f);            // the fin, high enough to spot
        EXPECT_LE(b.max.y, 1.2f);
        const Bounds belly = solidBounds(*resolve(root, "Body/Belly"));
        EXPECT_LT(belly.max.y, -0.02f);
    }
    EXPECT_GT(lengths[1], lengths[0] * 1.1f);
}

// Swimming starts on its own and moves the tail; the attack brings the head up over a
// raft's deck; dying turns the shark belly up and holds there. The root never moves.
TEST_P(SharkModelTest, SwimsBitesAndDiesBellyUp) {
    load(GetParam());
    const glm::vec3 rootAt = model.root->transform().localPosition();
    const glm::quat rootTurn = model.root->transform().localRotation();
    auto& tail = *resolve(*model.root, "Body/Tail");
    const glm::quat tailRest = tail.transform().localRotation();

    run(0.5f);
    EXPECT_TRUE(model.player->isPlaying());
    EXPECT_EQ(model.player->currentName(), "shark_swim");
    // The absolute value is needed because q and -q are the same turn. The dot product is the
    // cosine of half the angle between them, so 0.9999 asks for a swing of more than about 1.6
    // degrees.
    EXPECT_LT(std::abs(glm::dot(tail.transform().localRotation(), tailRest)), 0.9999f);

    ASSERT_TRUE(model.player->play("shark_attackup"));
    float highest = -1.0f;
    float widestJaw = 0.0f;
    // The peaks are collected on each frame, since the head and jaw may already be on their way
    // back when the time is up.
    for (float t = 0.0f; t < 0.8f; t += frame) {
        engine.tick(frame);
        highest = std::max(highest, localBounds().max.y);
        const glm::quat jaw = resolve(*model.root, "Body/Jaw")->transform().localRotation();
        widestJaw = std::max(widestJaw, glm::degrees(glm::angle(jaw)));
    }
    EXPECT_GT(highest, 1.2f);
    EXPECT_GT(widestJaw, 30.0f);

    // Once has to replace looping before the clip starts, or the shark would begin dying again.
    // Two seconds outlast the longest length allowed for this clip, 1.4, so the held last pose is
    // what gets measured.
    model.player->wrapMode = engine::AnimationPlayer::WrapMode::Once;
    ASSERT_TRUE(model.player->play("shark_die"));
    run(2.0f);
    EXPECT_EQ(model.player->currentName(), "shark_die");
    const glm::vec3 bodyUp = resolve(*model.root, "Body")->transform().up();
    const glm::vec3 rootUp = model.root->transform().up();
    // A dot product of -1 is exactly upside down; -0.95 allows a tilt of about 18 degrees.
    EXPECT_LT(glm::dot(bodyUp, rootUp), -0.95f);
    // Belly up means the belly shows above the water.
    model.root->transform().setLocalPosition({});
    EXPECT_GT(solidBounds(*resolve(*model.root, "Body/Belly")).max.y, 0.1f);
    model.root->transform().setLocalPosition(rootAt);

    EXPECT_EQ(model.root->transform().localPosition(), rootAt);
    EXPECT_GT(std::abs(glm::dot(model.root->transform().localRotation(), rootTurn)), 0.99999f);
}

// Bool() yields false and then true, and the lambda turns these into the test name endings Passer
// and Attacker.
INSTANTIATE_TEST_SUITE_P(BothSharks, SharkModelTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& shark) {
                             return shark.param ? "Attacker" : "Passer";
                         });
