/*
 * Runs framePace over a table of window states. Each row gives the view, a target frame rate and
 * the seconds since the last drawing, and the loop compares all three parts of the answer. In the
 * rows, a visible window in front is drawn with no wait, while the others sleep for the unseen
 * period or for a background period, less the time already slept if an event woke them early.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/frame_pacing.hpp"

using namespace raft::render;

namespace {

struct Case {
    std::string what;
    WindowView view;
    int targetFrameRate;
    double sinceDrawn;
    // In the order draw, wait in seconds, wakeOnEvents.
    FramePace expected;
};

TEST(FramePacing, DrawsOnlyWhatCanBeSeenAndSleepsOutOfTheFront) {
    // Taken from the constants so that the rows follow them, within limits: the row woken after
    // 0.04 s needs a background rate below 25, and the row expecting 0.2 s at a target of 5 needs
    // one of at least 5.
    const double background = 1.0 / backgroundFrameRate;
    const double unseen = 1.0 / unseenFrameRate;
    const std::vector<Case> cases = {
        {"in front: every frame, on the engine's schedule",
         {true, false, true},
         60,
         0.0,
         {true, 0.0, false}},
        {"in front with no frame rate", {true, false, true}, 0, 0.0, {true, 0.0, false}},
        {"minimised: nothing drawn", {true, true, false}, 60, 5.0, {false, unseen, true}},
        {"minimised while it still has the keyboard",
         {true, true, true},
         60,
         5.0,
         {false, unseen, true}},
        {"hidden in front: nothing drawn", {false, false, true}, 60, 5.0, {false, unseen, true}},
        {"hidden in the background", {false, false, false}, 60, 0.0, {false, unseen, true}},
        {"background, a period since the last drawing",
         {true, false, false},
         60,
         background,
         {true, background, true}},
        {"background, long since the last drawing",
         {true, false, false},
         60,
         3.0,
         {true, background, true}},
        {"background, woken early by an event",
         {true, false, false},
         60,
         0.04,
         {false, background - 0.04, true}},
        {"background with a slower target keeps it",
         {true, false, false},
         5,
         0.2,
         {true, 0.2, true}},
        {"background with no frame rate", {true, false, false}, 0, 1.0, {true, background, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FramePace pace = framePace(c.view, c.targetFrameRate, c.sinceDrawn);
        EXPECT_EQ(pace.draw, c.expected.draw);
        EXPECT_NEAR(pace.wait, c.expected.wait, 1e-9);
        EXPECT_EQ(pace.wakeOnEvents, c.expected.wakeOnEvents);
    }
}

}  // namespace
