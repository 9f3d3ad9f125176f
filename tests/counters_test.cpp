/*
 * Checks the number display and the bar by setting a value, ticking frames of a sixtieth of a
 * second, and reading back the label or the width of the fill. The fixture's helpers build each
 * object asleep, set its fields and then wake it, so a behaviour starts with its settings in
 * place. Timings are written as frame counts, which makes runs, flashes and swells repeatable.
 * Number formats depend on the culture of the current device, which some tests change midway.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "device/device.hpp"
#include "engine/engine.hpp"
#include "engine/label.hpp"
#include "engine/sprite.hpp"
#include "engine/widget.hpp"
#include "game/gathering/bar.hpp"
#include "game/gathering/counting_display.hpp"

using raft::engine::Colour;
using raft::game::Bar;
using raft::game::CountingDisplay;

namespace {

constexpr float dt = 1.0f / 60.0f;
constexpr Colour normal{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Colour up{0.0f, 1.0f, 0.0f, 1.0f};
constexpr Colour down{1.0f, 0.0f, 0.0f, 1.0f};

struct CounterTest : ::testing::Test {
    // Declaration order matters: the scope needs the device, and both must exist before the engine
    // and outlive it.
    raft::device::Device dev{raft::device::SaveStore::openInMemory(),
                             *raft::device::Culture::named("en-US")};
    raft::device::CurrentDevice scope{dev};
    raft::engine::Engine engine{1};

    CounterTest() {
        // An empty scene is enough, since the tests create their own objects in it.
        engine.registerScene("Counters", [](raft::engine::Scene&) {});
        engine.loadScene("Counters");
    }

    // Objects are built inactive and woken once set up, as a scene's editor values are.
    raft::engine::SceneObject& sleepingObject(const char* name) {
        auto& object = engine.activeScene()->createObject(name);
        // Switched off before any behaviour is added, so nothing starts with half of its fields
        // set.
        object.setActive(false);
        return object;
    }

    // Builds a display with commas and flash colours switched on. The setUp callback runs after
    // these defaults, so it can override them, and before the object wakes.
    CountingDisplay& counter(const std::function<void(CountingDisplay&)>& setUp = {}) {
        auto& object = sleepingObject("counter");
        object.addBehaviour<raft::engine::Label>();
        auto& display = object.addBehaviour<CountingDisplay>();
        display.addComma = true;
        display.changeColor = true;
        display.normalColor = normal;
        display.addColor = up;
        display.minusColor = down;
        // An empty std::function tests false, which lets callers leave the argument out.
        if (setUp) {
            setUp(display);
        }
        object.setActive(true);
        return display;
    }

    // Builds a background 200 wide with a fill child of width 0. With a full value of 100, each
    // unit of value is 2 units of width. Here setUp is called unchecked, and calling an empty
    // std::function throws, so one must be given.
    Bar& bar(const std::function<void(Bar&)>& setUp) {
        auto& object = sleepingObject("bar");
        object.addBehaviour<raft::engine::Widget>().size = {200.0f, 20.0f};
        auto& background = object.addBehaviour<raft::engine::Sprite>();
        auto& fillObject = object.createChild("fill");
        fillObject.addBehaviour<raft::engine::Widget>().size = {0.0f, 16.0f};
        auto& fill = fillObject.addBehaviour<raft::engine::Sprite>();
        // A grey that none of the bands uses, so a test can tell that no band was applied.
        fill.colour = {0.5f, 0.5f, 0.5f, 1.0f};
        auto& b = object.addBehaviour<Bar>();
        b.BG_Bar = &background;
        b.target_Bar = &fill;
        b.maxValue = 100.0;
        setUp(b);
        object.setActive(true);
        return b;
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine.tick(dt);
        }
    }
};

// Refers to the label's own string, so a caller that ticks more frames must copy it to keep the
// old text.
const std::string& textOf(const CountingDisplay& display) {
    return display.targetLabel->text;
}

float fillWidth(const Bar& b) {
    return b.target_Bar->sceneObject().getBehaviour<raft::engine::Widget>()->width();
}

}  // namespace

TEST_F(CounterTest, EveryRunTakesOneSecondFromWhatIsShown) {
    auto& display = counter();
    display.setValue(1000);
    // The run covers 1000 in a second, so half a second shows 500.
    frames(30);
    EXPECT_NEAR(display.displayingValue, 500.0, 0.01);
    EXPECT_EQ(textOf(display), "500");

    // The same target again leaves the run alone.
    const double speed = display.changeSpeed;
    display.setValue(1000);
    EXPECT_EQ(display.changeSpeed, speed);
    frames(30);
    // An exact comparison: the run has to end on the target itself, without a rounding error left
    // from the 60 steps.
    EXPECT_EQ(display.displayingValue, 1000.0);
    EXPECT_EQ(textOf(display), "1,000");

    // A new target mid-run starts a fresh second from the number shown.
    display.setValue(4000);
    // From 1000 to 4000 the speed is 3000 a second, so half a second later the display shows 2500.
    frames(30);
    display.setValue(1000);
    // The way back from 2500 to 1000 is 1500 in one second. The speed is positive although the
    // value falls.
    EXPECT_NEAR(display.changeSpeed, 1500.0, 0.01);
    frames(60);
    EXPECT_EQ(display.displayingValue, 1000.0);
}

TEST_F(CounterTest, FlashHoldsATenthPastTheLastChangeOfText) {
    struct Case {
        const char* name;
        double from;
        double to;
        Colour flash;
    };
    // A fast fall changes the text every frame; a slow climb (3 in a second) changes it
    // every twentieth frame, so the flash runs out between changes.
    for (const Case& c : {Case{"fall", 1000.0, 0.0, down}, Case{"slow climb", 0.0, 3.0, up}}) {
        SCOPED_TRACE(c.name);
        auto& display =
            counter([&](CountingDisplay& d) { d.displayingValue = d.targetValue = c.from; });
        // Gives any flash from waking time to run out, so the colours recorded below belong to the
        // run.
        frames(10);
        display.setValue(c.to);
        std::vector<std::string> texts;
        std::vector<Colour> colours;
        // 60 frames for the run and 30 more, which leaves room to look 8 frames past the last
        // change.
        for (int i = 0; i < 90; ++i) {
            frames(1);
            texts.push_back(textOf(display));
            colours.push_back(display.targetLabel->colour);
        }
        std::vector<std::size_t> changes;
        // Starts at 1 because each text is compared with the one before it.
        for (std::size_t i = 1; i < texts.size(); ++i) {
            if (texts[i] != texts[i - 1]) {
                changes.push_back(i);
                EXPECT_EQ(colours[i], c.flash) << "frame " << i;
            }
        }
        ASSERT_FALSE(changes.empty());
        const std::size_t last = changes.back();
        EXPECT_EQ(colours[last + 3], c.flash) << "0.05 s after the last change";
        // 0.1 s is 6 frames, so 3 frames after the change is well inside the hold and 8 frames is
        // past it.
        EXPECT_EQ(colours[last + 8], normal) << "0.1 s and a frame after the last change";
        if (c.to == 3.0) {
            ASSERT_EQ(changes.size(), 3u);
            // The frame just before the second change is 19 frames after the first, long past the
            // 6 frames of the hold.
            EXPECT_EQ(colours[changes[1] - 1], normal) << "between two changes";
        }
    }
}

TEST_F(CounterTest, SetValueImmediatelyFlashesOnTheNextFrameOnlyWhenTheValueMoves) {
    struct Case {
        double value;
        const char* text;
        Colour colour;
    };
    // Each value is set over a shown 10: 50 is a rise, 5 a fall, and 10 no change and so no flash.
    for (const Case& c : {Case{50.0, "50", up}, Case{5.0, "5", down}, Case{10.0, "10", normal}}) {
        SCOPED_TRACE(c.value);
        auto& display = counter();
        display.setValueImmediately(10.0);
        // Ten frames outlast the tenth of a second a flash holds, so the colour is back to normal
        // before the real step.
        frames(10);
        ASSERT_EQ(display.targetLabel->colour, normal);

        display.setValueImmediately(c.value);
        // The target moves together with the value, so no run is left to carry the display
        // elsewhere.
        EXPECT_EQ(display.targetValue, c.value);
        frames(1);
        EXPECT_EQ(textOf(display), c.text);
        EXPECT_EQ(display.targetLabel->colour, c.colour);
    }
}

TEST_F(CounterTest, TextFollowsTheFormatSettings) {
    struct Case {
        bool customFormat;
        bool addComma;
        const char* formatString;
        double value;
        const char* culture;
        std::string expected;
    };
    // With customFormat on, formatString decides, doubled braces print as single ones and 2.25
    // rounds up to 2.3. With it off, addComma gives the short form with K and neither flag gives
    // the general form.
    const std::vector<Case> cases = {
        {true, true, "{0:#,0}", 1234567.6, "en-US", "<1,234,568>"},
        {true, false, "{0:#,0}", 1234567.6, "de-DE", "<1.234.568>"},
        {true, false, "{0:N2}", 1234.5, "en-US", "<1,234.50>"},
        {true, false, "x{0:#,##0.0}{{}}", 2.25, "en-US", "<x2.3{}>"},
        {true, false, "{0}", 0.5, "de-DE", "<0,5>"},
        // A format the game does not write falls back to whole grouped numbers.
        {true, false, "{1:C}", 1234.4, "en-US", "<1,234>"},
        {true, false, "{0:#,0", 1234.4, "en-US", "<1,234>"},
        {false, true, "", 12345.0, "en-US", "<12.3K>"},
        {false, false, "", 1234.5, "en-US", "<1234.5>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formatString);
        // Set before the display is built, because its text is written as it wakes.
        dev.setCulture(*raft::device::Culture::named(c.culture));
        auto& display = counter([&](CountingDisplay& d) {
            d.customFormat = c.customFormat;
            d.addComma = c.addComma;
            d.formatString = c.formatString;
            d.prefix = "<";
            d.suffix = ">";
            d.displayingValue = d.targetValue = c.value;
        });
        // No frame has run yet: waking alone must have written the text, prefix and suffix
        // included.
        EXPECT_EQ(textOf(display), c.expected);
    }
}

TEST(CountingDisplayText, GeneralFormIsTheShortestRoundTrip) {
    // There is no fixture here, so the test makes its own current device for the culture's decimal
    // sign.
    raft::device::Device dev{raft::device::SaveStore::openInMemory(),
                             *raft::device::Culture::named("en-US")};
    raft::device::CurrentDevice scope{dev};
    struct Case {
        double value;
        const char* text;
    };
    // Small numbers change to an exponent between 0.0001 and 0.00001. At the large end size alone
    // does not decide: 1e15 gets an exponent, while 1234567890123456, which is larger, is written
    // out in full.
    const std::vector<Case> cases = {
        {0.0, "0"},
        {-0.0, "-0"},
        {1000.0, "1000"},
        {-2.5, "-2.5"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 60.0, "0.016666666666666666"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {1234567890123456.0, "1234567890123456"},
        {1.2345678901234568e17, "1.2345678901234568E+17"},
        {1e-300, "1E-300"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "\u221e"},
        {-std::numeric_limits<double>::infinity(), "-\u221e"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CountingDisplay::generalText(c.value), c.text);
    }
    // The scope still points at this device, so the new culture applies to the next call.
    dev.setCulture(*raft::device::Culture::named("de-DE"));
    EXPECT_EQ(CountingDisplay::generalText(-1234.5), "-1234,5");
    EXPECT_EQ(CountingDisplay::generalText(1.5e-7), "1,5E-07");
}

TEST_F(CounterTest, GeneralFormShowsTheDecimalsOfARun) {
    // Without commas or a custom format the display uses the general form.
    auto& display = counter([](CountingDisplay& d) { d.addComma = false; });
    display.setValue(1.0);
    // One frame into a one-second run from 0 to 1 the value is about 1/60, which cannot be shown
    // without decimals.
    frames(1);
    const std::string& text = textOf(display);
    EXPECT_NE(text.find('.'), std::string::npos) << text;
    // Exact equality holds because the shortest round-trip text parses back to the same double.
    EXPECT_EQ(std::stod(text), display.displayingValue) << "reads back to the value shown";
}

TEST_F(CounterTest, SwellStepsInAStraightLineAndSettles) {
    auto& display = counter([](CountingDisplay& d) {
        // Scales from 1.0 to 1.1 on each axis at 1.2 a second.
        d.changeScale = true;
        d.normalScale = glm::vec3(1.0f);
        d.updatingScale = glm::vec3(1.1f);
        d.scaleSpeed = 1.2f;
    });
    display.setValue(1000);
    frames(1);
    // One frame's step is scaleSpeed * dt along the diagonal, a third of it squared per axis.
    EXPECT_NEAR(display.targetLabel->scale, 1.0f + 1.2f * dt / std::sqrt(3.0f), 1e-6f);
    // A step is 0.02 along the diagonal, about 0.0115 per axis, so 0.1 takes 9 frames. After 21
    // the scale must rest at 1.1 without having overshot.
    frames(20);
    EXPECT_FLOAT_EQ(display.targetLabel->scale, 1.1f);
    // 81 frames in, the one-second run has ended and the scale has had time to step back down.
    frames(60);
    EXPECT_FLOAT_EQ(display.targetLabel->scale, 1.0f);
}

TEST_F(CounterTest, BarBandsTakeTheHighestThresholdStrictlyBelow) {
    const Colour grey{0.5f, 0.5f, 0.5f, 1.0f};
    const Colour red{1, 0, 0, 1};
    const Colour yellow{1, 1, 0, 1};
    const Colour green{0, 1, 0, 1};
    struct Case {
        double value;
        Colour colour;
        float width;
    };
    // A value equal to a threshold stays in the band below: 0 keeps the grey, 30 is red and 70
    // yellow. Widths are cut to whole units, so 70.9 * 2 = 141.8 gives 141, and 150 gives 300,
    // since the fill is not held to the background's width.
    const std::vector<Case> cases = {
        {0.0, grey, 0.0f},      {30.0, red, 60.0f},    {30.5, yellow, 61.0f},
        {70.0, yellow, 140.0f}, {70.9, green, 141.0f}, {150.0, green, 300.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        auto& b = bar([&](Bar& setUp) {
            // With the move made instant, a single frame is enough to see the final width and
            // colour.
            setUp.instantMove = true;
            setUp.changeColor = true;
            setUp.colors = {red, yellow, green};
            // Paired by index with the colours: red above 0, yellow above 30, green above 70.
            setUp.minValues = {0, 30, 70};
        });
        b.setValue(c.value);
        frames(1);
        // The bar takes its full width from the background, as setUp does not set it.
        EXPECT_EQ(b.maxBarWidth, 200);
        EXPECT_EQ(b.target_Bar->colour, c.colour);
        EXPECT_EQ(fillWidth(b), c.width);
    }
}

TEST_F(CounterTest, BarMoveTakesOneOverItsSpeedScaling) {
    for (const double scaling : {1.0, 2.0}) {
        SCOPED_TRACE(scaling);
        auto& b = bar([&](Bar& setUp) { setUp.changeSpeedScaling = scaling; });
        frames(1);  // past the start, which refreshes once more
        b.setValue(100.0);
        // A scaling of 1 needs 60 frames for the full move and 2 needs 30, so half of them must
        // bring the bar to 50 in both cases.
        const int fullFrames = static_cast<int>(60 / scaling);
        frames(fullFrames / 2);
        EXPECT_NEAR(b.currentValue, 50.0, 0.01);
        frames(fullFrames / 2);
        EXPECT_EQ(b.currentValue, 100.0);
        EXPECT_EQ(fillWidth(b), 200.0f);
    }
}

TEST_F(CounterTest, BarWithoutAFullValueShowsEmpty) {
    auto& b = bar([](Bar& setUp) {
        // A share of a full value of 0 would mean dividing by zero; the fill has to stay at width
        // 0 instead.
        setUp.maxValue = 0.0;
        setUp.instantMove = true;
    });
    b.setValue(40.0);
    frames(2);
    EXPECT_EQ(fillWidth(b), 0.0f);
}
