#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/game_app.hpp"
#include "app/script.hpp"
#include "app/state_dump.hpp"
#include "compat/numbers_text.hpp"
#include "device/culture.hpp"
#include "device/save_store.hpp"
#include "engine/engine.hpp"
#include "game/flow/follow_save.hpp"
#include "game/gathering/resource_spawn_controller.hpp"
#include "game/offline/offline_controller.hpp"
#include "game/raft/all_level_raft_controller.hpp"
#include "game/raft/ui_controller_upgrade.hpp"
#include "game/sharks/shark_controller.hpp"
#include "game/sharks/shark_spawn_controller.hpp"
#include "game/state/data_controller.hpp"
#include "game/voyage/travel_controller.hpp"
#include "game/voyage/ui_controller_island.hpp"
#include "game_fixture.hpp"
#include "tuning/sheet_file.hpp"

namespace {

using raft::app::GameApp;
namespace tuning = raft::tuning;

// The values go in through the constructor, before the scene is built, and the run to the main
// scene is needed because the controllers are looked up there.
std::unique_ptr<GameApp> gameWith(const tuning::Tuning& values) {
    auto app = std::make_unique<GameApp>(raft::device::SaveStore::openInMemory(),
                                         *raft::device::Culture::named("en-US"), 5,
                                         raft::kits::KitSet{}, values);
    raft::test::runUntilMainScene(*app);
    return app;
}

// A reference has to refer to something, so a missing object or controller ends in a throw, which
// GoogleTest reports as a failure of the test; ASSERT_NE can't be used in a function that returns
// a value.
template <class T>
T& built(GameApp& app, const char* object) {
    auto* found = app.engine().findByName(object);
    EXPECT_NE(found, nullptr) << object;
    auto* behaviour = found != nullptr ? found->getBehaviour<T>() : nullptr;
    if (behaviour == nullptr) {
        throw std::runtime_error(std::string("no controller on ") + object);
    }
    return *behaviour;
}

// A sheet that changes a value changes the scene that is built: a builder that kept its
// own literal fails here. One value of each part, each read back from its controller.
TEST(TuningSheet, ChangesTheBuiltScene) {
    // The expected value has to differ from the default, or the row would pass even if the sheet
    // were ignored.
    struct Case {
        const char* sheet;
        std::function<float(GameApp&)> read;
        float expected;
    };
    // Keys come both dotted and under a [table] header, and 40 without a decimal point has to
    // arrive as 40.0.
    const Case cases[] = {
        {"gathering.spawnInterval = 7.5",
         [](GameApp& app) {
             return built<raft::game::ResourceSpawnController>(app, "ResourceSpawnController")
                 .spawnInterval;
         },
         7.5f},
        {"[gathering]\ngroupSpawnInterval = 40",
         [](GameApp& app) {
             return built<raft::game::ResourceSpawnController>(app, "ResourceSpawnController")
                 .groupSpawnInterval;
         },
         40.0f},
        {"sharks.attackInterval = 60.0",
         [](GameApp& app) {
             return built<raft::game::SharkSpawnController>(app, "Sharks").attackSharkSpawnInterval;
         },
         60.0f},
        {"sharks.hitInterval.bow = 0.25",
         [](GameApp& app) {
             // The sheet names the weapon, the controller holds it by position: bow is index 3.
             return built<raft::game::SharkController>(app, "SharkController")
                 .weaponDamageIntervals[3];
         },
         0.25f},
        {"voyage.arrivingProgress.big = 0.5",
         [](GameApp& app) {
             return built<raft::game::TravelController>(app, "TravelController")
                 .arrivingIslandProgressLv3Plus;
         },
         0.5f},
        {"raft.shake.wait = 2.0",
         [](GameApp& app) {
             return built<raft::game::AllLevelRaftController>(app, "AllLevelRaftController")
                 .waitDuration;
         },
         2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        // One game at a time: the controllers are single instances.
        EXPECT_NE(c.read(*gameWith(tuning::Tuning{})), c.expected)
            << "the case must change the default";
        tuning::Tuning values;
        EXPECT_TRUE(tuning::readSheetText(c.sheet, "sheet.toml", values).empty());
        // The game is a temporary that lives until its value has been read, so it is gone before
        // the next one is built.
        EXPECT_FLOAT_EQ(c.read(*gameWith(values)), c.expected);
    }
}

using raft::game::DataController;

void goToRaft(GameApp& app, int level) {
    DataController::boatLevel = level;
    raft::game::followSave(app.engine());
    app.frames(1);
}

// What the chest of the first island pays on raft 1, opened the moment the raft parks.
double chestPay(GameApp& app) {
    goToRaft(app, 1);
    auto& voyage = built<raft::game::TravelController>(app, "TravelController");
    DataController::islandProgress = voyage.arrivingIslandProgressLv012 - 0.001f;
    for (int frame = 0;
         frame < 60 * 40 && voyage.currentTravelStatus != raft::game::TravelStatus::Parked;
         ++frame) {
        app.frame();
    }
    EXPECT_EQ(voyage.currentTravelStatus, raft::game::TravelStatus::Parked);
    DataController::wood = 0.0;
    raft::game::UIController_Island::instance(app.engine())->ChestButtonOnClick();
    return DataController::wood;
}

// What eight hours away pay in wood, credited by closing the offline panel.
double eightHoursAwayPay(GameApp& app) {
    DataController::updateLastPlayedTimeStamp();
    app.engine().setFocus(false);
    app.frames(1);
    app.device().clock().advance(raft::device::Clock::spanOf(8 * 3600.0));
    app.engine().setFocus(true);
    app.frames(1);
    auto* offline = raft::game::OfflineController::instance(app.engine());
    EXPECT_TRUE(offline->panelOpen());
    const double before = DataController::wood;
    offline->closeOfflineUIOnClick();
    return DataController::wood - before;
}

// What the upgrade button takes in wood for the step from raft 2 to raft 3.
double thirdRaftPrice(GameApp& app) {
    goToRaft(app, 2);
    DataController::wood = 1e6;
    DataController::plastic = 1e6;
    DataController::metal = 1e6;
    raft::game::UIController_Upgrade::instance(app.engine())->BoatUpgradeOnClick();
    EXPECT_EQ(DataController::boatLevel.get(), 3);
    return 1e6 - DataController::wood;
}

// A sheet that moves a lever of the economy moves what the game pays, through the
// controllers that pay it. `both` goes into both games, so a random draw held at one
// leaves exact amounts to compare.
TEST(TuningSheet, EconomyLeversChangeWhatTheGamePays) {
    struct Case {
        const char* both;
        const char* lever;
        double (*paid)(GameApp&);
        double byDefault;
        double bySheet;
    };
    const Case cases[] = {
        {"", "voyage.chestShare = 0.5", chestPay, 34.0, 115.0},
        {"offline.draw.least = 1.0\noffline.draw.most = 1.0", "offline.longestPaid = 28800.0",
         eightHoursAwayPay, 960.0, 1920.0},
        {"", "economy.raftPrice.exponent = [6.0, 5.0, 4.9]", thirdRaftPrice, 7888.25244140625,
         14720.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lever);
        tuning::Tuning common;
        ASSERT_TRUE(tuning::readSheetText(c.both, "both.toml", common).empty());
        EXPECT_EQ(c.paid(*gameWith(common)), c.byDefault);
        tuning::Tuning moved = common;
        ASSERT_TRUE(tuning::readSheetText(c.lever, "lever.toml", moved).empty());
        EXPECT_EQ(c.paid(*gameWith(moved)), c.bySheet);
    }
}

// Values that depend on each other: a sheet that sets them the wrong way round is one line
// naming the file and both defaults, and both keep their values; the rest is taken.
TEST(TuningSheet, APairSetOutOfOrderKeepsBothInOneLine) {
    struct Case {
        const char* lines;
        const char* lower;
        const char* higher;
        const char* message;
    };
    const Case cases[] = {
        {"offline.minimumAway = 7200.0\noffline.longestPaid = 3600.0", "offline.minimumAway",
         "offline.longestPaid",
         "sheet.toml: offline.minimumAway 7200.0 is above offline.longestPaid 3600.0, and no time "
         "away would ever be paid; the defaults 60.0 and 14400.0 stand"},
        {"offline.draw.least = 1.5", "offline.draw.least", "offline.draw.most",
         "sheet.toml: offline.draw.least 1.5 is above offline.draw.most 1.3, and the draw has no "
         "range; the defaults 0.7 and 1.3 stand"},
        {"[raft.bite]\nleast = 9\nmost = 2", "raft.bite.least", "raft.bite.most",
         "sheet.toml: raft.bite.least 9 is above raft.bite.most 2, and the bite has no range; the "
         "defaults 3 and 4 stand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        tuning::Tuning values;
        const auto problems = tuning::readSheetText(
            std::string("sharks.spawnInterval = 30.0\n") + c.lines + "\n", "sheet.toml", values);
        EXPECT_EQ(problems, std::vector<std::string>{c.message});
        for (const char* key : {c.lower, c.higher}) {
            const auto index = *tuning::Tuning::find(key);
            EXPECT_EQ(values.raw(index), tuning::Tuning::defaults().raw(index)) << key;
        }
        EXPECT_EQ(values.number("sharks.spawnInterval"), 30.0f);
    }
}

// Each refused value is one line naming the file, its line and the key, and keeps its
// default while the good values around it are taken.
TEST(TuningSheet, RefusesBadValuesByLineAndKeepsTheirDefaults) {
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"gathering.spawnIntervl = 4.0", "sheet.toml:3: gathering.spawnIntervl: unknown key"},
        // What objects are looked up by is not tuned.
        {"tags.human = \"Crew\"", "sheet.toml:3: tags.human: unknown key; ignored"},
        {"gathering.spawnInterval = \"fast\"",
         "sheet.toml:3: gathering.spawnInterval: wants a number from 0.05 to 60 (s), not a "
         "text; the default 3.0 stands"},
        {"gathering.spawnInterval = 0.0",
         "sheet.toml:3: gathering.spawnInterval: wants a number from 0.05 to 60 (s), not 0"},
        {"sharkAttack.dropIcons = 2.5",
         "sheet.toml:3: sharkAttack.dropIcons: wants a whole number from 0 to 100 (icons), not "
         "a number"},
        {"gathering.textOffset = [0.0, 1.0]",
         "sheet.toml:3: gathering.textOffset: wants [x, y, z], each from -10 to 10 (units), "
         "not a list of 2"},
        {"[gathering.spawnInterval]\nx = 1",
         "sheet.toml:3: gathering.spawnInterval: wants a "
         "number from 0.05 to 60 (s), not a table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        tuning::Tuning values;
        const std::string sheet =
            std::string("sharks.spawnInterval = 30.0\nraft.wheel.reach = 2.0\n") + c.line + "\n";
        const auto problems = tuning::readSheetText(sheet, "sheet.toml", values);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(c.message), std::string::npos) << problems[0];
        EXPECT_EQ(values.number("gathering.spawnInterval"),
                  tuning::compiled("gathering.spawnInterval"));
        EXPECT_EQ(values.whole("sharkAttack.dropIcons"),
                  tuning::compiledWhole("sharkAttack.dropIcons"));
        EXPECT_EQ(values.number("sharks.spawnInterval"), 30.0f);
        EXPECT_EQ(values.number("raft.wheel.reach"), 2.0f);
    }
}

// A syntax error costs the whole sheet: the valid 30.0 on the first line is dropped too, because
// the list opened on the second never closes.
TEST(TuningSheet, ASheetThatDoesNotParseOrReadChangesNothing) {
    tuning::Tuning values;
    auto problems =
        tuning::readSheetText("sharks.spawnInterval = 30.0\nbroken = [\n", "sheet.toml", values);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("sheet.toml:"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("every tuning value keeps its default"), std::string::npos);
    EXPECT_EQ(values.number("sharks.spawnInterval"), tuning::compiled("sharks.spawnInterval"));

    // Takes a path, where readSheetText takes the text itself and a name to show in messages.
    problems = tuning::readSheet("/nonexistent/sheet.toml", values);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("cannot read the tuning sheet '/nonexistent/sheet.toml'"),
              std::string::npos)
        << problems[0];
}

