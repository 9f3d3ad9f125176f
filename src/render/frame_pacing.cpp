#include "render/frame_pacing.hpp"

#include <algorithm>

namespace raft::render {

namespace {

FramePace drawing(const WindowView& view, int targetFrameRate, double sinceDrawn) {
    if (!view.shown || view.minimised) {
        return {true, false, 1.0 / unseenFrameRate, true};
    }
    if (view.inFront) {
        return {true, true, 0.0, false};
    }
    const int rate =
        targetFrameRate > 0 ? std::min(targetFrameRate, backgroundFrameRate) : backgroundFrameRate;
    const double period = 1.0 / rate;
    // An event (the pointer passing over the window, say) runs a frame early: it is
    // played, but drawn only once a whole period has gone since the last drawing.
    if (sinceDrawn + 1e-3 < period) {
        return {true, false, period - sinceDrawn, true};
    }
    return {true, true, period, true};
}

}  // namespace

FramePace framePace(const FrameClock& clock) {
    FramePace pace = drawing(clock.view, clock.targetFrameRate, clock.sinceDrawn);
    if (!clock.animationFrames) {
        return pace;
    }
    pace.owed = clock.owed;
    if (clock.targetFrameRate <= 0 || !clock.sinceCalled) {
        return pace;
    }
    // A display faster than the game's frame rate skips animation frames, so the game keeps
    // its pace; a slower one, or a page the browser held back, is not caught up frame by
    // frame.
    const double period = 1.0 / clock.targetFrameRate;
    pace.owed = std::min(clock.owed + *clock.sinceCalled, 2.0 * period);
    // A little early is on time, as the browser's ticks wander; what was early is owed
    // back, so the frames average the game's rate on any display.
    if (pace.owed < 0.75 * period) {
        pace.play = false;
        pace.draw = false;  // the canvas keeps the frame it has
        return pace;
    }
    pace.owed = std::max(pace.owed - period, -0.5 * period);
    return pace;
}

}  // namespace raft::render
