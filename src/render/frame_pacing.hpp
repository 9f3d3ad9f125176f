#pragma once

#include <optional>

namespace raft::render {

// How the player can see the window at the moment.
struct WindowView {
    bool shown = true;       // mapped on the screen (not hidden, not on another workspace)
    bool minimised = false;  // iconified
    bool inFront = true;     // has the keyboard focus
};

// What the loop knows when it asks about the next frame.
struct FrameClock {
    WindowView view;
    int targetFrameRate = 0;
    double sinceDrawn = 0.0;  // seconds since the last frame that was drawn
    // A browser calls the game once an animation frame, at the display's rate, and the
    // game cannot sleep between them: it plays a frame only when one is due.
    bool animationFrames = false;
    std::optional<double> sinceCalled;  // seconds since the browser's previous call, if any
    double owed = 0.0;                  // of the game's frame time, since the last frame played
};

// What the window loop does with one frame: whether to play it at all, whether to draw and
// present it, and how long at most to wait before the next one. A window out of sight draws
// nothing; one left in the background draws a few times a second and otherwise sleeps in the
// event queue, so a click, a restore or a close ends the wait at once. Out of the front the
// engine stands still whatever the rate, so that pacing is the drawing's alone.
struct FramePace {
    // Always true on the desktop, whose loop sleeps to the frame's time; false in a browser
    // for an animation frame that comes before the game's next frame is due.
    bool play = true;
    bool draw = true;
    // Seconds until the next frame is due; 0 for a window in front, which keeps the
    // engine's own frame schedule.
    double wait = 0.0;
    // Wait in the event queue (true) or sleep to the frame's deadline (false).
    bool wakeOnEvents = false;
    // In a browser, what the next call starts from (FrameClock::owed).
    double owed = 0.0;
};

// The background's drawing rate: enough for a glance at a window beside another.
inline constexpr int backgroundFrameRate = 10;
// While out of sight the loop still turns a few times a second, so a stop signal or the
// save's schedule is not kept waiting.
inline constexpr int unseenFrameRate = 4;

FramePace framePace(const FrameClock& clock);

}  // namespace raft::render