// A sheet nested far deeper than any key (one dotted key 20,000 levels deep is 40 KB) is one
// line naming its file and line, before toml++ builds tables that deep; every value keeps its
// default. Each way TOML nests is a case, past the bound and past toml++'s own.
TEST(TuningSheet, NestingDeeperThanAnyKeyIsOneLineAndChangesNothing) {
    const auto times = [](std::size_t n, const std::string& part) {
        std::string text;
        for (std::size_t i = 0; i < n; ++i) {
            text += part;
        }
        return text;
    };
    const std::string dotted = "a" + times(20000, ".a");
    const std::string deep = "a" + times(tuning::deepestNesting, ".a");  // one level too many
    struct Case {
        std::string text;  // from the sheet's second line
        int line;          // where it nests too deep
    };
    const Case cases[] = {
        {dotted + " = 1", 2},
        {"[" + dotted + "]\nb = 1", 2},
        {"[[" + dotted + "]]\nb = 1", 2},
        {"[" + deep + "]", 2},
        {"\"quoted\"." + deep + " = 1", 2},
        {"a = { " + dotted + " = 1 }", 2},
        {"a = " + times(100000, "{a=") + "1" + times(100000, "}"), 2},
        {"a = " + times(100000, "[") + "1" + times(100000, "]"), 2},
        {"a = [\"x]\", # ]\n  1.5, {" + deep + " = 1}]", 3},
        {"[b.c]\na" + times(tuning::deepestNesting - 2, ".a") + " = 1", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        tuning::Tuning values;
        const auto problems = tuning::readSheetText("sharks.spawnInterval = 30.0\n" + c.text + "\n",
                                                    "sheet.toml", values);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].rfind(
                      "sheet.toml:" + std::to_string(c.line) + ": nests deeper than 64 levels", 0),
                  0u)
            << problems[0].substr(0, 200);
        EXPECT_NE(problems[0].find("every tuning value keeps its default"), std::string::npos);
        EXPECT_EQ(values.number("sharks.spawnInterval"), tuning::compiled("sharks.spawnInterval"));
    }
    // At the bound the sheet is read, the deep key only unknown; brackets in strings and
    // comments do not count.
    tuning::Tuning values;
    const std::string atBound = "a" + times(tuning::deepestNesting - 1, ".a");
    const auto problems = tuning::readSheetText(
        "sharks.spawnInterval = 30.0\n" + atBound + " = 1\nb = '''\n[[[[''' # [[[[\n", "sheet.toml",
        values);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("sheet.toml:2: " + atBound + ": unknown key"), std::string::npos);
    EXPECT_NE(problems[1].find("sheet.toml:3: b: unknown key"), std::string::npos);
    EXPECT_EQ(values.number("sharks.spawnInterval"), 30.0f);
}

