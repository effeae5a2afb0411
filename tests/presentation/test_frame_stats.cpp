// The overlay's frame timing: frames counted over the last second, frame interval and work time.
#include "presentation/FrameStats.h"

#include <gtest/gtest.h>

using quelvane::FrameStats;

TEST(FrameStats, CountsTheFramesOfTheLastSecondAndTimesTheLastFrame)
{
    FrameStats stats;
    EXPECT_EQ(stats.framesInLastSecond(), 0);
    stats.frameBegan(10.0);
    EXPECT_EQ(stats.framesInLastSecond(), 1);
    EXPECT_EQ(stats.lastFrameMs(), 0.0) << "no interval before the second frame";
    stats.frameDrawn(10.004);
    EXPECT_NEAR(stats.lastWorkMs(), 4.0, 1e-9);

    // Two seconds at 50 frames per second: exactly the last 50 starts lie within one second.
    for (int i = 1; i <= 100; ++i)
        stats.frameBegan(10.0 + i * 0.02);
    EXPECT_EQ(stats.framesInLastSecond(), 50);
    EXPECT_NEAR(stats.lastFrameMs(), 20.0, 1e-6);

    // After a stall of two seconds only the new frame counts.
    stats.frameBegan(14.0);
    EXPECT_EQ(stats.framesInLastSecond(), 1);
    EXPECT_NEAR(stats.lastFrameMs(), 2000.0, 1e-6);
}
