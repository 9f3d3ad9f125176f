#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/autoplay_run.hpp"
#include "run_command.hpp"
#include "scratch_dir.hpp"
#include "tuning/sheet_file.hpp"

namespace {

// RAFT_SOURCE_DIR has to expand to a string literal, since it is joined to the path by literal
// concatenation.
const std::string script = RAFT_SOURCE_DIR "/tools/report/balance_report.py";

// The interpreter the game runs the script with: Debian's, where there is one.
std::string python() {
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

bool canDrawCharts() {
    return runCommand(python() + " -c 'import matplotlib'").exitCode == 0;
}

std::string readText(const std::filesystem::path& file) {
    // A file that cannot be opened yields an empty string, so a missing page shows up as failed
    // searches in the tests rather than as an exception.
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The number in the answers table's cell for `key`, as the page prints it.
std::string cell(const std::string& page, const std::string& key) {
    // The closing quote and bracket are part of the mark, so a key that is only the beginning of a
    // longer one does not match. With key casual.income.a, the text
    // data-key="casual.income.a">12.50< gives 12.50.
    const std::string mark = "data-key=\"" + key + "\">";
    const auto at = page.find(mark);
    if (at == std::string::npos) {
        // This text equals no printed number, so the failing comparison names the key that was
        // missing.
        return "(no cell " + key + ")";
    }
    const auto from = at + mark.size();
    return page.substr(from, page.find('<', from) - from);
}

// Runs `query` on the series and hands each row's columns to `row`.
template <typename Row>
void eachRow(const std::filesystem::path& file, const std::string& query, Row row) {
    sqlite3* db = nullptr;
    // ASSERT macros return from this function alone, which is also why it is void and results
    // leave through the callback's captures. After a failure here the caller carries on with its
    // variables at their starting values. Opening read-only makes a missing series an error
    // instead of creating an empty database.
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, query.c_str(), -1, &st, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Text pointers taken from the statement last only until the next step, so the callback
        // must copy what it wants to keep.
        row(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

struct BalanceReport : ScratchDirTest {
    BalanceReport() : ScratchDirTest("raft-report") {}

    // One day of `policy` with two-minute visits, into the shared report folder.
    int play(std::string_view policy) {
        raft::app::AutoplayRun run;
        // The name must be a known policy, because policyNamed gives null for others. The policy
        // is copied, so shortening its visits affects this run alone.
        run.policy = *raft::app::policyNamed(policy);
        run.policy.visitMinutes = 2.0;
        run.days = 1;
        run.seed = 3;
        // Each policy gets its own save folder while the report folder is shared, so two calls put
        // their tables side by side in one series.
        run.dataDir = dir / ("save-" + std::string(policy));
        run.reportDir = dir / "report";
        return raft::app::runAutoplay(run);
    }
};

TEST_F(BalanceReport, TheAutoplayWritesAPageWhoseNumbersComeFromTheSeries) {
    if (!canDrawCharts()) {
        GTEST_SKIP() << "python3 cannot import matplotlib";
    }
    ASSERT_EQ(play("casual"), 0);
    ASSERT_EQ(play("neglect"), 0);
    const auto report = dir / "report";
    const std::string page = readText(report / "index.html");
    // The closing tag in the searched text pins the end of the list, so a further policy would
    // fail the check.
    EXPECT_NE(page.find("Policies: casual, neglect</p>"), std::string::npos) << page;
    for (const auto& entry : std::filesystem::directory_iterator(report)) {
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();
    }
    for (const char* chart : {"levels.png", "income_price.png", "raft_times.png",
                              "income_sources.png", "neglect_health.png"}) {
        EXPECT_TRUE(std::filesystem::exists(report / chart)) << chart;
        EXPECT_NE(page.find(std::string("src=\"") + chart), std::string::npos) << chart;
    }

    // The longest stretch of play minutes with no upgrade bought, counted here from the rows.
    int longest = 0, run = 0, last = -1;
    // Upgrade counts 0, 0, 1, 1, 1 on minute rows give runs of 1, 2, then 1, 2, 3, so the longest
    // is 3: the row that first shows a purchase opens the new stretch. Rows of another kind can
    // reset the run but never lengthen it. The starting -1 keeps the first row from counting as a
    // change.
    eachRow(report / "series.sqlite", "SELECT kind, upgrades FROM casual ORDER BY rowid",
            [&](sqlite3_stmt* st) {
                const int upgrades = sqlite3_column_int(st, 1);
                if (last >= 0 && upgrades != last) {
                    run = 0;
                }
                last = upgrades;
                if (std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) ==
                    "minute") {
                    longest = std::max(longest, ++run);
                }
            });
    EXPECT_EQ(cell(page, "casual.longest_wait"), std::to_string(longest));

    // Each attack booked to the weapon held in the row that counted it.
    int weapons = 0;
    // The attack columns are running totals, so LAG subtracts the previous row's, or 0 on the
    // first row. If met goes from 2 to 5 and won from 1 to 3, that row adds 3 and 2 to its weapon,
    // a share of 0.67 on its own. Multiplying by 1.0 avoids integer division, and HAVING drops
    // weapons that met nothing, which would divide by zero.
    eachRow(report / "series.sqlite",
            "SELECT weapon_level, SUM(won - wonBefore) * 1.0 / SUM(met - metBefore) FROM ("
            "SELECT weapon_level, attacks_met AS met, attacks_won AS won, "
            "LAG(attacks_met, 1, 0) OVER (ORDER BY rowid) AS metBefore, "
            "LAG(attacks_won, 1, 0) OVER (ORDER BY rowid) AS wonBefore FROM casual) "
            "GROUP BY weapon_level HAVING SUM(met - metBefore) > 0",
            [&](sqlite3_stmt* st) {
                ++weapons;
                char share[32];
                std::snprintf(share, sizeof share, "%.2f", sqlite3_column_double(st, 1));
                const std::string key =
                    "casual.weapon" + std::to_string(sqlite3_column_int(st, 0)) + ".won_share";
                EXPECT_EQ(cell(page, key), share) << key;
            });
    // Without this, a query that returned no rows would pass with nothing compared.
    EXPECT_GT(weapons, 0) << "a day of casual play met no shark";

    // What the unmended raft cost by the end of the day, from each table's last row.
    double shortfall = 0.0;
    // Casual minus neglect, so the figure is positive when the player who repairs earned more: 120
    // against 90.5 gives 29.50.
    eachRow(report / "series.sqlite",
            "SELECT (SELECT income_catches + income_chests + income_kills + income_offline "
            "FROM casual ORDER BY rowid DESC LIMIT 1) - (SELECT income_catches + "
            "income_chests + income_kills + income_offline FROM neglect ORDER BY rowid DESC "
            "LIMIT 1)",
            [&](sqlite3_stmt* st) { shortfall = sqlite3_column_double(st, 0); });
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.2f", shortfall);
    EXPECT_EQ(cell(page, "cost.shortfall"), expected);
}

// Links planted in the report folder at the names a report might write under first must
// not be followed: the files they point at keep what they held, and the report is written.
TEST_F(BalanceReport, LinksPlantedAtTheTemporaryNamesAreNotWrittenThrough) {
    if (!canDrawCharts()) {
        GTEST_SKIP() << "python3 cannot import matplotlib";
    }
    const auto report = dir / "report";
    std::filesystem::create_directories(report);
    const auto victim = dir / "victim.txt";
    std::ofstream(victim) << "the player's own file\n";
    for (const char* name : {"index.html", "levels.png", "income_price.png", "raft_times.png",
                             "income_sources.png", "neglect_health.png"}) {
        std::filesystem::create_symlink(victim, report / (std::string(name) + ".part"));
    }
    ASSERT_EQ(play("neglect"), 0);
    EXPECT_EQ(readText(victim), "the player's own file\n");
    EXPECT_FALSE(std::filesystem::is_symlink(report / "index.html"));
    EXPECT_NE(readText(report / "index.html").find("Policies: neglect</p>"), std::string::npos);
    EXPECT_FALSE(std::filesystem::is_symlink(report / "levels.png"));
    EXPECT_GT(std::filesystem::file_size(report / "levels.png"), 0u);
    // What the report wrote under a temporary name is gone; only the planted links are left.
    for (const auto& entry : std::filesystem::directory_iterator(report)) {
        if (entry.path().extension() == ".part") {
            EXPECT_TRUE(entry.is_symlink()) << entry.path();
        }
    }
}

// The last row's total income of `table` in a series file.
double lastIncome(const std::filesystem::path& file, const std::string& table) {
    // Stays -1 if the table has no rows, which the callers' lower bounds then reject. The table
    // name is pasted into the SQL, so it must be a plain identifier.
    double total = -1.0;
    eachRow(file,
            "SELECT income_catches + income_chests + income_kills + income_offline FROM " + table +
                " ORDER BY rowid DESC LIMIT 1",
            [&](sqlite3_stmt* st) { total = sqlite3_column_double(st, 0); });
    return total;
}

// Two sheets that differ in one value: a sea that brings material six times as often
// earns more, and the page says so in the right column with the series' own ratio.
TEST_F(BalanceReport, AComparisonOfTwoSheetsShowsTheChangedValuesEffect) {
    raft::app::AutoplayComparison comparison;
    comparison.run.policy = *raft::app::policyNamed("casual");
    comparison.run.policy.visitMinutes = 2.0;
    // One seed serves both sides, leaving the sheets as the intended difference between them.
    comparison.run.seed = 3;
    comparison.run.reportDir = dir / "report";
    raft::tuning::Tuning busy;
    ASSERT_TRUE(
        raft::tuning::readSheetText("gathering.spawnInterval = 0.5\n", "busy.toml", busy).empty());
    // Order matters: the first side is written to folder a and shown in column A, the second to b
    // and B.
    comparison.sides = {raft::app::ComparedSide{"calm.toml", raft::tuning::Tuning{}, {}},
                        raft::app::ComparedSide{"busy.toml", busy, {}}};
    ASSERT_EQ(raft::app::runComparison(comparison), 0);

    const auto report = dir / "report";
    const double calm = lastIncome(report / "a" / "series.sqlite", "casual");
    const double busier = lastIncome(report / "b" / "series.sqlite", "casual");
    EXPECT_GT(calm, 0.0);
    EXPECT_GT(busier, calm * 1.5);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(report)) {
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();
    }
    // The skip comes after the checks on the series, so those still run where charts cannot be
    // drawn.
    if (!canDrawCharts()) {
        GTEST_SKIP() << "python3 cannot import matplotlib";
    }
    const std::string page = readText(report / "index.html");
    EXPECT_NE(page.find("<th>A: calm.toml</th><th>B: busy.toml</th><th>B/A</th>"),
              std::string::npos)
        << page;
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.2f", calm);
    EXPECT_EQ(cell(page, "casual.income.a"), expected);
    std::snprintf(expected, sizeof expected, "%.2f", busier);
    EXPECT_EQ(cell(page, "casual.income.b"), expected);
    std::snprintf(expected, sizeof expected, "%.2f", busier / calm);
    EXPECT_EQ(cell(page, "casual.income.ratio"), expected);
    // Every row's ratio is its own B over A, and a dash where A is nothing (a count of 0)
    // or either is missing; an A printed as a fraction near 0 hides too much to check.
    const std::string dash = "\u2014";
    int ratios = 0;
    for (auto at = page.find(".ratio\">"); at != std::string::npos;
         at = page.find(".ratio\">", at + 1), ++ratios) {
        // Steps back from the suffix to the nearest data-key=" and past its 10 characters, leaving
        // the row's stem, such as casual.income, to which .a, .b and .ratio are added again.
        const auto open = page.rfind("data-key=\"", at) + 10;
        const std::string key = page.substr(open, at - open);
        const std::string a = cell(page, key + ".a"), b = cell(page, key + ".b");
        const std::string ratio = cell(page, key + ".ratio");
        if (a == dash || b == dash || a == "0") {
            EXPECT_EQ(ratio, dash) << key;
        } else if (std::stod(a) >= 1.0) {
            // The page's numbers are already rounded, so the quotient is allowed half a unit of
            // the second decimal plus one percent. For A 4.00 and B 10.00 the ratio must lie
            // within 0.03 of 2.5.
            EXPECT_NEAR(std::stod(ratio), std::stod(b) / std::stod(a),
                        0.005 + 0.01 * std::stod(b) / std::stod(a))
                << key;
        }
    }
    // Guards against the loop finding no ratio cells and so checking nothing.
    EXPECT_GT(ratios, 5);
    for (const char* chart :
         {"levels.png", "income_price.png", "raft_times.png", "income_sources.png"}) {
        EXPECT_TRUE(std::filesystem::exists(report / chart)) << chart;
        EXPECT_NE(page.find(std::string("src=\"") + chart), std::string::npos) << chart;
    }
}

TEST_F(BalanceReport, AFolderWithoutASeriesExitsWithTwoAndWritesNothing) {
    if (runCommand(python() + " -c ''").exitCode != 0) {
        GTEST_SKIP() << "no python3";
    }
    EXPECT_EQ(runCommand(python() + " '" + script + "' '" + dir.string() + "'").exitCode, 2);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

}  // namespace