// The range a key prints is what a designer may type: each end is taken, though 0.05 as
// TOML reads it (a double) is below 0.05 as the float it bounds.
TEST(TuningSheet, EveryKeyTakesBothEndsOfItsPrintedRange) {
    const auto text = [](float value) {
        std::array<char, 32> buffer{};
        const auto end =
            raft::compat::toChars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
        return std::string(buffer.data(), end);
    };
    for (const bool top : {false, true}) {
        SCOPED_TRACE(top ? "maximum" : "minimum");
        std::string sheet;
        tuning::Tuning expected;
        for (std::size_t i = 0; i < tuning::entryCount; ++i) {
            const tuning::Entry& entry = tuning::sheet[i];
            const float end = top ? entry.max : entry.min;
            const std::string one = text(end);
            const bool colour = entry.kind == tuning::Kind::Colour;
            switch (entry.kind) {
                case tuning::Kind::Number:
                case tuning::Kind::Whole:
                    sheet += std::string(entry.key) + " = " + one + "\n";
                    expected.setRaw(i, {end, 0.0f, 0.0f, 0.0f});
                    break;
                case tuning::Kind::Vector:
                case tuning::Kind::Colour:
                    sheet += std::string(entry.key) + " = [" + one + ", " + one + ", " + one +
                             (colour ? ", " + one : "") + "]\n";
                    expected.setRaw(i, {end, end, end, colour ? end : 0.0f});
                    break;
            }
        }
        tuning::Tuning values;
        EXPECT_EQ(tuning::readSheetText(sheet, "ends.toml", values), std::vector<std::string>{});
        EXPECT_EQ(tuning::inForce(values), tuning::inForce(expected));
    }
}

