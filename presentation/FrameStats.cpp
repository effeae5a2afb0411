// Frame timing for the live controls' overlay.
#include "presentation/FrameStats.h"

namespace quelvane {

void FrameStats::frameBegan(double seconds)
{
    if (!mStarts.empty())
        mLastFrameMs = (seconds - mStarts.back()) * 1000.0;
    mStarts.push_back(seconds);
    // Keep the starts of the last second: (seconds - 1, seconds].
    while (mStarts.front() <= seconds - 1.0)
        mStarts.pop_front();
}

void FrameStats::frameDrawn(double seconds)
{
    if (!mStarts.empty())
        mLastWorkMs = (seconds - mStarts.back()) * 1000.0;
}

} // namespace quelvane
