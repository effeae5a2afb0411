// The show's picture read back from a headless 640 x 480 window at driven times.
#include "ShowHarness.h"

#include "presentation/SceneMath.h"

#include <gtest/gtest.h>

#include <cmath>

using qv::app::DrivenClock;
using showtest::HookedShow;

namespace {

constexpr int W = 640;
constexpr int H = 480;

int brightness(const qv::Surface8u& s, int x, int y)
{
    const uint8_t* p = s.pixel(x, y);
    return std::max({int(p[0]), int(p[1]), int(p[2])});
}

// Where ball `index` appears on the window. The starting rotation (zero quaternion) negates x
// and y, so after the translation by (-W/2, -H/2) a ring point p lands at (W/2 - p.x, H/2 - p.y)
// in the framebuffer; the framebuffer's first row is its bottom, and the show pass puts it at
// the top of the window, which mirrors y about the middle.
qv::Vec2f ballOnWindow(int index, float phase)
{
    const qv::Vec2f p = quelvane::ballCentre(index, phase, W, H);
    return qv::Vec2f(W / 2 - p.x, H / 2 + p.y);
}

// Runs the show for the given frame times and returns the window after the last one.
qv::Surface8u pictureAt(const std::vector<double>& times, float ballSize = 15.0f,
                        std::vector<qv::Surface8u>* everyFrame = nullptr,
                        std::function<void(HookedShow&, int)> tweak = nullptr)
{
    qv::Surface8u last;
    auto show = std::make_unique<HookedShow>(W, H);
    auto clock = std::make_shared<DrivenClock>();
    show->beforeFrame = [&](HookedShow& s, int frame) {
        clock->set(times[static_cast<size_t>(frame)]);
        if (frame == 0)
            s.ballSize = ballSize;
        if (tweak)
            tweak(s, frame);
    };
    show->afterFrame = [&](HookedShow& s, int frame) {
        last = s.readWindow();
        if (everyFrame)
            everyFrame->push_back(last);
        if (frame + 1 == static_cast<int>(times.size()))
            s.requestQuit();
    };
    showtest::runShow(std::move(show), clock);
    return last;
}

// Checks that the lit pixels are exactly the discs of the 200 balls at `phase` with `radius`.
void expectRing(const qv::Surface8u& pic, float phase, float radius)
{
    std::vector<qv::Vec2f> centres;
    for (int i = 0; i < quelvane::BALL_COUNT; ++i)
        centres.push_back(ballOnWindow(i, phase));
    float farthest = 0.0f;
    int lit = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (brightness(pic, x, y) < 12)
                continue;
            ++lit;
            float nearest = 1e9f;
            for (const qv::Vec2f& c : centres)
                nearest = std::min(nearest, std::hypot(x + 0.5f - c.x, y + 0.5f - c.y));
            ASSERT_LE(nearest, radius + 1.5f) << "lit pixel " << x << "," << y << " is no ball's";
            farthest = std::max(farthest, nearest);
        }
    }
    EXPECT_GE(farthest, radius - 1.5f) << "the balls are smaller than " << radius;
    for (const qv::Vec2f& c : centres) {
        if (c.x >= 1 && c.x < W - 1 && c.y >= 1 && c.y < H - 1) {
            EXPECT_GE(brightness(pic, int(c.x), int(c.y)), 20) << "ball at " << c.x << "," << c.y;
        }
    }
    EXPECT_GT(lit, 1000);
}

} // namespace

TEST(ShowPicture, FirstFrameBunchesTheBallsNearAngleZero)
{
    const qv::Surface8u pic = pictureAt({0.0});
    ASSERT_EQ(pic.width(), W);
    // All 200 balls sit on ball 0's place: the middle of the right edge, radius 15, nearly opaque.
    const qv::Vec2f c = ballOnWindow(0, 0.0f);
    EXPECT_FLOAT_EQ(c.x, float(W));
    EXPECT_FLOAT_EQ(c.y, float(H / 2));
    EXPECT_GE(brightness(pic, W - 2, H / 2), 240);
    EXPECT_GE(brightness(pic, W - 12, H / 2), 240);
    int lit = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (brightness(pic, x, y) == 0)
                continue;
            ++lit;
            ASSERT_LE(std::hypot(x + 0.5f - c.x, y + 0.5f - c.y), 16.5f) << x << "," << y;
        }
    }
    EXPECT_GT(lit, 300); // about half a disc of radius 15
}

