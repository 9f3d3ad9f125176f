/*
 * Checks that Culture finds a locale by name or from the environment, writes numbers and local
 * date-times in it, and reads back only text of the right shape. The number and naming tests make
 * the cultures they need on the spot, while the date-time tests share a Berlin zone with one
 * English and one German culture. Environment variables belong to the whole process, so they are
 * changed only through EnvOverride objects whose lifetimes enclose the code that depends on them.
 */
#include "device/culture.hpp"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "culture_fixture.hpp"

namespace raft::device {
namespace {

using namespace std::chrono_literals;

using raft::test::culture;
using raft::test::EnvOverride;

TEST(CultureTest, NamedAcceptsBothSpellingsAndRejectsUnknownNames) {
    EXPECT_EQ(culture("de-DE").name(), "de-DE");
    EXPECT_EQ(culture("de_DE").name(), "de-DE");
    EXPECT_EQ(culture("en_US").name(), "en-US");
    EXPECT_EQ(Culture::invariantEnglish().name(), "en-US");
    // A name with an encoding suffix is refused here, although fromEnvironment() gets de-DE out of
    // "de_DE.UTF-8"; dropping the suffix is that function's job and not the lookup's.
    for (const char* bogus : {"xx-QQ", "", "not a culture", "und", "de-DE.UTF-8", "de-"}) {
        EXPECT_FALSE(Culture::named(bogus)) << '"' << bogus << '"';
    }
}

TEST(CultureTest, FromEnvironmentPrefersLcAllThenLangElseEnglish) {
    struct Case {
        std::optional<std::string> lcAll;
        std::optional<std::string> lang;
        std::string expected;
    };
    // An empty LC_ALL counts as unset and lets LANG decide, but an unknown one does not: "not a
    // culture" gives en-US and does not fall through to de_DE.
    const std::vector<Case> cases = {
        {std::nullopt, "de_DE.UTF-8", "de-DE"},
        {"fr_FR.UTF-8@euro", "de_DE.UTF-8", "fr-FR"},
        // LC_ALL wins even when it names the C locale, which is plain en-US.
        {"C", "de_DE.UTF-8", "en-US"},
        {"C.UTF-8", "de_DE.UTF-8", "en-US"},
        {"", "de_DE", "de-DE"},
        {std::nullopt, "POSIX", "en-US"},
        {std::nullopt, "C.UTF-8", "en-US"},
        {std::nullopt, std::nullopt, "en-US"},
        {std::nullopt, "xx_QQ.UTF-8", "en-US"},
        {"not a culture", "de_DE.UTF-8", "en-US"},
    };
    for (const auto& c : cases) {
        // Both overrides live for one pass, so the culture is made while they hold and the
        // variables are back at their old values before the next case.
        EnvOverride lcAll("LC_ALL", c.lcAll);
        EnvOverride lang("LANG", c.lang);
        EXPECT_EQ(Culture::fromEnvironment().name(), c.expected)
            << "LC_ALL=" << c.lcAll.value_or("(unset)") << " LANG=" << c.lang.value_or("(unset)");
    }
}

TEST(CultureTest, FormatsNumbersRoundedWithGroupsOfThree) {
    struct Case {
        const char* culture;
        double value;
        int digits;
        std::string expected;
    };
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. Grouping and sign follow the
    // rounded value, so 999.96 carries into a new group as 1,000.0 and -0.04 loses its minus.
    const std::vector<Case> cases = {
        {"en-US", 1234567.25, 1, "1,234,567.3"},
        {"en-US", -1234567.25, 1, "-1,234,567.3"},
        {"en-US", 2.5, 0, "3"},
        {"en-US", -2.5, 0, "-3"},
        {"en-US", 0.15, 1, "0.2"},  // rounds the decimal value, not its binary neighbour
        {"en-US", 999.96, 1, "1,000.0"},
        {"en-US", 1234, 0, "1,234"},
        {"en-US", -0.04, 1, "0.0"},
        {"en-US", 0.5, 3, "0.500"},
        {"de-DE", 1234567.25, 1, "1.234.567,3"},
        {"de-DE", -1234.5, 0, "-1.235"},
        {"de-DE", 1234, 0, "1.234"},
        // es groups only from 10 000 and hi in twos above the thousands; the game does not.
        {"es-ES", 1234, 0, "1.234"},
        {"hi-IN", 1234567, 0, "1,234,567"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(culture(c.culture).formatNumber(c.value, c.digits), c.expected)
            << c.culture << ' ' << c.value << " to " << c.digits;
    }
}

// Whole means that the entire text must be a number, not that it must be an integer. Group marks
// may be left out, but where they stand they must split off threes, so 1234.5 passes and 12,34,567
// fails.
TEST(CultureTest, ParsesOnlyWholeNumbers) {
    const Culture en = culture("en-US");
    const Culture de = culture("de-DE");
    EXPECT_EQ(en.parseNumber("1,234,567.3"), 1234567.3);
    EXPECT_EQ(en.parseNumber("-5,000"), -5000.0);
    EXPECT_EQ(en.parseNumber("1234.5"), 1234.5);
    EXPECT_EQ(de.parseNumber("1.234.567,3"), 1234567.3);
    EXPECT_EQ(de.parseNumber(de.formatNumber(-98765.4, 1)), -98765.4);
    for (const char* bad : {"", "12x", "12 ", " 12", "abc", "1.234,5", "12,34,567"}) {
        EXPECT_FALSE(en.parseNumber(bad)) << '"' << bad << '"';
    }
    EXPECT_FALSE(de.parseNumber("1,234.5"));
}

class CultureDateTimeTest : public ::testing::Test {
  protected:
    // Berlin is an hour off UTC in winter and two in summer, so the text shows that the
    // local time is written, whatever zone the machine running the tests is in.
    EnvOverride zone{"TZ", "Europe/Berlin"};
    // Made after TZ is set: a culture takes the zone when it is made.
    Culture en = culture("en-US");
    Culture de = culture("de-DE");

    // Given in UTC: 20:07:52.750 is 21:07:52 in Berlin in December. The 750 ms show that the
    // fraction is dropped and not rounded up to :53.
    static constexpr DateTime kMoment =
        std::chrono::sys_days{std::chrono::year{2026} / 12 / 22} + 20h + 7min + 52s + 750ms;
};

TEST_F(CultureDateTimeTest, WritesShortDateWithFourDigitYearAndTimeToTheSecond) {
    EXPECT_EQ(en.formatDateTime(kMoment), "12/22/2026 9:07:52 PM");
    EXPECT_EQ(de.formatDateTime(kMoment), "22.12.2026 21:07:52");
    const DateTime summer = std::chrono::sys_days{std::chrono::year{2005} / 7 / 1} + 8h;
    EXPECT_EQ(en.formatDateTime(summer), "7/1/2005 10:00:00 AM");
    EXPECT_EQ(de.formatDateTime(summer), "01.07.2005 10:00:00");
}

TEST_F(CultureDateTimeTest, ReadsBackWhatItWritesToTheSecond) {
    // The second moment is already 01:59:59 on 2 July in Berlin, so reading it back has to undo a
    // change of day as well as the offset.
    const std::vector<DateTime> moments = {
        kMoment, std::chrono::sys_days{std::chrono::year{2026} / 7 / 1} + 23h + 59min + 59s + 999ms,
        std::chrono::sys_days{std::chrono::year{1999} / 1 / 1},
        std::chrono::sys_days{std::chrono::year{2030} / 3 / 31} + 1h + 30min,  // just past DST
    };
    for (const Culture* c : {&en, &de}) {
        for (const DateTime moment : moments) {
            const std::string text = c->formatDateTime(moment);
            EXPECT_EQ(c->parseDateTime(text), std::chrono::floor<std::chrono::seconds>(moment))
                << c->name() << ' ' << text;
        }
    }
}

TEST_F(CultureDateTimeTest, AcceptsTheNarrowNoBreakSpaceCldrWritesBeforeAmPm) {
    EXPECT_EQ(en.parseDateTime("12/22/2026 9:07:52\u202FPM"),
              std::chrono::floor<std::chrono::seconds>(kMoment));
}

TEST_F(CultureDateTimeTest, RejectsAnythingElse) {
    // Near misses are refused instead of being guessed at: a doubled space, a two-digit year,
    // absent seconds, or a 24-hour time without AM or PM.
    for (const char* bad : {
             "",
             "not a date",
             "12/22/2026 9:07:52 PM trailing",
             "12/22/2026 9:07:52 PMx",
             " 12/22/2026 9:07:52 PM",
             "12/22/2026  9:07:52 PM",
             "12/22/26 9:07:52 PM",
             "13/22/2026 9:07:52 PM",
             "12/22/2026 9:07 PM",
             "12/22/2026 21:07:52",
             "22.12.2026 21:07:52",
             // Past the end of DateTime (the year 294,247), where it could only overflow.
             "12/22/999999 9:07:52 PM",
             "12/22/294248 9:07:52 PM",
         }) {
        EXPECT_FALSE(en.parseDateTime(bad)) << '"' << bad << '"';
    }
    EXPECT_FALSE(de.parseDateTime("12/22/2026 9:07:52 PM"));
    EXPECT_FALSE(de.parseDateTime("22.12.2026 25:07:52"));
}

TEST(CultureTest, CopiesWorkOnTheirOwn) {
    std::optional<Culture> original = Culture::named("de-DE");
    ASSERT_TRUE(original);
    Culture copy(*original);
    Culture assigned = Culture::invariantEnglish();
    assigned = *original;
    // With the source destroyed first, anything a copy still borrowed from it would be gone by the
    // time the copy is used.
    original.reset();
    EXPECT_EQ(copy.formatNumber(1234.5, 1), "1.234,5");
    EXPECT_EQ(assigned.name(), "de-DE");
    EXPECT_EQ(assigned.parseNumber("1.234,5"), 1234.5);
}

}  // namespace
}  // namespace raft::device
