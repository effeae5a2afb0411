// The feedback example run headless: the dot and its trail through the two framebuffers, the
// caption's pixels, the panel on screen, and drags on the panel's two fields changing the picture.
#define main feedback_example_main
#include "examples/feedback/feedback.cpp"
#undef main

#include "tests/examples/ExampleHarness.h"
#include "tests/support/SdlEvents.h"

#include "params/TweakBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

using qv::Surface8u;
using qv::test::countPixels;
using qv::test::Hooked;

namespace {

using App = Hooked<FeedbackApp>;

// Where the example's dot is at a time.
qv::Vec2f dotAt(double t)
{
    return {float(320.0 + 200.0 * std::sin(t * 1.3)), float(240.0 + 150.0 * std::sin(t * 2.1))};
}

// Where a point drawn k frames ago has been carried by k feedback passes of a zoom and turn.
qv::Vec2f carried(qv::Vec2f p, int k, double zoom, double turnDegrees)
{
    const double a = k * turnDegrees * M_PI / 180.0, z = std::pow(zoom, k);
    const double dx = p.x - 320.0, dy = p.y - 240.0;
    return {float(320.0 + z * (dx * std::cos(a) - dy * std::sin(a))), float(240.0 + z * (dx * std::sin(a) + dy * std::cos(a)))};
}

// How far the trail in the picture of frame `frame` is from what a zoom and turn make of the
// dot's path, as the root mean squared error in red levels. The points looked at are where the
// dot of k frames ago (2 to 40, drawn no earlier than frame `since`) has been carried; each
// shows the newest carried dot that covers it (each new dot is drawn over the old picture),
// dimmed by 0.94 per pass. Points off the picture, under the panel or the caption, or within a
// pixel and a half of a dot's edge are left out; with fewer than 8 left there is no fit.
double trailError(const Surface8u& s, int frame, int since, double zoom, double turn)
{
    double sum = 0.0;
    int n = 0;
    for (int k = 2; k <= 40 && frame - k >= since; ++k) {
        const qv::Vec2f p = carried(dotAt((frame - k) / 60.0), k, zoom, turn);
        if (p.x < 0 || p.x >= 640 || p.y < 0 || p.y >= 480 || (p.x < 260 && p.y < 110) || (p.x < 500 && p.y > 380))
            continue;
        int newest = -1;
        for (int j = 0; j <= k && newest < 0; ++j) {
            const qv::Vec2f q = carried(dotAt((frame - j) / 60.0), j, zoom, turn);
            const double edge = std::hypot(p.x - q.x, p.y - q.y) - 10.0 * std::pow(zoom, j);
            if (std::abs(edge) < 1.5)
                break;
            if (edge < 0)
                newest = j;
        }
        if (newest < 0)
            continue;
        const double miss = s.pixel(int(p.x), int(p.y))[0] - 255.0 * std::pow(0.94, newest);
        sum += miss * miss;
        ++n;
    }
    return n >= 8 ? std::sqrt(sum / n) : 1e9;
}

// The zoom (1 to 1.1 by 0.001) and turn (0 to 8 degrees by 0.05) whose trail fits best.
struct Fit {
    double zoom = 0.0, turn = 0.0, error = 1e9;
};
Fit fitTrail(const Surface8u& s, int frame, int since)
{
    Fit best;
    for (int z = 0; z <= 100; ++z)
        for (int t = 0; t <= 160; ++t) {
            const double e = trailError(s, frame, since, 1.0 + z * 0.001, t * 0.05);
            if (e < best.error)
                best = {1.0 + z * 0.001, t * 0.05, e};
        }
    return best;
}

bool isDot(const uint8_t* p) { return p[0] > 240 && p[1] > 130 && p[2] > 20 && p[2] < 90; }
bool isCaption(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }

// Pixels of its colour around where the clock puts the dot in a frame.
int dotPixels(const Surface8u& s, int frame)
{
    const qv::Vec2f d = dotAt(frame / 60.0);
    return countPixels(s, int(d.x) - 14, int(d.y) - 14, int(d.x) + 14, int(d.y) + 14, isDot);
}

} // namespace

