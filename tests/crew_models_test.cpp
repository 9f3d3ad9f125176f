#include <gtest/gtest.h>

#include "model_helpers.hpp"
#include "render/meshes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/animation.hpp"
#include "engine/camera.hpp"
#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/shape.hpp"
#include "log_capture.hpp"
#include "scenes/crew_models.hpp"
#include "scenes/posing.hpp"

using namespace raft;
using raft::scenes::CrewFigure;
using raft::scenes::CrewLook;
using raft::scenes::CrewStance;

namespace {

const std::vector<std::string> routineParameters{"Idle",   "Walk",   "Work",  "Fish",
                                                 "Stand1", "Stand2", "Sleep", "Hammer",
                                                 "Eat",    "Gather", "Cheer", "HammerGround"};

constexpr const CrewLook& hatLook = scenes::skipperLook;
constexpr const CrewLook& bareLook = scenes::deckhandLook;

using raft::test::Bounds;
using raft::test::forEachDescendant;

// The box around every solid that shows, in the space of `root`'s parent.
Bounds shownBounds(const engine::SceneObject& root, int* solids = nullptr) {
    Bounds bounds;
    int count = 0;
    const glm::mat4 toRoot = root.parent() != nullptr
                                 ? root.parent()->transform().worldToLocalMatrix()
                                 : glm::mat4(1.0f);
    forEachDescendant(root, [&](const engine::SceneObject& o) {
        const auto* shape = o.getBehaviour<engine::Shape>();
        if (shape == nullptr || !o.activeInHierarchy()) {
            return;
        }
        ++count;
        const glm::mat4 m = toRoot * o.transform().localToWorldMatrix();
        for (const glm::vec3& point : render::unitMesh(shape->kind).positions) {
            bounds.add(glm::vec3(m * glm::vec4(point * shape->size, 1.0f)));
        }
    });
    if (solids != nullptr) {
        *solids = count;
    }
    return bounds;
}

const engine::SceneObject* atPath(const engine::SceneObject& root, const std::string& path) {
    const engine::SceneObject* node = &root;
    std::size_t start = 0;
    while (node != nullptr) {
        const std::size_t slash = path.find('/', start);
        node = node->findChild(path.substr(start, slash - start));
        if (slash == std::string::npos) {
            return node;
        }
        start = slash + 1;
    }
    return nullptr;
}

// Every joint's local pose, to tell whether a clip moved anything.
std::vector<glm::mat4> posesBelow(const engine::SceneObject& root) {
    std::vector<glm::mat4> poses;
    forEachDescendant(
        root, [&](const engine::SceneObject& o) { poses.push_back(o.transform().localMatrix()); });
    return poses;
}

float largestChange(const std::vector<glm::mat4>& a, const std::vector<glm::mat4>& b) {
    float largest = 0.0f;
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (int c = 0; c < 4; ++c) {
            largest = std::max(largest, glm::length(a[i][c] - b[i][c]));
        }
    }
    return largest;
}

struct Figure {
    engine::SceneObject* root = nullptr;
    CrewFigure parts;
};

struct CrewModelsTest : ::testing::Test {
    engine::Engine engine{1};
    engine::Scene scene{engine, "s"};

    Figure build(CrewStance stance, const CrewLook& look = hatLook) {
        Figure figure;
        figure.root = &scene.createObject("Crew");
        figure.parts = scenes::buildCrewFigure(*figure.root, look, stance);
        return figure;
    }
};

}  // namespace

// The routine animator has one state per action, each on a clip of its own name that keeps
// moving through its loop, and stands idle while nothing is set.
TEST_F(CrewModelsTest, EveryRoutineActionHasAClipThatMoves) {
    const Figure figure = build(CrewStance::Routine);
    const engine::Animator* animator = figure.parts.animator;
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator, figure.root->getBehaviour<engine::Animator>());
    ASSERT_NE(animator->defaultClip, nullptr);
    EXPECT_EQ(animator->defaultClip->name, "Idle");
    EXPECT_EQ(animator->states.size(), routineParameters.size());
    for (const std::string& parameter : routineParameters) {
        SCOPED_TRACE(parameter);
        const auto state = std::find_if(
            animator->states.begin(), animator->states.end(),
            [&](const engine::Animator::State& s) { return s.parameter == parameter; });
        ASSERT_NE(state, animator->states.end());
        ASSERT_NE(state->clip, nullptr);
        EXPECT_EQ(state->clip->name, parameter);

        engine::ClipBinding binding(*figure.root, state->clip);
        const float length = state->clip->length;
        binding.sample(0.0f);
        const auto start = posesBelow(*figure.root);
        float moved = 0.0f;
        for (int i = 1; i < 8; ++i) {
            binding.sample(length * static_cast<float>(i) / 8.0f);
            moved = std::max(moved, largestChange(start, posesBelow(*figure.root)));
        }
        // Even the slow breath of a sleeper moves a joint by more than this.
        EXPECT_GT(moved, 0.02f);
        binding.restore();
    }
}

