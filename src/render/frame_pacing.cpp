#include "render/frame_pacing.hpp"

#include <algorithm>

namespace raft::render {

FramePace framePace(const WindowView& view, int targetFrameRate, double sinceDrawn) {
    if (!view.shown || view.minimised) {
        return {false, 1.0 / unseenFrameRate, true};
    }
    if (view.inFront) {
        return {true, 0.0, false};
    }
    const int rate =
        targetFrameRate > 0 ? std::min(targetFrameRate, backgroundFrameRate) : backgroundFrameRate;
    const double period = 1.0 / rate;
    // An event (the pointer passing over the window, say) runs a frame early: it is
    // played, but drawn only once a whole period has gone since the last drawing.
    if (sinceDrawn + 1e-3 < period) {
        return {false, period - sinceDrawn, true};
    }
    return {true, period, true};
}

}  // namespace raft::render