TEST(ShowPicture, AtTenSecondsTheBallsLieOnTheEllipseAboutTheCentre)
{
    expectRing(pictureAt({10.0}), quelvane::scenePhase(10.0), 15.0f);
}

TEST(ShowPicture, BallSizeThirtyDoublesTheRadius)
{
    expectRing(pictureAt({10.0}, 30.0f), quelvane::scenePhase(10.0), 30.0f);
}

TEST(ShowPicture, FeedbackOffsetMovesTheCentreOfTheTurn)
{
    // Frame 0 at 1 s draws the whole ring and leaves a zoom of about 0.05 for frame 1; frame 1
    // adds no balls, so all it changes is the old picture shrunk about the centre of the turn.
    const double t0 = 1.0, t1 = 1.0 + 1.0 / 60.0;
    ASSERT_NEAR(quelvane::feedbackZoom(quelvane::scenePhase(t0)), 0.053, 0.005);
    auto centreOfChange = [&](float dx, float dy) {
        std::vector<qv::Surface8u> frames;
        pictureAt({t0, t1}, 15.0f, &frames, [&](HookedShow& s, int frame) {
            s.sceneFeedback.x = dx;
            s.sceneFeedback.y = dy;
            if (frame == 1)
                s.ballSize = 0.0f;
        });
        EXPECT_EQ(frames.size(), 2u);
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                if (std::abs(brightness(frames[1], x, y) - brightness(frames[0], x, y)) > 8) {
                    sx += x + 0.5;
                    sy += y + 0.5;
                    ++n;
                }
            }
        }
        EXPECT_GT(n, 20);
        return qv::Vec2f(float(sx / std::max(n, 1)), float(sy / std::max(n, 1)));
    };
    const qv::Vec2f still = centreOfChange(0, 0);
    EXPECT_NEAR(still.x, W / 2, 3.0);
    EXPECT_NEAR(still.y, H / 2, 3.0);
    // The offset moves the centre by that many pixels (y mirrored on the window, as the ring is).
    const qv::Vec2f moved = centreOfChange(40, 30);
    EXPECT_NEAR(moved.x - still.x, 40.0, 5.0);
    EXPECT_NEAR(moved.y - still.y, -30.0, 5.0);
}

TEST(ShowPicture, AWindowOfAnotherSizeShowsTheWholePictureStretched)
{
    // The mode is 640 x 480 but the window came out 960 x 600: the picture is made at 640 x 480
    // and stretched over the window, so ball 0 still sits at the middle of the right edge.
    qv::Surface8u pic;
    auto show = std::make_unique<HookedShow>(W, H);
    show->windowWidthOverride = 960;
    show->windowHeightOverride = 600;
    show->afterFrame = [&](HookedShow& s, int) {
        pic = s.readWindow();
        s.requestQuit();
    };
    showtest::runShow(std::move(show), std::make_shared<DrivenClock>());
    ASSERT_EQ(pic.width(), 960);
    ASSERT_EQ(pic.height(), 600);
    EXPECT_GE(brightness(pic, 957, 300), 240);
    EXPECT_GE(brightness(pic, 945, 300), 240);
    int lit = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 960; ++x) {
            if (brightness(pic, x, y) == 0)
                continue;
            ++lit;
            // A disc of radius 15 stretched by 1.5 across and 1.25 down.
            const float dx = (x + 0.5f - 960.0f) / 1.5f, dy = (y + 0.5f - 300.0f) / 1.25f;
            ASSERT_LE(std::hypot(dx, dy), 16.5f) << x << "," << y;
        }
    }
    EXPECT_GT(lit, 500);
}