// In every stance every track names a joint below the root (never the root, which the game
// moves), binds without a warning, and loops closed: first key at 0, last at the length,
// the same pose at both.
TEST_F(CrewModelsTest, EveryClipBindsToJointsAndLoopsClosed) {
    for (const CrewStance stance : {CrewStance::Routine, CrewStance::Panic, CrewStance::Fight}) {
        const Figure figure = build(stance);
        for (const engine::ClipPtr& clip : raft::scenes::posing::clipsOf(*figure.parts.animator)) {
            ASSERT_NE(clip, nullptr);
            SCOPED_TRACE(clip->name);
            EXPECT_GT(clip->length, 0.0f);
            ASSERT_FALSE(clip->tracks.empty());
            for (const auto& track : clip->tracks) {
                SCOPED_TRACE(track.path);
                EXPECT_FALSE(track.path.empty());
                EXPECT_NE(atPath(*figure.root, track.path), nullptr);
                for (const auto* keys : {&track.rotation, &track.position}) {
                    if (keys->empty()) {
                        continue;
                    }
                    EXPECT_EQ(keys->front().time, 0.0f);
                    EXPECT_FLOAT_EQ(keys->back().time, clip->length);
                    EXPECT_EQ(keys->front().value, keys->back().value);
                }
            }
            LogCapture log;
            engine::ClipBinding binding(*figure.root, clip);
            EXPECT_EQ(log.warnings(), 0) << log.text();
        }
    }
}

// Each stance falls back to its own clip: idle, panic, guard.
TEST_F(CrewModelsTest, EachStanceHasItsDefaultClip) {
    const std::array<std::pair<CrewStance, const char*>, 3> cases{{{CrewStance::Routine, "Idle"},
                                                                   {CrewStance::Panic, "Panic"},
                                                                   {CrewStance::Fight, "Guard"}}};
    for (const auto& [stance, name] : cases) {
        SCOPED_TRACE(name);
        const Figure figure = build(stance);
        ASSERT_NE(figure.parts.animator->defaultClip, nullptr);
        EXPECT_EQ(figure.parts.animator->defaultClip->name, name);
    }
    EXPECT_TRUE(build(CrewStance::Panic).parts.animator->states.empty());
}

// With more than one weapon set the highest wins: the bow over the spear over the rock.
TEST(CrewModels, FightPlaysTheHighestWeaponSet) {
    struct Case {
        bool bow, spear, rock;
        const char* plays;
    };
    const Case cases[] = {
        {false, false, false, "Guard"}, {false, false, true, "Rock"}, {false, true, true, "Spear"},
        {true, false, true, "Bow"},     {true, true, true, "Bow"},    {false, true, false, "Spear"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("set:") + (c.bow ? " Bow" : "") + (c.spear ? " Spear" : "") +
                     (c.rock ? " Rock" : ""));
        engine::Engine engine{1};
        engine::Animator* animator = nullptr;
        engine.registerScene("T", [&](engine::Scene& scene) {
            animator =
                scenes::buildCrewFigure(scene.createObject("Fighter"), hatLook, CrewStance::Fight)
                    .animator;
        });
        engine.loadScene("T");
        ASSERT_NE(animator, nullptr);
        ASSERT_EQ(animator->states.size(), 3u);
        EXPECT_EQ(animator->states[0].parameter, "Bow");
        EXPECT_EQ(animator->states[1].parameter, "Spear");
        EXPECT_EQ(animator->states[2].parameter, "Rock");
        animator->setBool("Bow", c.bow);
        animator->setBool("Spear", c.spear);
        animator->setBool("Rock", c.rock);
        engine.tick(1.0f / 60.0f);
        ASSERT_NE(animator->currentClip(), nullptr);
        EXPECT_EQ(animator->currentClip()->name, c.plays);
    }
}

// Every prop is built, hidden, in a hand of the figure, and has a look of its own.
TEST_F(CrewModelsTest, PropsStartHiddenInTheHands) {
    for (const CrewStance stance : {CrewStance::Routine, CrewStance::Panic, CrewStance::Fight}) {
        const Figure figure = build(stance);
        const CrewFigure& f = figure.parts;
        const std::array<std::pair<engine::SceneObject*, const char*>, 7> props{{
            {f.handFishingRod, "HandR"},
            {f.handFryPan, "HandR"},
            {f.hammer, "HandR"},
            {f.rock, "HandR"},
            {f.spear, "HandR"},
            {f.bow, "HandL"},
            {f.arrow, "HandR"},
        }};
        for (const auto& [prop, hand] : props) {
            ASSERT_NE(prop, nullptr);
            SCOPED_TRACE(prop->name());
            EXPECT_FALSE(prop->activeSelf());
            ASSERT_NE(prop->parent(), nullptr);
            EXPECT_EQ(prop->parent()->name(), hand);
            EXPECT_NE(prop->getBehaviourInChildren<engine::Shape>(), nullptr);
        }
    }
}

