// The sound example run headless on a driven clock, its sound pulled from a manual device in step
// with the frames as a real device would play it: its bars move with the music (the kick comes
// every half second), freeze and turn grey while space pauses it, and move on after the next press.
#define main sound_example_main
#include "examples/sound/sound.cpp"
#undef main

#include "tests/examples/ExampleHarness.h"
#include "tests/support/SdlEvents.h"

#include "audio/DeviceManual.h"
#include "audio/OutputImplSdl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

using qv::Surface8u;
using qv::test::countPixels;
using qv::test::Hooked;

namespace {

using App = Hooked<SoundApp>;
constexpr int kBars = 32, kBarWidth = 20, kHeight = 360;

// What one picture shows: each bar's height in pixels, whether the bars are grey, the level line.
struct Picture {
    std::vector<int> bars;
    bool grey = false;
    int lineTop = kHeight, linePixels = 0;
};

bool isGreen(const uint8_t* p) { return p[1] > 200 && p[0] < 80 && p[2] < 130; }
bool isGrey(const uint8_t* p) { return p[0] > 100 && p[0] == p[1] && p[1] == p[2]; }
bool isLine(const uint8_t* p) { return p[0] > 200 && p[1] > 150 && p[2] < 100; }

Picture look(const Surface8u& s)
{
    Picture p;
    for (int b = 0; b < kBars; ++b) {
        const int x = b * kBarWidth + kBarWidth / 2;
        int h = 0;
        while (h < kHeight && (isGreen(s.pixel(x, kHeight - 1 - h)) || isGrey(s.pixel(x, kHeight - 1 - h))))
            ++h;
        p.bars.push_back(h);
        p.grey = p.grey || (h > 0 && isGrey(s.pixel(x, kHeight - 1)));
    }
    for (int y = 0; y < kHeight / 2; ++y)
        for (int x = 0; x < 640; ++x)
            if (isLine(s.pixel(x, y))) {
                ++p.linePixels;
                p.lineTop = std::min(p.lineTop, y);
            }
    return p;
}

int low(const Picture& p) { return p.bars[0] + p.bars[1] + p.bars[2] + p.bars[3]; }

// How alike a series is to itself `lag` frames later (Pearson's correlation).
double correlation(const std::vector<double>& v, int lag)
{
    const std::size_t n = v.size() - std::size_t(lag);
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ma += v[i];
        mb += v[i + lag];
    }
    ma /= n;
    mb /= n;
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ab += (v[i] - ma) * (v[i + lag] - mb);
        aa += (v[i] - ma) * (v[i] - ma);
        bb += (v[i + lag] - mb) * (v[i + lag] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

} // namespace

TEST(ExampleSound, BarsMoveWithTheMusicAndStopWhilePaused)
{
    constexpr int kPause = 150, kResume = 200, kEnd = 260;
    // The sound device is pulled for each frame's samples (44100 / 60 = 735) before its update,
    // once the track's worker has queued what it can: captures then depend on the frame alone.
    auto device = std::make_shared<qv::audio::DeviceManual>(2, 44100);
    auto output = std::make_shared<qv::audio::OutputImplSdl>(device);
    qv::audio::replaceOutputInstance(output);

    auto app = std::make_unique<App>();
    std::vector<Picture> pictures;
    std::vector<int16_t> sound(2 * 735);
    app->beforeFrame = [&](App& a, int frame) {
        device->renderFed(sound.data(), 735, [&] { output->waitForIdleTracks(); });
        output->waitForIdleTracks();
        if (frame == kPause || frame == kResume)
            qv::test::pushKey(a.windowId(), SDLK_SPACE);
        if (frame == kEnd)
            a.requestQuit();
    };
    app->afterFrame = [&](App& a, int) { pictures.push_back(look(a.readWindow())); };
    App::run(std::move(app));
    qv::audio::replaceOutputInstance(nullptr);
    ASSERT_EQ(pictures.size(), std::size_t(kEnd + 1));

    std::printf("frame: lowest four bars' heights, all 32 bars' pixels, level line's top\n");
    for (int f = 0; f <= kEnd; f += 10) {
        int lit = 0;
        for (int h : pictures[f].bars)
            lit += h * (kBarWidth - 4);
        std::printf("%3d: %3d %3d %3d %3d  %6d px  line top %3d%s\n", f, pictures[f].bars[0], pictures[f].bars[1],
                    pictures[f].bars[2], pictures[f].bars[3], lit, pictures[f].lineTop, pictures[f].grey ? "  grey" : "");
    }

    // Playing, the bars are green and keep changing; the level line is drawn.
    std::set<std::vector<int>> seen;
    for (int f = 10; f < kPause; ++f) {
        EXPECT_FALSE(pictures[f].grey) << "frame " << f;
        EXPECT_GT(pictures[f].linePixels, 0) << "frame " << f;
        seen.insert(pictures[f].bars);
    }
    std::printf("%zu different sets of bars in %d playing frames\n", seen.size(), kPause - 10);
    EXPECT_GT(seen.size(), std::size_t(kPause - 10) / 5);

    // With the music: the kick every half second (30 frames) makes the low bars jump in step.
    std::vector<double> lows;
    for (int f = 10; f < kPause; ++f)
        lows.push_back(low(pictures[f]));
    const double atBeat = correlation(lows, 30), offBeat = correlation(lows, 15);
    std::printf("low bars' correlation with themselves 30 frames later %.2f, 15 frames later %.2f\n", atBeat, offBeat);
    EXPECT_GT(atBeat, 0.5);
    EXPECT_GT(atBeat, offBeat + 0.3);

    // Paused (the space pushed during frame kPause arrives before the next one): grey, and nothing
    // moves, the level line included.
    for (int f = kPause + 1; f <= kResume; ++f) {
        EXPECT_TRUE(pictures[f].grey) << "frame " << f;
        EXPECT_EQ(pictures[f].bars, pictures[kPause].bars) << "frame " << f;
        EXPECT_EQ(pictures[f].lineTop, pictures[kPause].lineTop) << "frame " << f;
    }
    // Resumed: green, moving again.
    seen.clear();
    for (int f = kResume + 1; f <= kEnd; ++f) {
        EXPECT_FALSE(pictures[f].grey) << "frame " << f;
        seen.insert(pictures[f].bars);
    }
    EXPECT_GT(seen.size(), std::size_t(kEnd - kResume) / 5);
}
