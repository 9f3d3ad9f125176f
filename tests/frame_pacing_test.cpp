/*
 * Runs framePace over a table of window states and timings and checks the whole answer: whether
 * the game advances, whether it draws, how long it waits, whether events wake it and what time is
 * carried over. The first rows describe a plain window, judged by its view, its target rate and
 * the time since the last drawing. The later ones describe a browser's animation frames, where the
 * time between calls and the time already owed decide whether a frame is due.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "render/frame_pacing.hpp"

using namespace raft::render;

namespace {

// One row: the inputs copied into a FrameClock, and the FramePace they must give. Rows are filled
// by position, so the fields with defaults stand last and the window rows can leave them out.
struct Case {
    std::string what;
    WindowView view;
    int targetFrameRate;
    double sinceDrawn;
    FramePace expected;
    // In a browser: the animation frame's time since the one before, and what was owed.
    bool animationFrames = false;
    // Empty on the first animation frame, which has none before it to measure from; that row
    // expects the frame to play with nothing owed.
    std::optional<double> sinceCalled = std::nullopt;
    double owed = 0.0;
};

TEST(FramePacing, DrawsOnlyWhatCanBeSeenAndSleepsOutOfTheFront) {
    // With a target of 60 or none, a background window waits this period; a slower target of 5
    // keeps its own 0.2 s. Woken 0.04 s after the last drawing, the game plays without drawing and
    // waits out the remainder.
    const double background = 1.0 / backgroundFrameRate;
    const double unseen = 1.0 / unseenFrameRate;
    const double period = 1.0 / 60;
    const WindowView inFront{true, false, true};
    // The browser rows follow from adding sinceCalled to owed, in periods. At twice the rate, 0.5
    // + 0 is too short, so the frame is skipped and 0.5 is owed; then 0.5 + 0.5 plays and leaves
    // 0. Slightly early, 0.5 + 0.3 = 0.8 plays and leaves -0.2. After a whole second the debt is
    // held at one period.
    const std::vector<Case> cases = {
        {"in front: every frame, on the engine's schedule",
         inFront,
         60,
         0.0,
         {true, true, 0.0, false}},
        {"in front with no frame rate", inFront, 0, 0.0, {true, true, 0.0, false}},
        {"minimised: nothing drawn", {true, true, false}, 60, 5.0, {true, false, unseen, true}},
        {"minimised while it still has the keyboard",
         {true, true, true},
         60,
         5.0,
         {true, false, unseen, true}},
        {"hidden in front: nothing drawn",
         {false, false, true},
         60,
         5.0,
         {true, false, unseen, true}},
        {"hidden in the background", {false, false, false}, 60, 0.0, {true, false, unseen, true}},
        {"background, a period since the last drawing",
         {true, false, false},
         60,
         background,
         {true, true, background, true}},
        {"background, long since the last drawing",
         {true, false, false},
         60,
         3.0,
         {true, true, background, true}},
        {"background, woken early by an event",
         {true, false, false},
         60,
         0.04,
         {true, false, background - 0.04, true}},
        {"background with a slower target keeps it",
         {true, false, false},
         5,
         0.2,
         {true, true, 0.2, true}},
        {"background with no frame rate",
         {true, false, false},
         0,
         1.0,
         {true, true, background, true}},
        // A browser's animation frames: the game plays one when its frame is due.
        {"browser, the first animation frame plays",
         inFront,
         60,
         0.0,
         {true, true, 0.0, false, 0.0},
         true},
        {"browser at the game's rate: every animation frame",
         inFront,
         60,
         0.0,
         {true, true, 0.0, false, 0.0},
         true,
         period},
        {"browser at twice the rate: the first of two is skipped",
         inFront,
         60,
         0.0,
         {false, false, 0.0, false, 0.5 * period},
         true,
         0.5 * period},
        {"browser at twice the rate: the second of two plays",
         inFront,
         60,
         0.0,
         {true, true, 0.0, false, 0.0},
         true,
         0.5 * period,
         0.5 * period},
        {"browser, a little early is on time and owed back",
         inFront,
         60,
         0.0,
         {true, true, 0.0, false, -0.2 * period},
         true,
         0.5 * period,
         0.3 * period},
        {"browser, a page held back plays one frame, not the ones it missed",
         inFront,
         60,
         0.0,
         {true, true, 0.0, false, period},
         true,
         1.0},
        {"browser with no frame rate plays every animation frame",
         inFront,
         0,
         0.0,
         {true, true, 0.0, false, 0.1},
         true,
         0.001,
         0.1},
        {"browser in the background draws as a window there does",
         {true, false, false},
         60,
         0.04,
         {true, false, background - 0.04, true, 0.0},
         true,
         period},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameClock clock;
        clock.view = c.view;
        clock.targetFrameRate = c.targetFrameRate;
        clock.sinceDrawn = c.sinceDrawn;
        clock.animationFrames = c.animationFrames;
        clock.sinceCalled = c.sinceCalled;
        clock.owed = c.owed;
        const FramePace pace = framePace(clock);
        EXPECT_EQ(pace.play, c.expected.play);
        EXPECT_EQ(pace.draw, c.expected.draw);
        // Waits and debts come from fractions such as 1/60 and their differences, so they are
        // compared within 1e-9 rather than exactly.
        EXPECT_NEAR(pace.wait, c.expected.wait, 1e-9);
        EXPECT_EQ(pace.wakeOnEvents, c.expected.wakeOnEvents);
        EXPECT_NEAR(pace.owed, c.expected.owed, 1e-9);
    }
}

}  // namespace