// Feet on the root's origin, about 1.1 tall, no wider than a deck plank is long, and cheap
// enough to draw several of on a big raft.
TEST_F(CrewModelsTest, FigureIsAboutOneUnitTallOnItsFeet) {
    for (const CrewLook& look : {hatLook, bareLook}) {
        SCOPED_TRACE(look.hat ? "hat" : "hair");
        const Figure figure = build(CrewStance::Routine, look);
        int solids = 0;
        const Bounds bounds = shownBounds(*figure.root, &solids);
        EXPECT_NEAR(bounds.min.y, 0.0f, 0.01f);
        EXPECT_GE(bounds.max.y, 1.0f);
        EXPECT_LE(bounds.max.y, 1.25f);
        EXPECT_LE(std::max(-bounds.min.x, bounds.max.x), 0.4f);
        EXPECT_LE(std::max(-bounds.min.z, bounds.max.z), 0.4f);
        EXPECT_GE(solids, 15);
        EXPECT_LE(solids, 25);
    }
}

// No clip of any stance puts a solid more than a toe's depth into the deck: the feet of a
// long stride or a crouch dip a corner in, and a sleeper's head rests on it.
TEST_F(CrewModelsTest, NoClipSinksIntoTheDeck) {
    for (const CrewStance stance : {CrewStance::Routine, CrewStance::Panic, CrewStance::Fight}) {
        const Figure figure = build(stance);
        for (const engine::ClipPtr& clip : raft::scenes::posing::clipsOf(*figure.parts.animator)) {
            SCOPED_TRACE(clip->name);
            engine::ClipBinding binding(*figure.root, clip);
            for (int i = 0; i < 24; ++i) {
                binding.sample(clip->length * static_cast<float>(i) / 24.0f);
                EXPECT_GE(shownBounds(*figure.root).min.y, -0.1f) << "at " << i << "/24";
            }
            binding.restore();
        }
    }
}

// What tells the poses apart from above is where the head goes: down on the deck for the
// sleeper, low for the kneeler and the gatherer, up in the air for the cheer.
TEST_F(CrewModelsTest, HeadsLieKneelStoopAndJump) {
    struct Case {
        const char* clip;
        float lowestAtMost;
        float highestAtLeast;
        float highestAtMost;
    };
    // Standing, the neck is at 0.74.
    const Case cases[] = {
        {"Idle", 0.76f, 0.72f, 0.76f},        {"Sleep", 0.3f, 0.0f, 0.3f},
        {"HammerGround", 0.65f, 0.0f, 0.65f}, {"Gather", 0.5f, 0.72f, 0.78f},
        {"Cheer", 0.72f, 1.0f, 1.2f},
    };
    const Figure figure = build(CrewStance::Routine);
    const engine::SceneObject* neck = atPath(*figure.root, "Body/Chest/Head");
    ASSERT_NE(neck, nullptr);
    const auto& states = figure.parts.animator->states;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        const auto state = std::find_if(states.begin(), states.end(),
                                        [&](const auto& s) { return s.parameter == c.clip; });
        ASSERT_NE(state, states.end());
        engine::ClipBinding binding(*figure.root, state->clip);
        float lowest = 1e9f;
        float highest = -1e9f;
        for (int i = 0; i < 24; ++i) {
            binding.sample(state->clip->length * static_cast<float>(i) / 24.0f);
            const float y = neck->transform().position().y;
            lowest = std::min(lowest, y);
            highest = std::max(highest, y);
        }
        binding.restore();
        EXPECT_LE(lowest, c.lowestAtMost);
        EXPECT_GE(highest, c.highestAtLeast);
        EXPECT_LE(highest, c.highestAtMost);
    }
}

// The props at rest and the parrot stand on their parent's origin at their sizes.
TEST(CrewModels, RestingPropsAndParrotStandOnTheOrigin) {
    struct Case {
        const char* name;
        engine::SceneObject& (*build)(engine::SceneObject&);
        float minHeight, maxHeight;
    };
    const Case cases[] = {
        {"RestingFishingRod", scenes::buildRestingFishingRod, 0.8f, 1.4f},
        {"RestingFryPan", scenes::buildRestingFryPan, 0.7f, 1.1f},
        {"Parrot", scenes::buildParrot, 0.5f, 0.7f},
    };
    engine::Engine engine{1};
    engine::Scene scene(engine, "s");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& parent = scene.createObject("Deck");
        engine::SceneObject& built = c.build(parent);
        EXPECT_EQ(built.parent(), &parent);
        EXPECT_EQ(built.name(), c.name);
        const Bounds bounds = shownBounds(built);
        EXPECT_NEAR(bounds.min.y, 0.0f, 0.01f);
        EXPECT_GE(bounds.max.y, c.minHeight);
        EXPECT_LE(bounds.max.y, c.maxHeight);
        EXPECT_LE(glm::length(glm::vec2(bounds.max.x + bounds.min.x, bounds.max.z + bounds.min.z)),
                  1.6f);
    }
}
