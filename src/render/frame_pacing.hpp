#pragma once

namespace raft::render {

// How the player can see the window at the moment.
struct WindowView {
    bool shown = true;       // mapped on the screen (not hidden, not on another workspace)
    bool minimised = false;  // iconified
    bool inFront = true;     // has the keyboard focus
};

// What the window loop does with one frame: whether to draw and present it, and how long
// at most to wait before the next one. A window out of sight draws nothing; one left in the
// background draws a few times a second and otherwise sleeps in the event queue, so a click,
// a restore or a close ends the wait at once. Play itself is not paced here: out of the
// front the engine stands still whatever the rate.
struct FramePace {
    bool draw = true;
    // Seconds until the next frame is due; 0 for a window in front, which keeps the
    // engine's own frame schedule.
    double wait = 0.0;
    // Wait in the event queue (true) or sleep to the frame's deadline (false).
    bool wakeOnEvents = false;
};

// The background's drawing rate: enough for a glance at a window beside another.
inline constexpr int backgroundFrameRate = 10;
// While out of sight the loop still turns a few times a second, so a stop signal or the
// save's schedule is not kept waiting.
inline constexpr int unseenFrameRate = 4;

// `sinceDrawn`: seconds since the last frame that was drawn.
FramePace framePace(const WindowView& view, int targetFrameRate, double sinceDrawn);

}  // namespace raft::render
