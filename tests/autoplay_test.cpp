#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/autoplay_run.hpp"
#include "app/game_app.hpp"
#include "device/device.hpp"
#include "game/flow/follow_save.hpp"
#include "game/state/data_controller.hpp"
#include "game/tags.hpp"
#include "log_capture.hpp"
#include "scratch_dir.hpp"

using raft::app::Autoplayer;
using raft::app::BuyRule;
using raft::app::Policy;
using raft::app::Sample;
using raft::game::DataController;

namespace {

const Policy& named(std::string_view name) {
    return *raft::app::policyNamed(name);
}

// A fresh game in memory with a bot of `policy` ready to play it.
struct Bot {
    raft::app::GameApp app{raft::device::SaveStore::openInMemory(),
                           *raft::device::Culture::named("en-US"), 7};
    Autoplayer player;
    std::vector<Sample> samples;

    explicit Bot(const Policy& policy) : player(app, policy, raft::game::tags::floatObject) {
        player.onSample = [this](const Sample& s) { samples.push_back(s); };
        EXPECT_TRUE(player.start());
    }
};

// Every row of a table, each as its columns' text joined by '|'.
std::vector<std::string> rows(const std::filesystem::path& file, const std::string& table) {
    sqlite3* db = nullptr;
    std::vector<std::string> out;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    const std::string query = "SELECT * FROM \"" + table + "\" ORDER BY rowid";
    EXPECT_EQ(sqlite3_prepare_v2(db, query.c_str(), -1, &st, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    while (st != nullptr && sqlite3_step(st) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const auto* text = sqlite3_column_text(st, c);
            row +=
                (c == 0 ? "" : "|") + std::string(text ? reinterpret_cast<const char*>(text) : "");
        }
        out.push_back(row);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

double column(const std::filesystem::path& file, const std::string& query) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    double value = -1.0;
    if (sqlite3_prepare_v2(db, query.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        value = sqlite3_column_double(st, 0);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
}

}  // namespace

TEST(AutoplayPolicies, EveryPolicyIsFoundByNameAndNoOtherIs) {
    for (const Policy& policy : raft::app::policies()) {
        EXPECT_EQ(raft::app::policyNamed(policy.name), &policy);
        EXPECT_GT(policy.visitsPerDay, 0) << policy.name;
        EXPECT_LT(policy.visitMinutes * policy.visitsPerDay, 24 * 60) << policy.name;
    }
    EXPECT_EQ(raft::app::policyNamed("Casual"), nullptr);
    EXPECT_EQ(raft::app::policyNamed(""), nullptr);
    EXPECT_FALSE(named("neglect").repairAbove);
}

// The bot starts playing while the loading scene is up and the main scene's controllers are
// still asleep: nothing is missing then, and nothing is said about it.
TEST(AutoplayStart, TheLoadingSceneIsPlayedThroughWithoutAWarning) {
    LogCapture log;
    Bot bot(named("casual"));
    EXPECT_EQ(log.warnings(), 0) << log.text();
}

// A casual visit is ten minutes of play, a row each minute and one at the end; what it buys
// follows its rule: the cheapest of both, or the raft alone.
TEST(AutoplayVisit, AVisitLastsItsMinutesAndBuysByItsRule) {
    struct Case {
        BuyRule rule;
        bool netBought;
    };
    for (const Case c : {Case{BuyRule::Cheapest, true}, Case{BuyRule::SaveForRaft, false}}) {
        Policy policy = named("casual");
        policy.buy = c.rule;
        Bot bot(policy);
        bot.player.visit();
        ASSERT_EQ(bot.samples.size(), 11u);
        for (int minute = 0; minute < 10; ++minute) {
            EXPECT_EQ(bot.samples[minute].kind, Sample::Kind::Minute);
        }
        const Sample& end = bot.samples.back();
        EXPECT_EQ(end.kind, Sample::Kind::Visit);
        EXPECT_EQ(end.visit, 1);
        EXPECT_NEAR(end.gameSeconds - bot.samples.front().gameSeconds, 9 * 60.0, 1.0);
        EXPECT_GT(end.fromCatches, 0.0);
        EXPECT_GT(end.upgrades, 0);
        EXPECT_EQ(end.netLevel > 0, c.netBought) << static_cast<int>(c.rule);
        EXPECT_GT(end.raftLevel, 0) << static_cast<int>(c.rule);
    }
}

// A raft badly hurt, with the stock to mend it: the neglecting player leaves every part as
// it is (sharks may only make it worse), the active one mends it.
TEST(AutoplayVisit, TheNeglectingPlayerNeverRepairs) {
    struct Case {
        const char* name;
        bool mends;
    };
    for (const auto [name, mends] : {Case{"neglect", false}, Case{"active", true}}) {
        Policy policy = named(name);
        policy.visitMinutes = 1.0;
        Bot bot(policy);
        {
            const raft::device::CurrentDevice own(bot.app.device());
            for (int part = 0; part < DataController::raftItemCount; ++part) {
                DataController::SetRaftItemHealth(part, 20);
            }
            DataController::wood = DataController::plastic = DataController::metal = 1e7;
            raft::game::followSave(bot.app.engine());
        }
        bot.player.visit();
        const raft::device::CurrentDevice own(bot.app.device());
        int damaged = 0;
        for (int part = 0; part < DataController::raftItemCount; ++part) {
            damaged += DataController::GetRaftItemHealth(part) < DataController::intactHealth;
            if (mends) {
                continue;
            }
            EXPECT_LE(DataController::GetRaftItemHealth(part), 20) << name << " part " << part;
        }
        if (mends) {
            EXPECT_GT(bot.samples.back().repairs, 0);
            EXPECT_LT(damaged, DataController::raftItemCount);
        } else {
            EXPECT_EQ(bot.samples.back().repairs, 0);
            EXPECT_EQ(damaged, DataController::raftItemCount);
        }
    }
}

struct AutoplayRun : ScratchDirTest {
    AutoplayRun() : ScratchDirTest("raft-autoplay") {}

    // A casual day with two-minute visits, so the run takes a moment.
    int play(const std::filesystem::path& report, std::uint64_t seed) {
        raft::app::AutoplayRun run;
        run.policy = named("casual");
        run.policy.visitMinutes = 2.0;
        run.days = 1;
        run.seed = seed;
        run.dataDir = dir / ("save-" + report.filename().string());
        run.reportDir = report;
        return raft::app::runAutoplay(run);
    }
};

TEST_F(AutoplayRun, TheSeriesHoldsAVisitRowPerVisitAndTheSameSeedGivesTheSameRows) {
    const auto file = dir / "a" / "series.sqlite";
    ASSERT_EQ(play(dir / "a", 5), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "a" / "series.sqlite.part"));
    EXPECT_EQ(column(file, "SELECT count(*) FROM casual WHERE kind = 'visit'"), 3.0);
    EXPECT_EQ(column(file, "SELECT count(*) FROM casual WHERE kind = 'minute'"), 6.0);
    EXPECT_EQ(column(file, "SELECT sum(visit) FROM casual WHERE kind = 'visit'"), 1.0 + 2 + 3);
    // What the catches brought rises minute by minute within every visit.
    EXPECT_EQ(column(file,
                     "SELECT count(*) FROM casual a JOIN casual b ON b.rowid = a.rowid + 1 "
                     "AND b.visit = a.visit AND b.kind = 'minute' "
                     "WHERE b.income_catches <= a.income_catches"),
              0.0);
    EXPECT_GT(column(file, "SELECT max(wood + plastic + metal + spent) FROM casual"), 0.0);
    // Time away is in the clock, not in frames: the third visit starts two thirds of a day on.
    EXPECT_GT(column(file, "SELECT max(game_seconds) FROM casual"), 2 * 8 * 3600.0);
    EXPECT_GT(column(file, "SELECT max(income_offline) FROM casual"), 0.0);
    // A kill's pay is told apart from the catches: paid exactly when a kill was counted.
    EXPECT_EQ(column(file,
                     "SELECT count(*) FROM casual WHERE (income_kills > 0) != "
                     "(attacks_won > 0)"),
              0.0);

    ASSERT_EQ(play(dir / "b", 5), 0);
    EXPECT_EQ(rows(file, "casual"), rows(dir / "b" / "series.sqlite", "casual"));
}

TEST_F(AutoplayRun, AReportFolderThatCannotBeMadeIsRefused) {
    std::ofstream(dir / "file") << "not a folder";
    EXPECT_EQ(play(dir / "file" / "report", 1), 2);
}

// Both sides are opened before either is played: a second folder that cannot be made stops
// the comparison at once, with no unfinished file of the first left behind.
TEST_F(AutoplayRun, AComparisonWhoseSecondFolderCannotBeMadeLeavesNothing) {
    std::filesystem::create_directories(dir / "report");
    std::ofstream(dir / "report" / "b") << "not a folder";
    raft::app::AutoplayComparison comparison;
    comparison.run.policy = named("casual");
    comparison.run.reportDir = dir / "report";
    comparison.sides = {raft::app::ComparedSide{"x.toml", raft::tuning::Tuning{}, {}},
                        raft::app::ComparedSide{"y.toml", raft::tuning::Tuning{}, {}}};
    EXPECT_EQ(raft::app::runComparison(comparison), 2);
    EXPECT_TRUE(std::filesystem::is_empty(dir / "report" / "a"));
}
