// The show's update with the real soundtrack playing: the half-second wait, and no change while
// the track is stopped or not capturing.
#include "presentation/Kiss.h"
#include "presentation/RaveRivadApp.h"

#include "app/Clock.h"
#include "audio/Output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using qv::app::DrivenClock;

namespace {

// Waits (in real time, the track plays on its own thread) until the track has published a capture.
bool waitForCapture(const qv::audio::TrackRef& track)
{
    // Polls up to 1000 times, 10 ms apart, so a track that never publishes a capture makes the
    // wait return false after about ten seconds instead of hanging the test.
    for (int i = 0; i < 1000; ++i) {
        if (track->latestCapture())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

TEST(ShowUpdate, WaitsHalfASecondThenAnalysesTheLatestCapture)
{
    quelvane::RaveRivadApp app(640, 480);
    auto clock = std::make_shared<DrivenClock>();
    app.setClock(clock);
    app.resetAnalysis();
    app.startSoundtrack();
    ASSERT_TRUE(app.soundtrack);
    ASSERT_TRUE(waitForCapture(app.soundtrack)) << "the soundtrack published no capture";

    // At 0.499 s, just short of the half-second wait, a capture is already published, yet update
    // must leave the capture, the analyser and the level history untouched.
    clock->set(0.499);
    app.update();
    EXPECT_FALSE(app.capture);
    EXPECT_FALSE(app.analyserMade);
    EXPECT_TRUE(app.levelHistory.empty());

    // At exactly 0.5 s the wait is over, so this single update takes the latest capture and builds
    // the analyser from it.
    clock->set(0.5);
    app.update();
    ASSERT_TRUE(app.capture);
    ASSERT_TRUE(app.analyserMade);
    // Captures hold whole decoded chunks: two MPEG frames of 1152 sample frames.
    EXPECT_EQ(app.analyser->sampleCount(), 2304);
    EXPECT_EQ(app.examinedCount, 1153);
    EXPECT_EQ(app.captureFrames, 2304);
    // One analysing update adds exactly one level history entry.
    EXPECT_EQ(app.levelHistory.size(), 1u);
}

TEST(ShowUpdate, NothingChangesWhileTheTrackIsNotCapturingOrStopped)
{
    quelvane::RaveRivadApp app(640, 480);
    auto clock = std::make_shared<DrivenClock>(0.0);
    app.setClock(clock);
    // The clock stands at 1.0 s before the reset, and the update after startSoundtrack below
    // analyses at that same time, so the wait does not hold back any update in this test; only the
    // track's state can.
    clock->set(1.0);
    app.resetAnalysis();

    // No soundtrack yet.
    app.update();
    // Without a soundtrack, update adds nothing.
    EXPECT_TRUE(app.levelHistory.empty());

    app.startSoundtrack();
    ASSERT_TRUE(waitForCapture(app.soundtrack));
    app.update();
    ASSERT_EQ(app.levelHistory.size(), 1u);
    // Snapshots of the capture, the peak gaps and the gap counter, so the two updates below can be
    // shown to change none of them.
    const auto capture = app.capture;
    const auto gaps = app.peakGaps;
    const int32_t counter = app.gapCounter;

    // A running track that has capture switched off: this update must change nothing.
    app.soundtrack->setCapture(false);
    app.update();
    // Capture is switched back on before halting, so the next update tests a stopped track on its
    // own.
    app.soundtrack->setCapture(true);
    app.soundtrack->halt();
    EXPECT_FALSE(app.soundtrack->isRunning());
    app.update();

    EXPECT_EQ(app.capture, capture);
    EXPECT_EQ(app.levelHistory.size(), 1u);
    EXPECT_EQ(app.peakGaps, gaps);
    EXPECT_EQ(app.gapCounter, counter);
}

TEST(ShowUpdate, StartSoundtrackReplacesTheTrackAndResetsThePeakState)
{
    quelvane::RaveRivadApp app(640, 480);
    app.resetAnalysis();
    app.startSoundtrack();
    // Holds a reference to the first track so its stopped, non-capturing state can still be
    // checked after it is replaced.
    const qv::audio::TrackRef first = app.soundtrack;
    // Peak state is set to non-default values so the second start can be seen to reset each one:
    // -1 for the first gap, an empty gap list, zero tempo and a zero counter.
    app.firstPeakGap = 12;
    app.peakGaps = {1, 2, 3};
    app.tempoEstimate = 5.0f;
    app.gapCounter = 9;
    app.startSoundtrack();
    EXPECT_NE(app.soundtrack, first);
    EXPECT_FALSE(first->isRunning());
    EXPECT_FALSE(first->isCapturing());
    EXPECT_TRUE(app.soundtrack->isRunning());
    EXPECT_TRUE(app.soundtrack->isCapturing());
    EXPECT_EQ(app.firstPeakGap, -1);
    EXPECT_TRUE(app.peakGaps.empty());
    EXPECT_EQ(app.tempoEstimate, 0.0f);
    EXPECT_EQ(app.gapCounter, 0);
}
