/*
 * Checks that the moment of last play, written by one run and read back by a later one, survives
 * changes of culture, time zone and stored strings in between. The first test pins the clock and
 * inspects the two strings one write leaves; the second runs a table of write and read pairs
 * through updateLastPlayedTimeStamp and lastPlayedMoment. Each case has its own in-memory device,
 * made current before DataController is used, and that device carries the save from the writing
 * half to the reading half. Time zone and culture have to be set before each half, because the
 * text depends on both.
 */
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "culture_fixture.hpp"

#include "device/device.hpp"
#include "game/state/data_controller.hpp"
#include "log_capture.hpp"

namespace raft::game {
namespace {

using device::Culture;
using device::DateTime;
using namespace std::chrono;
using namespace std::chrono_literals;

using raft::test::culture;
using raft::test::EnvOverride;

// With a fraction of a second, which only the instant keeps: a moment read back to the
// microsecond came from it, one on the whole second from the text.
constexpr DateTime kWritten = sys_days{year{2026} / 12 / 22} + 20h + 7min + 52s + 123456us;
// The text stops at whole seconds, so a moment recovered from it is 20:07:52 exactly, 123456
// microseconds short of kWritten.
constexpr DateTime kWrittenText = floor<seconds>(kWritten);

TEST(TimeAwayStamp, TheInstantIsStoredBesideItsText) {
    EnvOverride zone{"TZ", "America/New_York"};
    device::Device dev{device::SaveStore::openInMemory(), culture("en-US")};
    device::CurrentDevice scope{dev};
    dev.clock().pin(kWritten);
    DataController::updateLastPlayedTimeStamp();
    // New York is five hours behind UTC in December, so 20:07:52 UTC is written as 3:07:52 PM.
    EXPECT_EQ(DataController::lastPlayedTimeStamp.get(), "12/22/2026 3:07:52 PM");
    // After the instant, in UTC with six digits of fraction, comes a space and a copy of the text
    // written with it. The copy shows whether the text has been changed since, in which case the
    // instant no longer speaks for it.
    EXPECT_EQ(DataController::lastPlayedTimeStampUtc.get(),
              "2026-12-22T20:07:52.123456Z 12/22/2026 3:07:52 PM");
}

TEST(TimeAwayStamp, LastPlayedMomentSurvivesWhatHappensBetweenRuns) {
    struct Run {
        const char* culture;
        const char* zone;
    };
    // The defaults describe an untouched save that has its instant and reads back to the
    // microsecond; a row names only what differs, in the order the members are declared, as
    // designated initializers require.
    struct Case {
        const char* name;
        Run write;
        Run read;
        DateTime writtenAt = kWritten;
        // false: a save from before the instant was kept, with the text alone.
        bool writesInstant = true;
        // Written between the runs; the instant stays beside the text the game wrote.
        std::optional<std::string> setText = std::nullopt;
        // Only the instant part: the loop adds the space and the text copy behind it.
        std::optional<std::string> setInstant = std::nullopt;
        // LANG of the reading run.
        std::optional<std::string> lang = std::nullopt;
        // Empty when neither string yields a moment; the loop then also expects one warning.
        std::optional<DateTime> expected = kWritten;
    };
    const Run enNewYork{"en-US", "America/New_York"};
    const Run deNewYork{"de-DE", "America/New_York"};
    const std::string tenMegabytes(10u << 20, '1');
    // Moments are in UTC: on 1 November 2026, 05:30 is 01:30 EDT (UTC-4) and 06:30 is 01:30 EST
    // (UTC-5). Rows expecting kWrittenText are those where the text has to stand in for an absent
    // or refused instant.
    const std::vector<Case> cases = {
        {.name = "same culture and zone", .write = enNewYork, .read = enNewYork},
        {.name = "written en-US, read de-DE", .write = enNewYork, .read = deNewYork},
        {.name = "written de-DE, read en-US", .write = deNewYork, .read = enNewYork},
        // The fall-back night in New York has 01:30 twice, EDT and then EST; the text alone
        // reads as the second, so the first would come back an hour late.
        {.name = "first 01:30 of the autumn change",
         .write = enNewYork,
         .read = enNewYork,
         .writtenAt = sys_days{year{2026} / 11 / 1} + 5h + 30min,
         .expected = sys_days{year{2026} / 11 / 1} + 5h + 30min},
        {.name = "second 01:30 of the autumn change",
         .write = enNewYork,
         .read = enNewYork,
         .writtenAt = sys_days{year{2026} / 11 / 1} + 6h + 30min,
         .expected = sys_days{year{2026} / 11 / 1} + 6h + 30min},
        {.name = "zone changed between runs",
         .write = enNewYork,
         .read = {"en-US", "Europe/Berlin"}},
        // Returned as it is; the caller counts no time away.
        {.name = "written with the clock a year ahead",
         .write = enNewYork,
         .read = enNewYork,
         .writtenAt = kWritten + days(365),
         .expected = kWritten + days(365)},
        {.name = "before 1970",
         .write = enNewYork,
         .read = deNewYork,
         .writtenAt = sys_days{year{1969} / 12 / 31} + 23h + 59min + 59s + 500000us,
         .expected = sys_days{year{1969} / 12 / 31} + 23h + 59min + 59s + 500000us},
        {.name = "past the year 9999",
         .write = enNewYork,
         .read = deNewYork,
         .writtenAt = sys_days{year{12026} / 12 / 22} + 1us,
         .expected = sys_days{year{12026} / 12 / 22} + 1us},
        // Where a clock moved by scripts stops.
        {.name = "the first moment DateTime holds",
         .write = enNewYork,
         .read = enNewYork,
         .writtenAt = DateTime::min(),
         .expected = DateTime::min()},
        {.name = "the last moment DateTime holds",
         .write = enNewYork,
         .read = enNewYork,
         .writtenAt = DateTime::max(),
         .expected = DateTime::max()},
        {.name = "text set by a QA script",
         .write = enNewYork,
         .read = enNewYork,
         .setText = "1/2/2026 3:04:05 PM",
         .expected = sys_days{year{2026} / 1 / 2} + 20h + 4min + 5s},
        {.name = "old save, same culture",
         .write = enNewYork,
         .read = enNewYork,
         .writesInstant = false,
         .expected = kWrittenText},
        {.name = "old save, written en-US, read de-DE",
         .write = enNewYork,
         .read = deNewYork,
         .writesInstant = false,
         .expected = kWrittenText},
        {.name = "old save in the environment's culture",
         .write = {"fr-FR", "America/New_York"},
         .read = deNewYork,
         .writesInstant = false,
         .lang = "fr_FR.UTF-8",
         .expected = kWrittenText},
        {.name = "instant past the end of DateTime",
         .write = enNewYork,
         .read = enNewYork,
         .setInstant = "+294248-01-01T00:00:00.000000Z",
         .expected = kWrittenText},
        {.name = "instant on the 31st of February",
         .write = enNewYork,
         .read = enNewYork,
         .setInstant = "2026-02-31T20:07:52.123456Z",
         .expected = kWrittenText},
        {.name = "instant without its fraction",
         .write = enNewYork,
         .read = enNewYork,
         .setInstant = "2026-12-22T20:07:52Z",
         .expected = kWrittenText},
        // An unknown culture in the environment adds nothing to the one warning.
        {.name = "garbage text and instant",
         .write = enNewYork,
         .read = deNewYork,
         .setText = "not a date",
         .setInstant = "garbage",
         .lang = "xx_QQ.UTF-8",
         .expected = std::nullopt},
        {.name = "empty text",
         .write = enNewYork,
         .read = enNewYork,
         .setText = "",
         .expected = std::nullopt},
        {.name = "huge year in the text",
         .write = enNewYork,
         .read = enNewYork,
         .setText = "12/22/999999999999 9:07:52 PM",
         .expected = std::nullopt},
        {.name = "10 MB text",
         .write = enNewYork,
         .read = enNewYork,
         .setText = tenMegabytes,
         .setInstant = tenMegabytes,
         .expected = std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device::Device dev{device::SaveStore::openInMemory(), Culture::invariantEnglish()};
        device::CurrentDevice scope{dev};
        {
            // The block ends this override before the reading run sets its own zone.
            EnvOverride zone{"TZ", c.write.zone};
            dev.setCulture(culture(c.write.culture));
            dev.clock().pin(c.writtenAt);
            if (c.writesInstant) {
                DataController::updateLastPlayedTimeStamp();
            } else {
                // Only the text is assigned, formatted under the writing culture and zone, so the
                // fresh save gets no instant.
                DataController::lastPlayedTimeStamp = dev.culture().formatDateTime(c.writtenAt);
            }
        }
        // Has to come before the text is replaced, so that the copy is the text the game wrote.
        // With setInstant alone the copy still matches, and the instant has to be refused on its
        // own account.
        if (c.setInstant) {
            DataController::lastPlayedTimeStampUtc =
                *c.setInstant + ' ' + DataController::lastPlayedTimeStamp.get();
        }
        if (c.setText) {
            DataController::lastPlayedTimeStamp = *c.setText;
        }

        EnvOverride zone{"TZ", c.read.zone};
        // LC_ALL takes precedence over LANG, so one set on the machine running the tests would
        // hide the row's LANG.
        EnvOverride lcAll{"LC_ALL", std::nullopt};
        EnvOverride lang{"LANG", c.lang};
        dev.setCulture(culture(c.read.culture));
        // In the year-ahead row the stored moment now lies 365 days after the clock, and is still
        // expected back unchanged.
        dev.clock().pin(kWritten);
        // Opened after the write, so only what the read logs is counted.
        LogCapture log;
        EXPECT_EQ(DataController::lastPlayedMoment(), c.expected);
        EXPECT_EQ(log.warnings(), c.expected ? 0 : 1) << log.text();
        // Equal counts mean that no warning is about anything else.
        EXPECT_EQ(log.warnings("lastPlayedTimeStamp"), log.warnings());
    }
}

}  // namespace
}  // namespace raft::game
