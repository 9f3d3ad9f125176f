#include <gtest/gtest.h>

#include "model_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/camera.hpp"
#include "engine/canvas.hpp"
#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/shape.hpp"
#include "engine/sprite.hpp"
#include "engine/widget.hpp"
#include "fx/emote_popup.hpp"
#include "log_capture.hpp"
#include "scenes/raft_models.hpp"

using namespace raft;
using raft::fx::EmotePopup;

namespace {

constexpr float frame = 1.0f / 60.0f;

struct EmotePopupTest : ::testing::Test {
    engine::Engine engine{1};
    engine::SceneObject* character = nullptr;
    EmotePopup* popup = nullptr;

    EmotePopupTest() {
        engine.registerScene("T", [this](engine::Scene& scene) {
            character = &scene.createObject("Character");
            character->transform().setLocalPosition({1.0f, 0.9f, -2.0f});
            character->createChild("Hat");
            popup = &character->addBehaviour<EmotePopup>();
        });
        engine.loadScene("T");
        engine.tick(frame);
    }
    std::vector<engine::SceneObject*> bubbles() const {
        std::vector<engine::SceneObject*> found;
        for (const auto& child : character->children()) {
            if (child->name() == "EmoteBubble") {
                found.push_back(child.get());
            }
        }
        return found;
    }
    void run(float seconds) {
        for (float t = 0.0f; t + frame * 0.5f < seconds; t += frame) {
            engine.tick(frame);
        }
    }
};

}  // namespace

// A known emote hangs a world canvas with its picture above the character; a name it does
// not know shows nothing and says nothing.
TEST_F(EmotePopupTest, ShowsKnownEmotesOnly) {
    LogCapture log(spdlog::level::info);
    for (const char* unknown : {"", "happy", "Sad", "Happy "}) {
        SCOPED_TRACE(unknown);
        EXPECT_FALSE(popup->show(unknown));
        EXPECT_FALSE(popup->showing());
        EXPECT_TRUE(bubbles().empty());
    }
    EXPECT_TRUE(log.text().empty()) << log.text();

    ASSERT_TRUE(popup->show("Happy"));
    EXPECT_TRUE(popup->showing());
    ASSERT_EQ(bubbles().size(), 1u);
    engine::SceneObject& bubble = *bubbles().front();
    const auto* canvas = bubble.getBehaviour<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->mode, engine::Canvas::Mode::World);
    const auto* sprite = bubble.getBehaviourInChildren<engine::Sprite>();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->spriteName, "Emote_Happy");
    ASSERT_NE(sprite->sceneObject().getBehaviour<engine::Widget>(), nullptr);
    EXPECT_EQ(sprite->sceneObject().getBehaviour<engine::Widget>()->canvas(), canvas);
    // It starts at its foot and grows up to `offset`.
    const glm::vec3 at = bubble.transform().localPosition();
    EXPECT_EQ(glm::vec2(at.x, at.z), glm::vec2(popup->offset.x, popup->offset.z));
    EXPECT_LT(at.y, popup->offset.y);

    // A failed show leaves the bubble that is up alone.
    EXPECT_FALSE(popup->show("Sad"));
    EXPECT_EQ(bubbles().size(), 1u);
}

// It pops in past full size, settles, bobs near its place, shrinks toward nothing and is gone
// after its lifetime, leaving the character's other children alone.
TEST_F(EmotePopupTest, PopsBobsAndGoesAfterItsLifetime) {
    ASSERT_TRUE(popup->show("Happy"));
    engine::SceneObject& bubble = *bubbles().front();
    const auto& canvas = *bubble.getBehaviour<engine::Canvas>();
    const float full = popup->worldUnitsPerUnit;
    EXPECT_LT(canvas.worldUnitsPerUnit, full * 0.2f);

    float largest = 0.0f;
    float lastSize = 0.0f;
    float lowest = 1e9f;
    float highest = -1e9f;
    float t = 0.0f;
    for (; t + frame < popup->lifetime; t += frame) {
        engine.tick(frame);
        ASSERT_TRUE(popup->showing()) << t;
        largest = std::max(largest, canvas.worldUnitsPerUnit);
        lastSize = canvas.worldUnitsPerUnit;
        if (std::abs(canvas.worldUnitsPerUnit - full) < full * 0.01f) {
            lowest = std::min(lowest, bubble.transform().localPosition().y);
            highest = std::max(highest, bubble.transform().localPosition().y);
        }
        if (std::abs(t - popup->lifetime * 0.5f) < frame) {
            EXPECT_NEAR(canvas.worldUnitsPerUnit, full, full * 0.02f);
        }
    }
    EXPECT_GT(largest, full * 1.1f);
    EXPECT_LT(largest, full * 1.4f);
    EXPECT_LT(lastSize, full * 0.3f);
    EXPECT_GT(highest - lowest, 0.05f);
    EXPECT_LT(highest - lowest, 0.3f);
    EXPECT_GT(lowest, popup->offset.y - 0.15f);
    EXPECT_LT(highest, popup->offset.y + 0.15f);

    run(2.0f * frame);
    EXPECT_FALSE(popup->showing());
    EXPECT_TRUE(bubbles().empty());
    EXPECT_NE(character->findChild("Hat"), nullptr);
}

// A second show starts a fresh bubble in place of the first, with a whole life of its own.
TEST_F(EmotePopupTest, ASecondShowReplacesTheFirst) {
    ASSERT_TRUE(popup->show("Happy"));
    const std::uint64_t first = bubbles().front()->id();
    run(popup->lifetime * 0.7f);
    ASSERT_TRUE(popup->show("Happy"));
    engine.tick(frame);
    ASSERT_EQ(bubbles().size(), 1u);
    EXPECT_NE(bubbles().front()->id(), first);

    run(popup->lifetime * 0.7f);
    EXPECT_TRUE(popup->showing());
    EXPECT_EQ(bubbles().size(), 1u);
    run(popup->lifetime * 0.4f);
    EXPECT_FALSE(popup->showing());
    EXPECT_TRUE(bubbles().empty());
}

// The character going mid-pop takes the bubble with it; a bubble cleared away by someone
// else is forgotten, and the next show works.
TEST_F(EmotePopupTest, SurvivesTheCharacterOrTheBubbleGoingMidPop) {
    ASSERT_TRUE(popup->show("Happy"));
    run(0.2f);
    bubbles().front()->destroy();
    run(3.0f * frame);
    EXPECT_FALSE(popup->showing());
    ASSERT_TRUE(popup->show("Happy"));
    EXPECT_EQ(bubbles().size(), 1u);

    run(0.2f);
    const std::uint64_t id = character->id();
    character->destroy();
    run(popup->lifetime);
    EXPECT_EQ(engine.findById(id), nullptr);
}
