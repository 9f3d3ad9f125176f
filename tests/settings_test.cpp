#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
    const std::vector<Case> cases = {
        {"all given", R"({"analytics": false, "ads": false, "rewardedAdUnit": "rv-1"})", false,
         false, "rv-1", 0},
        {"empty object", "{}", true, true, "", 0},
        {"unknown keys are ignored", R"({"colour": "blue"})", true, true, "", 0},
        {"a wrong type keeps that default only",
         R"({"analytics": "no", "rewardedAdUnit": 7, "ads": false})", true, false, "", 2},
        {"not JSON", "analytics = false", true, true, "", 1},
        {"an array", "[1, 2]", true, true, "", 1},
        {"empty", "", true, true, "", 1},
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
        EXPECT_EQ(log.warnings(), 0) << "no file is the normal case";
    }
    std::filesystem::create_directory(dir / KitSettings::fileName);
    {
        LogCapture log;
        EXPECT_TRUE(KitSettings::load(dir).ads);
        EXPECT_EQ(log.warnings(), 1);
    }
    std::filesystem::remove(dir / KitSettings::fileName);
    std::ofstream(dir / KitSettings::fileName) << std::string(100 * 1024, ' ');
    {
        LogCapture log;
        EXPECT_TRUE(KitSettings::load(dir).ads);
        EXPECT_EQ(log.warnings(), 1);
    }
    std::ofstream(dir / KitSettings::fileName) << R"({"storeAppId": "com.example.raft"})";
    EXPECT_EQ(KitSettings::load(dir).storeAppId, "com.example.raft");
}

}  // namespace
