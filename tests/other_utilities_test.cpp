/*
 * Checks the text, parsing, colour and scene helpers of OtherUtilities, mostly with tables of
 * input and expected result. The fixture puts an in-memory device into scope, and the number tests
 * switch that device's culture partway through to see the same call write or read numbers
 * differently. Small helpers compare one row at a time and print the failing input. The scene test
 * at the end builds its own engine and stands outside the fixture.
 */
#include "game/state/other_utilities.hpp"

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "device/device.hpp"
#include "engine/engine.hpp"

namespace raft::game {
namespace {

using namespace std::chrono_literals;
using engine::Colour;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

class OtherUtilitiesTest : public ::testing::Test {
  protected:
    // The lookup is dereferenced unchecked, so the name must be one that Culture::named knows. The
    // change ends with the test, since gtest builds a new fixture for each one.
    void useCulture(const char* name) { dev.setCulture(*device::Culture::named(name)); }

    // Must be declared before scope, which is built from it: members are constructed in this order
    // and destroyed in reverse, so the device outlives its scope.
    device::Device dev{device::SaveStore::openInMemory(), *device::Culture::named("en-US")};
    device::CurrentDevice scope{dev};
};

struct ValueCase {
    double value;
    std::string expected;
};

// Uses EXPECT rather than ASSERT, so one wrong row does not hide the rows after it.
void expectValues(const std::vector<ValueCase>& cases, bool shorten, bool suffixOnly) {
    for (const auto& c : cases) {
        EXPECT_EQ(OtherUtilities::addCommaToValue(c.value, shorten, suffixOnly), c.expected)
            << c.value << " shorten=" << shorten << " suffixOnly=" << suffixOnly;
    }
}

// Below 10,000 a value is rounded to a whole number; from there it gets one decimal and a unit.
// The unit is picked before rounding, so 999999 is 999.999K and reads "1,000.0K", not "1.0M". The
// step to aa comes early, at 1e14, which gives 0.1 of 1e15. Nothing follows ff, so 1e33 grows to
// "1,000.0ff". Negative values are grouped but not shortened, and -0.4 loses its sign when it
// rounds to zero.
TEST_F(OtherUtilitiesTest, ShortensValuesIntoUnits) {
    expectValues(
        {
            {0, "0"},           {9999, "9,999"},     {1234.6, "1,235"},
            {10000, "10.0K"},   {12345, "12.3K"},    {999999, "1,000.0K"},
            {1e6, "1.0M"},      {1.25e9, "1.3B"},    {99.9e12, "99.9T"},
            {1e14, "0.1aa"},    {5e14, "0.5aa"},     {1e18, "1.0bb"},
            {2.5e21, "2.5cc"},  {1e24, "1.0dd"},     {1e27, "1.0ee"},
            {1e30, "1.0ff"},    {1e33, "1,000.0ff"}, {-5000000, "-5,000,000"},
            {-0.4, "0"},        {kNaN, "0"},         {kInfinity, "∞"},
            {-kInfinity, "-∞"},
        },
        true, false);

    // The separators swap with the culture while the unit letters stay the same.
    useCulture("de-DE");
    expectValues(
        {
            {9999, "9.999"},
            {12345, "12,3K"},
            {1e33, "1.000,0ff"},
            {-5000000, "-5.000.000"},
        },
        true, false);
}

// A counter running up skips writing a value whose shown step it already shows, so the
// step must never hide a change of text: over runs as the counters make them, through
// every unit's edge and the rounding ties, equal steps read the same, and a value whose
// step cannot be told for sure says so.
TEST_F(OtherUtilitiesTest, ValuesOfOneShownStepReadTheSame) {
    // A run is cut into this many equal steps, and both ends are tried, so 60 frames give 61
    // values.
    struct Run {
        double from;
        double to;
        int frames;
    };
    // Each narrow run straddles a place where the text changes: 9990 to 10010 goes from whole
    // numbers to K, 999900 to 1000100 from K to M, and 12249 to 12251 passes 12250, the tie
    // between 12.2K and 12.3K. The last run takes coarse steps of 50,000.
    const Run runs[] = {
        {0, 25, 997},           {9990, 10010, 1013},  {1040, 1060, 600},        {12249, 12251, 777},
        {999900, 1000100, 911}, {1.2e9, 1.3e9, 1201}, {99.9e12, 1.001e14, 503}, {0, 3e6, 60},
    };
    for (const char* culture : {"en-US", "de-DE"}) {
        useCulture(culture);
        for (const Run& run : runs) {
            // Starts empty for each run, so the first value is not compared with the end of the
            // run before.
            std::optional<OtherUtilities::ShownStep> lastStep;
            std::string lastText;
            for (int frame = 0; frame <= run.frames; ++frame) {
                const double value = run.from + (run.to - run.from) * frame / run.frames;
                const auto step = OtherUtilities::shownStep(value);
                const std::string text = OtherUtilities::addCommaToValue(value);
                // Both steps must be known before they are dereferenced. The check goes one way:
                // different steps may still show the same text.
                if (step && lastStep && *step == *lastStep) {
                    EXPECT_EQ(text, lastText) << culture << " at " << value;
                }
                lastStep = step;
                lastText = text;
            }
        }
        // 2.5, 1234.5, 12250 (12.25K) and 1.25e9 (1.25B) lie exactly on a rounding tie. Negative
        // and non-finite values get no step either.
        for (const double unsure : {2.5, 1234.5, 12250.0, 1.25e9, -3.0, kNaN, kInfinity}) {
            EXPECT_FALSE(OtherUtilities::shownStep(unsure).has_value()) << unsure;
        }
    }
}

// Without shortening, the suffixOnly flag has no effect, so one table serves both calls. -2.25 is
// exact in binary and shows that a tie rounds away from zero, to -2.3.
TEST_F(OtherUtilitiesTest, FullValueHasOneDecimalWhateverSuffixOnlySays) {
    const std::vector<ValueCase> en = {
        {12345, "12,345.0"}, {5e14, "500,000,000,000,000.0"}, {-2.25, "-2.3"}, {kNaN, "0.0"}};
    expectValues(en, false, false);
    expectValues(en, false, true);

    useCulture("de-DE");
    expectValues({{12345, "12.345,0"}}, false, false);
}

// The unit is empty wherever the shortened text has none: small values, negative ones and
// infinity.
TEST_F(OtherUtilitiesTest, SuffixOnlyGivesTheUnit) {
    expectValues(
        {
            {500, ""},
            {12345, "K"},
            {99.9e12, "T"},
            {5e14, "aa"},
            {1e33, "ff"},
            {-5e6, ""},
            {kInfinity, ""},
        },
        true, true);
}

// The flags are left to their defaults, which shorten: 12345 reads "12.3K", while the negative
// -12345 keeps all its digits.
TEST_F(OtherUtilitiesTest, IntegerOverloadsShowTheShortenedValue) {
    // Every integer type must pick an overload without ambiguity.
    EXPECT_EQ(OtherUtilities::addCommaToValue(5), "5");
    EXPECT_EQ(OtherUtilities::addCommaToValue(std::int32_t{-12345}), "-12,345");
    EXPECT_EQ(OtherUtilities::addCommaToValue(std::int64_t{12345}), "12.3K");
    EXPECT_EQ(OtherUtilities::addCommaToValue(std::uint64_t{4'000'000'000}), "4.0B");
    EXPECT_EQ(OtherUtilities::addCommaToValue(12345LL), "12.3K");
    EXPECT_EQ(OtherUtilities::addCommaToValue(12345u), "12.3K");
    EXPECT_EQ(OtherUtilities::addCommaToValue(short{99}), "99");
    EXPECT_EQ(OtherUtilities::addCommaToValue(2.5f), "3");
}

TEST_F(OtherUtilitiesTest, TimeSpanText) {
    struct Case {
        std::chrono::duration<double> span;
        std::string expected;
    };
    // Zero days or hours are left out, but minutes and seconds stay. Fractions are cut, not
    // rounded: the fifth span is 183845.9 s, which is 2 days, 3 hours, 4 minutes and 5.9 s, shown
    // as 5sec. Negative and NaN spans read as zero.
    const std::vector<Case> cases = {
        {4h + 5s, "4hr 0min 5sec"},
        {45s, "0min 45sec"},
        {24h + 5min, "1days 5min 0sec"},
        {3min, "3min 0sec"},
        {48h + 3h + 4min + std::chrono::duration<double>(5.9), "2days 3hr 4min 5sec"},
        {1h, "1hr 0min 0sec"},
        {0s, "0min 0sec"},
        {std::chrono::duration<double>(59.999), "0min 59sec"},
        {1500 * 24h, "1500days 0min 0sec"},
        {-5s, "0min 0sec"},
        {std::chrono::duration<double>(kNaN), "0min 0sec"},
        {2500ms, "0min 2sec"},
    };
    // The text is the game's own, not the culture's: no digit groups in de-DE either.
    for (const char* name : {"en-US", "de-DE"}) {
        useCulture(name);
        for (const auto& c : cases) {
            EXPECT_EQ(OtherUtilities::convertTimeSpanToString(c.span), c.expected)
                << name << ' ' << c.span.count() << 's';
        }
    }
    // Asks just for some text, leaving its wording open.
    EXPECT_FALSE(
        OtherUtilities::convertTimeSpanToString(std::chrono::duration<double>(kInfinity)).empty());
}

// Text that is not a plain number gives 0, so the shortened "12.3K" cannot be read back. In de-DE
// the dots are group marks.
TEST_F(OtherUtilitiesTest, ConverToDoubleDropsCommasAndReadsInTheCulture) {
    EXPECT_EQ(OtherUtilities::converToDouble("1,234,567.5"), 1234567.5);
    EXPECT_EQ(OtherUtilities::converToDouble("-5,000"), -5000.0);
    EXPECT_EQ(OtherUtilities::converToDouble("12.3K"), 0.0);
    EXPECT_EQ(OtherUtilities::converToDouble(""), 0.0);
    useCulture("de-DE");
    EXPECT_EQ(OtherUtilities::converToDouble("1.234.567"), 1234567.0);
}

// Compares within a few float steps, since the channels come from parsing and division.
void expectColour(const Colour& actual, const Colour& expected, std::string_view input) {
    EXPECT_FLOAT_EQ(actual.r, expected.r) << input;
    EXPECT_FLOAT_EQ(actual.g, expected.g) << input;
    EXPECT_FLOAT_EQ(actual.b, expected.b) << input;
    EXPECT_FLOAT_EQ(actual.a, expected.a) << input;
}

TEST_F(OtherUtilitiesTest, ColourFromCommaText) {
    // The parts are C-locale floats whatever the culture writes numbers like.
    useCulture("de-DE");
    struct Case {
        std::string_view text;
        Colour expected;
    };
    // Missing channels become 1, while unreadable, empty or non-finite ones become 0, and a fifth
    // part is ignored. "0,5,1" is three parts even in de-DE, and its 5 is not clamped.
    const std::vector<Case> cases = {
        {"1,0.5,0.25,0.75", {1.0f, 0.5f, 0.25f, 0.75f}},
        {"0.2, 0.4, 0.6", {0.2f, 0.4f, 0.6f, 1.0f}},
        {"0.5", {0.5f, 1.0f, 1.0f, 1.0f}},
        {"x,0.5,,1", {0.0f, 0.5f, 0.0f, 1.0f}},
        {"0.1,0.2,0.3,0.4,0.5", {0.1f, 0.2f, 0.3f, 0.4f}},
        {"0,5,1", {0.0f, 5.0f, 1.0f, 1.0f}},
        {"nan,inf,1", {0.0f, 0.0f, 1.0f, 1.0f}},
        {"", Colour::white()},
    };
    for (const auto& c : cases) {
        expectColour(OtherUtilities::colourStringToColour(c.text), c.expected, c.text);
    }
}

TEST_F(OtherUtilitiesTest, ColourFromHtmlCode) {
    struct Case {
        std::string_view text;
        Colour expected;
    };
    // Short forms double each digit, so the 8 in "#0F8" becomes 0x88, or 136 of 255. Alpha is 1
    // when not given.
    const std::vector<Case> cases = {
        {"#00F81E", {0.0f, 248 / 255.0f, 30 / 255.0f, 1.0f}},
        {"#00f81e", {0.0f, 248 / 255.0f, 30 / 255.0f, 1.0f}},
        {"#11223344", {0x11 / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f, 0x44 / 255.0f}},
        {"#0F8", {0.0f, 1.0f, 0x88 / 255.0f, 1.0f}},
        {"#abcd", {0xaa / 255.0f, 0xbb / 255.0f, 0xcc / 255.0f, 0xdd / 255.0f}},
        {"#000000", Colour::black()},
    };
    for (const auto& c : cases) {
        expectColour(OtherUtilities::CreateColorFromHex(c.text), c.expected, c.text);
    }
    // A missing #, a wrong digit count or a character that is not hex gives white, not a partly
    // read colour.
    for (std::string_view bad :
         {"", "#", "00F81E", "#00F81", "#GG0000", "#00F81E00FF", "red", "# 00F81E"}) {
        expectColour(OtherUtilities::CreateColorFromHex(bad), Colour::white(), bad);
    }
}

}  // namespace
}  // namespace raft::game

TEST(OtherUtilitiesScene, ChildLookupAndRandomPick) {
    using raft::game::OtherUtilities;
    raft::engine::Engine engine(9);
    raft::engine::Scene scene(engine, "s");
    auto& parent = scene.createObject("Part");
    auto& canvas = parent.createChild("Canvas");
    canvas.createChild("Image");
    parent.createChild("Canvas");  // a second one with the same name is never returned

    EXPECT_EQ(OtherUtilities::getChild(parent, "Canvas"), &canvas);
    EXPECT_EQ(OtherUtilities::getChild(parent, "Image"), nullptr);  // grandchildren: no
    EXPECT_EQ(OtherUtilities::getChild(canvas, "Image")->name(), "Image");
    EXPECT_EQ(OtherUtilities::getChild(parent, "canvas"), nullptr);

    // An empty list gives null instead of an index out of range.
    EXPECT_EQ(OtherUtilities::pickRandomObject(engine, {}), nullptr);
    std::vector<raft::engine::SceneObject*> list = {&parent, &canvas};
    std::set<raft::engine::SceneObject*> picked;
    // If both objects are equally likely, 100 draws miss one of them with a chance of 2^-99.
    for (int i = 0; i < 100; ++i) {
        picked.insert(OtherUtilities::pickRandomObject(engine, list));
    }
    EXPECT_EQ(picked.size(), 2u);
}