// What a sheet writes reads back as the same value, so a dump's values can be replayed.
TEST(TuningSheet, EveryDefaultWrittenReadsBackTheSame) {
    std::string sheet;
    for (std::size_t i = 0; i < tuning::entryCount; ++i) {
        sheet += std::string(tuning::sheet[i].key) + " = " +
                 tuning::written(tuning::Tuning::defaults(), i) + "\n";
        const auto& entry = tuning::sheet[i];
        // Only these two kinds are held to their range here, by their single value at index 0.
        if (entry.kind == tuning::Kind::Number || entry.kind == tuning::Kind::Whole) {
            EXPECT_GE(entry.value[0], entry.min) << entry.key;
            EXPECT_LE(entry.value[0], entry.max) << entry.key;
        }
        EXPECT_FALSE(entry.reason.empty()) << entry.key;
    }
    tuning::Tuning values;
    // Compared with an empty list rather than tested with empty(), so a failure prints the
    // problems.
    EXPECT_EQ(tuning::readSheetText(sheet, "all.toml", values), std::vector<std::string>{});
    // Covers the values of all entries at once; a default that lost digits when written would show
    // up here.
    EXPECT_EQ(tuning::inForce(values), tuning::inForce(tuning::Tuning::defaults()));
}

TEST(TuningSheet, DumpRecordsTheValuesInForce) {
    tuning::Tuning values;
    ASSERT_TRUE(tuning::readSheetText("sharks.spawnInterval = 30.5", "s.toml", values).empty());
    auto app = gameWith(values);
    const auto dump = nlohmann::json::parse(raft::app::dumpState(*app));
    // 30.5 is exact in binary, so it compares equal after the trip through JSON. The next key
    // isn't in the sheet, which shows that the dump also holds values left at their default.
    EXPECT_EQ(dump["tuning"]["sharks.spawnInterval"], 30.5);
    EXPECT_EQ(dump["tuning"]["gathering.spawnInterval"], 3.0);
}

// The README's table of keys is the one the game prints; `make tuning-table` rewrites it.
TEST(TuningSheet, ReadmeListsEveryKeyAsTheGamePrintsThem) {
    std::ifstream in(std::string(RAFT_SOURCE_DIR) + "/README.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string readme = text.str();
    // The line break is part of the marker, so the compared text starts at the table's first
    // character.
    const std::string begin = "<!-- tuning-keys:begin -->\n";
    const auto from = readme.find(begin);
    const auto to = readme.find("<!-- tuning-keys:end -->");
    // These have to stop the test, since the arithmetic below makes no sense with npos. A README
    // that can't be opened ends here too, as its text is empty.
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    // With the begin marker at 100 and the end marker at 500, the 27 characters of the first are
    // skipped and 373 are taken from 127 on. That includes the line break before the end marker,
    // so keysTable has to end with one.
    EXPECT_EQ(readme.substr(from + begin.size(), to - from - begin.size()), tuning::keysTable())
        << "run `make tuning-table`";
}

}  // namespace
