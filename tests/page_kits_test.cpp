/*
 * Drives PageNotificationKit through one stay in the game, a departure and a return, checking what
 * it asks of the page and when. A fake page writes its calls to a log the test owns, and the kit's
 * clock reads a local variable, so assigning to it moves time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "device/clock.hpp"
#include "kits/desktop_notification_kit.hpp"
#include "kits/page_kits.hpp"

using raft::device::DateTime;
using raft::kits::DesktopNotificationKit;
using raft::kits::LocalNotification;
using raft::kits::PageCallback;
using raft::kits::PageNotificationKit;
using raft::kits::RepeatInterval;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

const DateTime moment{seconds(1893553445)};

// What the kit asked of the page, in order.
struct PageLog {
    std::vector<std::string> calls;
    std::vector<PageCallback> handed;
};

// The kit owns the fake, so the test reads the results through the log, which must outlive both.
class FakePage : public PageNotificationKit::Page {
  public:
    explicit FakePage(PageLog& log) : log_(log) {}
    void askOnGesture() override { log_.calls.emplace_back("ask"); }
    void hand(const std::vector<PageCallback>& callbacks) override {
        log_.calls.emplace_back("hand");
        log_.handed = callbacks;
    }
    void withdraw() override { log_.calls.emplace_back("withdraw"); }

  private:
    PageLog& log_;
};

LocalNotification at(DateTime fire, const std::string& title,
                     RepeatInterval repeat = RepeatInterval::None) {
    LocalNotification n;
    n.title = title;
    n.body = title + " body";
    n.fireDate = fire;
    n.repeat = repeat;
    return n;
}

TEST(PageNotificationKit, HandsTheScheduleToThePageOnlyWhileTheGameIsAway) {
    PageLog log;
    DateTime now = moment;
    // Both log and now are held by reference and are declared first so that they outlive the kit.
    PageNotificationKit kit(std::make_unique<FakePage>(log), [&now] { return now; });
    kit.registerTypes(0);
    kit.returning();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"ask", "withdraw"}));

    // Cancelled before leaving, so it must not turn up among the callbacks handed over.
    kit.schedule(at(moment + seconds(10), "stale"));
    kit.cancelAll();
    kit.schedule(at(moment + seconds(14400), "waiting"));
    kit.schedule(at(moment + seconds(86400) + milliseconds(1), "daily", RepeatInterval::Day));
    kit.schedule(at(moment - seconds(30), "past"));
    // More than the desktop hands over: the first ones go.
    for (std::size_t i = 3; i <= DesktopNotificationKit::unitNames.size(); ++i) {
        kit.schedule(at(moment + seconds(60), "extra " + std::to_string(i)));
    }
    EXPECT_EQ(log.calls.size(), 2u) << "a schedule in front of the player stays in memory";

    // Counted from the clock when the game leaves, not when it scheduled.
    now = moment + seconds(4);
    // Four seconds have passed, so "waiting" has 14400 - 4 = 14396 s left. "past" is 34 s overdue
    // and gets the one-second minimum instead of a negative delay.
    kit.leaving();
    ASSERT_EQ(log.calls.back(), "hand");
    ASSERT_EQ(log.handed.size(), DesktopNotificationKit::unitNames.size());
    EXPECT_EQ(log.handed[0].title, "waiting");
    EXPECT_EQ(log.handed[0].body, "waiting body");
    EXPECT_EQ(log.handed[0].afterMilliseconds, 14396000);
    EXPECT_FALSE(log.handed[0].daily);
    EXPECT_EQ(log.handed[1].afterMilliseconds, 86396001) << "rounded up, never early";
    EXPECT_TRUE(log.handed[1].daily);
    EXPECT_EQ(log.handed[2].title, "past");
    EXPECT_EQ(log.handed[2].afterMilliseconds, 1000) << "a date gone by calls at once";

    kit.returning();
    EXPECT_EQ(log.calls.back(), "withdraw");
    // Counts the entry that did not fit as well: handing over and withdrawing leave the schedule
    // untouched.
    EXPECT_EQ(kit.scheduled().size(), DesktopNotificationKit::unitNames.size() + 1)
        << "the game's own schedule is kept";
}

}  // namespace