TEST(ExampleFeedback, DotTrailCaptionPanelAndLiveValues)
{
    // Three pictures 50 frames apart: with the panel's starting values, after a drag on the zoom
    // field, after a drag on the turn field (all trails stay on the picture then).
    constexpr int kStill = 90, kZoomed = 140, kTurned = 190;
    auto app = std::make_unique<App>();
    Surface8u still, zoomed, turned;
    int fx = 0, fy = 0;
    // Each drag: onto the field's middle, press, 10 pixels to the right, release.
    auto drag = [&](App& a, int step, const char* field) {
        const uint32_t window = a.windowId();
        if (step == 0) {
            int r[4] = {};
            ASSERT_EQ(qv::params::TwGetParam(qv::params::TwGetBarByName("feedback"), field, "rect",
                                             qv::params::TW_PARAM_INT32, 4, r), 4);
            fx = (r[0] + r[2]) / 2;
            fy = (r[1] + r[3]) / 2;
            qv::test::pushMouse(window, SDL_MOUSEMOTION, fx, fy);
        } else if (step == 1) {
            qv::test::pushMouse(window, SDL_MOUSEBUTTONDOWN, fx, fy);
        } else if (step == 2) {
            qv::test::pushMouse(window, SDL_MOUSEMOTION, fx + 10, fy, SDL_BUTTON_LMASK);
        } else if (step == 3) {
            qv::test::pushMouse(window, SDL_MOUSEBUTTONUP, fx + 10, fy);
        }
    };
    app->beforeFrame = [&](App& a, int frame) {
        if (frame > kStill && frame <= kStill + 4)
            drag(a, frame - kStill - 1, "zoom");
        else if (frame > kZoomed && frame <= kZoomed + 4)
            drag(a, frame - kZoomed - 1, "turn");
    };
    app->afterFrame = [&](App& a, int frame) {
        if (frame == kStill)
            still = a.readWindow();
        else if (frame == kZoomed)
            zoomed = a.readWindow();
        else if (frame == kTurned) {
            turned = a.readWindow();
            a.requestQuit();
        }
    };
    App::run(std::move(app));
    ASSERT_EQ(turned.width(), 640);
    ASSERT_EQ(turned.height(), 480);

    // The dot is where the clock puts it in every picture.
    for (const auto& [picture, frame] : {std::pair{&still, kStill}, std::pair{&zoomed, kZoomed}, std::pair{&turned, kTurned}}) {
        std::printf("frame %d: %d dot pixels\n", frame, dotPixels(*picture, frame));
        EXPECT_GT(dotPixels(*picture, frame), 250) << "frame " << frame;
    }

    // The trail is the dot's path as the panel's starting values carry it: zoom 1.02, turn 2 degrees.
    const Fit fit = fitTrail(still, kStill, 0);
    std::printf("frame %d: the trail fits zoom %.3f, turn %.2f degrees (error %.1f red levels)\n", kStill, fit.zoom,
                fit.turn, fit.error);
    EXPECT_NEAR(fit.zoom, 1.02, 0.0015);
    EXPECT_NEAR(fit.turn, 2.0, 0.075);
    EXPECT_LT(fit.error, 12.0);

    // Dragging a field to the right raises its value from that frame on: the trail drawn since
    // follows the new value, the other one kept.
    const Fit afterZoom = fitTrail(zoomed, kZoomed, kStill + 5);
    const Fit afterTurn = fitTrail(turned, kTurned, kZoomed + 5);
    std::printf("frame %d, zoom dragged: the trail fits zoom %.3f, turn %.2f (error %.1f)\n", kZoomed, afterZoom.zoom,
                afterZoom.turn, afterZoom.error);
    std::printf("frame %d, turn dragged: the trail fits zoom %.3f, turn %.2f (error %.1f)\n", kTurned, afterTurn.zoom,
                afterTurn.turn, afterTurn.error);
    EXPECT_GT(afterZoom.zoom, 1.025);
    EXPECT_NEAR(afterZoom.turn, 2.0, 0.075);
    EXPECT_LT(afterZoom.error, 12.0);
    EXPECT_NEAR(afterTurn.zoom, afterZoom.zoom, 0.0015);
    EXPECT_GT(afterTurn.turn, 2.2);
    EXPECT_LT(afterTurn.error, 12.0);

    // The caption in white along the bottom; nothing as bright anywhere else outside the panel.
    const int caption = countPixels(still, 0, 380, 640, 480, isCaption);
    const int elsewhere = countPixels(still, 260, 0, 640, 380, isCaption);
    std::printf("caption: %d white pixels, %d elsewhere\n", caption, elsewhere);
    EXPECT_GT(caption, 2000);
    EXPECT_EQ(elsewhere, 0);

    // The panel is on screen: its title bar and fields cover its corner of the picture, and the
    // values it shows changed with the drags.
    const int panel = countPixels(still, 16, 16, 256, 100, [](const uint8_t* p) { return p[2] > 40 && p[2] > p[0]; });
    std::printf("panel: %d bluish pixels of %d\n", panel, 240 * 84);
    EXPECT_GT(panel, 240 * 84 / 2);
    int changedValues = 0;
    for (int y = 40; y < 95; ++y)
        for (int x = 110; x < 250; ++x)
            changedValues += std::memcmp(still.pixel(x, y), turned.pixel(x, y), 3) != 0 ? 1 : 0;
    EXPECT_GT(changedValues, 50);
}
