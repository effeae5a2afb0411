// The basic example run on a real X server (Xvfb), for a window that really changes size: the clock moves its dot, the input it receives is drawn, a
// resize moves its frame, Escape ends it.
#define main basic_example_main
#include "examples/basic/basic.cpp"
#undef main

#include "tests/examples/ExampleHarness.h"
#include "tests/support/SdlEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

using qv::Surface8u;
using qv::test::countPixels;
using qv::test::Hooked;

namespace {

bool isOrange(const uint8_t* p) { return p[0] > 200 && p[1] > 100 && p[1] < 180 && p[2] < 60; }
bool isBlue(const uint8_t* p) { return p[0] < 80 && p[1] > 170 && p[2] > 220; }
bool isGreen(const uint8_t* p) { return p[0] > 100 && p[0] < 160 && p[1] > 220 && p[2] > 100 && p[2] < 160; }
bool isText(const uint8_t* p) { return p[0] > 120 && p[0] == p[1] && p[1] == p[2]; }

// Pixels of a colour and their centre.
struct Blob {
    int count = 0;
    double x = 0.0, y = 0.0;
};

Blob findBlob(const Surface8u& s, bool (*test)(const uint8_t*))
{
    Blob b;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (test(s.pixel(x, y))) {
                ++b.count;
                b.x += x + 0.5;
                b.y += y + 0.5;
            }
    if (b.count > 0) {
        b.x /= b.count;
        b.y /= b.count;
    }
    return b;
}

// Lit text pixels in the band of text line i (0 first): baselines 32, 60, 88, ...
int textInLine(const Surface8u& s, int line)
{
    const int baseline = 32 + 28 * line;
    return countPixels(s, 0, baseline - 20, 320, baseline + 6, isText);
}

// Pixels of text line i that differ between two pictures.
int lineChange(const Surface8u& a, const Surface8u& b, int line)
{
    const int baseline = 32 + 28 * line;
    int n = 0;
    for (int y = baseline - 20; y < baseline + 6; ++y)
        for (int x = 0; x < 320; ++x)
            n += std::memcmp(a.pixel(x, y), b.pixel(x, y), 3) != 0 ? 1 : 0;
    return n;
}

} // namespace

TEST(ExampleBasic, ClockInputResizeAndEscapeShowInThePicture)
{
    using App = Hooked<BasicApp>;
    auto app = std::make_unique<App>();
    Surface8u quiet, later, input, resized;
    int lastFrame = -1, resizedAt = -1, escapeAt = -1;
    app->beforeFrame = [&](App& a, int frame) {
        const uint32_t window = a.windowId();
        if (frame == 11) {
            qv::test::pushMouse(window, SDL_MOUSEMOTION, 500, 120);
            qv::test::pushMouse(window, SDL_MOUSEBUTTONDOWN, 500, 120);
            qv::test::pushMouse(window, SDL_MOUSEBUTTONUP, 500, 120);
            qv::test::pushMouse(window, SDL_MOUSEWHEEL, 500, 120);
            qv::test::pushMouse(window, SDL_MOUSEWHEEL, 500, 120);
            qv::test::pushKey(window, SDLK_a);
        } else if (frame == 20) {
            a.changeWindowSize(800, 600); // the window system answers with a resize event
        } else if (resizedAt < 0 && frame > 20) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2)); // real time for the X server
        } else if (resizedAt >= 0 && escapeAt < 0) {
            escapeAt = frame;
            qv::test::pushKey(window, SDLK_ESCAPE);
        }
        if (frame == 5000)
            a.requestQuit(); // neither the resize nor Escape came
    };
    app->afterFrame = [&](App& a, int frame) {
        lastFrame = frame;
        if (frame == 10)
            quiet = a.readWindow();
        else if (frame == 12)
            input = a.readWindow();
        else if (frame == 19)
            later = a.readWindow();
        else if (frame > 20 && resizedAt < 0 && a.windowWidth() == 800) {
            resizedAt = frame;
            resized = a.readWindow();
        }
    };
    App::run(std::move(app));

    // Escape, pushed during a frame, arrives in the next pass, which ends the run without drawing.
    ASSERT_GT(resizedAt, 20) << "no resize event";
    EXPECT_EQ(lastFrame, escapeAt);

    // The dot turns 2 radians a second about the centre, 100 pixels out.
    for (const auto& [picture, frame] : {std::pair{&quiet, 10}, std::pair{&later, 19}}) {
        const double angle = frame / 60.0 * 2.0;
        const Blob dot = findBlob(*picture, isOrange);
        std::printf("frame %d: orange dot of %d pixels at (%.1f, %.1f)\n", frame, dot.count, dot.x, dot.y);
        EXPECT_NEAR(dot.count, M_PI * 12 * 12, 40);
        EXPECT_NEAR(dot.x, 320 + 100 * std::cos(angle), 1.0);
        EXPECT_NEAR(dot.y, 240 + 100 * std::sin(angle), 1.0);
    }

    // The mouse disc sits where the mouse went, two wheel notches added to its radius (16 + 2 * 4).
    const Blob disc = findBlob(input, isBlue);
    std::printf("mouse disc of %d pixels at (%.1f, %.1f)\n", disc.count, disc.x, disc.y);
    EXPECT_NEAR(disc.count, M_PI * 24 * 24, 80);
    EXPECT_NEAR(disc.x, 500.0, 1.0);
    EXPECT_NEAR(disc.y, 120.0, 1.0);

    // The lines for the key (with the callback's count), the button and the wheel changed; the
    // window line did not.
    for (int line = 0; line < 5; ++line)
        std::printf("text line %d: %d lit pixels before the input, %d after, %d differ\n", line,
                    textInLine(quiet, line), textInLine(input, line), lineChange(quiet, input, line));
    EXPECT_GT(textInLine(input, 1), textInLine(quiet, 1)) << "key 97 'a'   (1 keys)";
    EXPECT_GT(textInLine(input, 2), textInLine(quiet, 2)) << "button 1 at 500, 120";
    EXPECT_GT(lineChange(quiet, input, 3), 10) << "wheel 2";
    EXPECT_EQ(lineChange(quiet, input, 4), 0);

    // The green frame runs along the edges of the size last received: 640 x 480, then 800 x 600.
    EXPECT_TRUE(isGreen(quiet.pixel(1, 240)) && isGreen(quiet.pixel(638, 240)) && isGreen(quiet.pixel(320, 478)));
    ASSERT_EQ(resized.width(), 800);
    ASSERT_EQ(resized.height(), 600);
    EXPECT_TRUE(isGreen(resized.pixel(798, 300)) && isGreen(resized.pixel(400, 598)) && isGreen(resized.pixel(1, 300)));
    EXPECT_FALSE(isGreen(resized.pixel(638, 240)));
}
