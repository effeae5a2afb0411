// The show's whole picture after 600 driven frames at 640 x 480, pinned by a hash: options and
// speed-ups that are off or invisible must leave every pixel as it was.
#include "ShowHarness.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

namespace {

// FNV-1a over the RGB bytes of the picture, rows top first.
uint64_t pictureHash(const qv::Surface8u& s)
{
    uint64_t hash = 1469598103934665603ull;
    for (int32_t y = 0; y < s.height(); ++y) {
        for (int32_t x = 0; x < s.width(); ++x) {
            const uint8_t* p = s.pixel(x, y);
            for (int c = 0; c < 3; ++c)
                hash = (hash ^ p[c]) * 1099511628211ull;
        }
    }
    return hash;
}

// The window's picture after `frames` driven frames, frame n drawn at n / framesPerSecond seconds.
uint64_t hashAfter(int frames, double framesPerSecond)
{
    qv::Surface8u last;
    auto show = std::make_unique<showtest::HookedShow>(640, 480);
    auto clock = std::make_shared<qv::app::DrivenClock>();
    show->beforeFrame = [&](showtest::HookedShow&, int frame) { clock->set(frame / framesPerSecond); };
    show->afterFrame = [&](showtest::HookedShow& s, int frame) {
        if (frame + 1 == frames) {
            last = s.readWindow();
            s.requestQuit();
        }
    };
    showtest::runShow(std::move(show), clock);
    EXPECT_EQ(last.width(), 640);
    EXPECT_EQ(last.height(), 480);
    const uint64_t hash = pictureHash(last);
    std::printf("picture hash %016" PRIx64 "\n", hash);
    return hash;
}

// Recorded from the show as it drew before any of the later options and speed-ups existed.
constexpr uint64_t kPictureAfter600Frames = 0x13b6179e16fbf0b1ull;

TEST(ShowGolden, PictureAfter600DrivenFramesIsUnchanged)
{
    EXPECT_EQ(hashAfter(600, 60.0), kPictureAfter600Frames);
}

// Recorded from the show while its feedback pass still drew from a copy of the whole picture.
// Half-second steps over the whole timeline take the feedback zoom through its whole swing
// (shrinking to nothing, turned over while negative, close to 1), which the first ten seconds
// never reach.
constexpr uint64_t kPictureOverTheTimeline = 0x322c4af26fe08294ull;

TEST(ShowGolden, PictureOverTheWholeTimelineIsUnchanged)
{
    EXPECT_EQ(hashAfter(700, 2.0), kPictureOverTheTimeline);
}

} // namespace
