/*
 * Checks how KitSettings turns JSON text or a settings file on disk into values, and how many
 * warnings it logs on the way. The parse cases work on strings alone; the load cases put something
 * at KitSettings::fileName in the fixture's scratch directory and then load that directory. A
 * LogCapture is made before the call it watches, and a new one for each step keeps the warning
 * counts apart. Bad input is expected to cost a warning and leave the defaults in place.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kits/settings.hpp"
#include "log_capture.hpp"
#include "scratch_dir.hpp"

using raft::kits::KitSettings;

namespace {

TEST(KitSettingsTest, ReadsWhatIsGivenAndKeepsDefaultsForTheRest) {
    struct Case {
        const char* name;
        std::string text;
        bool analytics;
        bool ads;
        std::string rewarded;
        int warnings;
    };
    // Warnings count bad values, not bad documents: analytics as "no" and rewardedAdUnit as 7 give
    // two, while ads in the same object is still read as false. Text that does not hold a JSON
    // object gives one.
    const std::vector<Case> cases = {
        {"all given", R"({"analytics": false, "ads": false, "rewardedAdUnit": "rv-1"})", false,
         false, "rv-1", 0},
        {"an empty unit turns rewarded off", R"({"rewardedAdUnit": ""})", true, true, "", 0},
        {"empty object", "{}", true, true, "sponsor-break", 0},
        {"unknown keys are ignored", R"({"colour": "blue"})", true, true, "sponsor-break", 0},
        {"a wrong type keeps that default only",
         R"({"analytics": "no", "rewardedAdUnit": 7, "ads": false})", true, false, "sponsor-break",
         2},
        {"not JSON", "analytics = false", true, true, "sponsor-break", 1},
        {"an array", "[1, 2]", true, true, "sponsor-break", 1},
        {"empty", "", true, true, "sponsor-break", 1},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const KitSettings s = KitSettings::parse(c.text, "settings.json");
        EXPECT_EQ(s.analytics, c.analytics) << c.name;
        EXPECT_EQ(s.ads, c.ads) << c.name;
        EXPECT_EQ(s.rewardedAdUnit, c.rewarded) << c.name;
        EXPECT_TRUE(s.adSdkKey.empty()) << "keys are empty unless given";
        EXPECT_EQ(log.warnings(), c.warnings) << c.name;
    }
}

struct KitSettingsFileTest : ScratchDirTest {
    KitSettingsFileTest() : ScratchDirTest("raft-settings") {}
};

TEST_F(KitSettingsFileTest, AMissingOrUnusableFileIsAllDefaults) {
    {
        LogCapture log;
        const KitSettings s = KitSettings::load(dir);
        EXPECT_TRUE(s.analytics);
        // The desktop's own sponsor break needs no publisher: on from a fresh install.
        EXPECT_TRUE(s.ads);
        EXPECT_EQ(s.rewardedAdUnit, "sponsor-break");
        EXPECT_EQ(s.interstitialAdUnit, "sponsor-break");
        EXPECT_EQ(log.warnings(), 0) << "no file is the normal case";
    }
    std::filesystem::create_directory(dir / KitSettings::fileName);
    {
        LogCapture log;
        EXPECT_TRUE(KitSettings::load(dir).ads);
        EXPECT_EQ(log.warnings(), 1);
    }
    // The directory has to go first, since no file can be opened for writing under its name.
    std::filesystem::remove(dir / KitSettings::fileName);
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before
    // load opens the file.
    std::ofstream(dir / KitSettings::fileName) << std::string(100 * 1024, ' ');
    {
        LogCapture log;
        EXPECT_TRUE(KitSettings::load(dir).ads);
        EXPECT_EQ(log.warnings(), 1);
    }
    // Opening without append truncates, so the JSON replaces the blanks instead of following them.
    std::ofstream(dir / KitSettings::fileName) << R"({"storeAppId": "com.example.raft"})";
    EXPECT_EQ(KitSettings::load(dir).storeAppId, "com.example.raft");
}

// Settings that cannot be read in any way are one warning each, and the game starts with
// the defaults: no exception, no hang, no silence.
TEST_F(KitSettingsFileTest, SettingsThatCannotBeReadAreOneWarningAndTheDefaults) {
    const std::filesystem::path file = dir / KitSettings::fileName;
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* said;
    };
    // On Linux /proc/self/mem opens normally but a read from offset 0 fails, so that case reaches
    // the read error and not the open error. A pipe with no writer would block a plain open for
    // reading, so load has to notice it beforehand.
    const std::vector<Case> cases = {
        {"a link that leads nowhere",
         [&] { std::filesystem::create_symlink(dir / "gone.json", file); }, "leads nowhere"},
        {"a link to itself", [&] { std::filesystem::create_symlink(file, file); }, "leads nowhere"},
        {"a file that fails to read",
         [&] { std::filesystem::create_symlink("/proc/self/mem", file); }, "cannot be read"},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "not a settings file"},
    };
    for (const Case& c : cases) {
        // This removes the link itself, not its target, and does not throw when nothing is there,
        // as in the first case.
        std::filesystem::remove(file);
        c.make();
        LogCapture log;
        const KitSettings s = KitSettings::load(dir);
        EXPECT_TRUE(s.ads) << c.name;
        EXPECT_EQ(s.rewardedAdUnit, "sponsor-break") << c.name;
        EXPECT_EQ(log.warnings(), 1) << c.name << ": " << log.text();
        // Together with the total above, this shows that the single warning is the one with the
        // expected words.
        EXPECT_EQ(log.warnings(c.said), 1) << c.name << ": " << log.text();
    }
}

}  // namespace
