// Frame timing for the live controls' overlay: frames over the last second, the last frame's
// interval and the time its update and draw took. Times are seconds on any steady clock.
#pragma once

#include <cstdint>
#include <deque>

namespace quelvane {

class FrameStats {
public:
    // A frame begins at `seconds` (before its update).
    void frameBegan(double seconds);
    // The frame that began last has finished its update and draw at `seconds`.
    void frameDrawn(double seconds);

    // Frames that began in the second up to the latest one, that one included.
    int32_t framesInLastSecond() const { return int32_t(mStarts.size()); }
    // Milliseconds between the starts of the last two frames; 0 before the second frame.
    double lastFrameMs() const { return mLastFrameMs; }
    // Milliseconds the last finished frame spent in update and draw; 0 before the first.
    double lastWorkMs() const { return mLastWorkMs; }

private:
    std::deque<double> mStarts;
    double mLastFrameMs = 0.0;
    double mLastWorkMs = 0.0;
};

} // namespace quelvane
