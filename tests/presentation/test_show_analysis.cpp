// Tests of the show's per-frame sound analysis with captures made up for the test.
#include "presentation/Kiss.h"
#include "presentation/RaveRivadApp.h"

#include "audio/PcmBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

using qv::audio::PcmBufferT;
using quelvane::RaveRivadApp;

namespace {

// A mono capture of `frames` frames whose samples are zero except the given ones.
std::shared_ptr<PcmBufferT> monoCapture(uint32_t frames, const std::map<int, float>& values, float fill = 0.0f)
{
    std::vector<float> samples(frames, fill);
    for (const auto& kv : values) {
        samples[static_cast<size_t>(kv.first)] = kv.second;
    }
    auto capture = std::make_shared<PcmBufferT>(2500, 1, true);
    capture->appendInterleaved(samples.data(), frames);
    return capture;
}

// An application in the state setup leaves the analysis in.
std::unique_ptr<RaveRivadApp> freshApp()
{
    auto app = std::make_unique<RaveRivadApp>(640, 480);
    app->resetAnalysis();
    return app;
}

} // namespace

TEST(ShowAnalysis, PeakRules)
{
    // 40 mono frames: N = 40, indices 0 ... 20 are examined.
    struct Case {
        const char* what;
        std::map<int, float> values;
        int32_t firstPeakGap;
        std::vector<int32_t> gaps;
    };
    const Case cases[] = {
        {"a lone value above the threshold", {{10, 0.5f}}, 10, {}},
        {"a value equal to a neighbour", {{10, 0.5f}, {12, 0.5f}}, -1, {}},
        {"a value just below the threshold", {{10, 0.0999f}}, -1, {}},
        {"a value at the threshold", {{10, 0.1f}}, 10, {}},
        {"index 0 sees indices 1 to 5 only", {{0, 0.5f}, {6, 0.9f}}, 0, {6}},
        {"index 0 loses to index 5", {{0, 0.5f}, {5, 0.9f}}, 5, {}},
        {"index 3 sees 0 to 2 and 4 to 8", {{3, 0.5f}, {9, 0.9f}}, 3, {6}},
        {"index 3 loses to index 8", {{3, 0.5f}, {8, 0.6f}}, 8, {}},
        {"six below count as neighbours", {{10, 0.5f}, {4, 0.6f}}, 4, {}},
        {"the last examined index is never a neighbour", {{15, 0.5f}, {20, 0.9f}}, 15, {5}},
        {"values past the examined indices are ignored", {{30, 0.9f}}, -1, {}},
    };
    for (const Case& c : cases) {
        auto app = freshApp();
        auto capture = monoCapture(40, c.values);
        app->analyseBlock(capture->interleavedSamples(), 768);
        EXPECT_EQ(app->examinedCount, 21) << c.what;
        EXPECT_EQ(app->firstPeakGap, c.firstPeakGap) << c.what;
        EXPECT_EQ(app->peakGaps, c.gaps) << c.what;
    }
}

TEST(ShowAnalysis, AnalyserIsMadeOnceFromTheFirstCapture)
{
    auto app = freshApp();
    EXPECT_FALSE(app->analyser);
    // 2500 stereo frames: N = 2500, the first 2500 interleaved values (1250 frames).
    auto stereo = std::make_shared<PcmBufferT>(2500, 2, true);
    std::vector<float> samples(5000, 0.0f);
    samples[2000] = 0.7f; // frame 1000, left
    samples[3000] = 0.9f; // frame 1500: beyond the N values the analyser takes
    stereo->appendInterleaved(samples.data(), 2500);
    app->analyseBlock(stereo->interleavedSamples(), 768);
    ASSERT_TRUE(app->analyserMade);
    ASSERT_TRUE(app->analyser);
    EXPECT_EQ(app->analyser->sampleCount(), 2500);
    EXPECT_EQ(app->analyser->bandHigh(), 0.2f);
    EXPECT_EQ(app->examinedCount, 1251);
    EXPECT_EQ(app->captureFrames, 2500);
    EXPECT_EQ(app->firstPeakGap, -1); // index 2000 is past the examined 0 ... 1250

    // A later, shorter capture keeps N.
    auto analyser = app->analyser;
    auto shorter = monoCapture(2304, {{100, 0.5f}});
    app->analyseBlock(shorter->interleavedSamples(), 768);
    EXPECT_EQ(app->analyser, analyser);
    EXPECT_EQ(app->analyser->sampleCount(), 2500);
    EXPECT_EQ(app->captureFrames, 2304);
    EXPECT_EQ(app->firstPeakGap, 1251 + 100);
}

TEST(ShowAnalysis, FirstPeakOnlySetsFirstPeakGapAndTempoNeedsTwoGaps)
{
    auto app = freshApp();
    // 2000 mono frames: indices 0 ... 1000 examined.
    app->analyseBlock(monoCapture(2000, {{7, 0.5f}})->interleavedSamples(), 768);
    EXPECT_EQ(app->firstPeakGap, 7);
    EXPECT_TRUE(app->peakGaps.empty());
    EXPECT_EQ(app->tempoEstimate, 0.0f);

    // One gap, counted across the frame boundary: (1001 - 7) + 341.
    app->analyseBlock(monoCapture(2000, {{341, 0.5f}})->interleavedSamples(), 768);
    EXPECT_EQ(app->peakGaps, std::vector<int32_t>({994 + 341}));
    EXPECT_EQ(app->tempoEstimate, 0.0f);

    // A second gap, (1001 - 341) + 741, and with it the first estimate.
    app->analyseBlock(monoCapture(2000, {{741, 0.5f}})->interleavedSamples(), 768);
    EXPECT_EQ(app->peakGaps, std::vector<int32_t>({1335, 660 + 741}));
    EXPECT_EQ(app->tempoEstimate, static_cast<float>(44100.0 / ((1335.0 + 1401.0) / 2.0) * 60.0 / 1000.0));
}

TEST(ShowAnalysis, GapsAveraging441GiveTempo6)
{
    auto app = freshApp();
    // Peaks at 0, 400 and 882: gaps 400 and 482, mean 441.
    app->analyseBlock(monoCapture(2000, {{0, 0.5f}, {400, 0.5f}, {882, 0.5f}})->interleavedSamples(), 768);
    EXPECT_EQ(app->firstPeakGap, 0);
    EXPECT_EQ(app->peakGaps, std::vector<int32_t>({400, 482}));
    EXPECT_EQ(app->tempoEstimate, 6.0f);

    // After the peak state is reset (as a restart of the soundtrack does), only new gaps count.
    app->peakGaps.clear();
    app->firstPeakGap = -1;
    app->gapCounter = 0;
    app->analyseBlock(monoCapture(2000, {{0, 0.5f}, {100, 0.5f}, {400, 0.5f}})->interleavedSamples(), 768);
    EXPECT_EQ(app->peakGaps, std::vector<int32_t>({100, 300}));
    EXPECT_EQ(app->tempoEstimate, static_cast<float>(44100.0 / 200.0 * 60.0 / 1000.0));
}

TEST(ShowAnalysis, TempoSumsTheWholeListEveryFrameWrappingAt32Bits)
{
    // The estimate from the list as it stands: its 32-bit sum wraps, a sum of 0 or less gives 0.
    const auto tempoOf = [](const std::vector<int32_t>& gaps, float previous) {
        if (gaps.size() < 2)
            return previous;
        uint32_t wrapped = 0;
        for (int32_t g : gaps)
            wrapped += static_cast<uint32_t>(g);
        const int32_t sum = static_cast<int32_t>(wrapped);
        if (sum <= 0)
            return 0.0f;
        return static_cast<float>(44100.0 / (static_cast<double>(sum) / static_cast<double>(gaps.size())) * 60.0 / 1000.0);
    };
    struct Case {
        const char* what;
        std::vector<int32_t> preset; // the list before the first frame
    };
    const Case cases[] = {
        {"an empty list", {}},
        {"a sum that wraps to a negative value", {0x7FFFFFFF, 0x7FFFFFFF}},
        {"a sum that wraps past zero", {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 5}},
    };
    for (const Case& c : cases) {
        auto app = freshApp();
        app->peakGaps = c.preset;
        for (int frame = 0; frame < 60; ++frame) {
            if (frame == 40) {
                app->peakGaps.clear(); // as a restart of the soundtrack does
                app->firstPeakGap = -1;
                app->gapCounter = 0;
            }
            const int at = (frame * 379) % 1000;
            app->analyseBlock(monoCapture(2000, {{at, 0.5f}, {(at + 500) % 1000, 0.5f}})->interleavedSamples(), 768);
            const float before = app->tempoEstimate;
            EXPECT_EQ(app->tempoEstimate, tempoOf(app->peakGaps, before)) << c.what << ", frame " << frame;
        }
        EXPECT_GT(app->peakGaps.size(), 10u) << c.what;
    }
}

TEST(ShowAnalysis, LevelAndItsHistory)
{
    auto app = freshApp();
    // A constant 0.5 block of 2000 frames: indices i < 250 have 8 i < 2000.
    auto capture = monoCapture(2000, {}, 0.5f);
    app->analyseBlock(capture->interleavedSamples(), 768);
    ASSERT_EQ(app->levelHistory.size(), 1u);
    EXPECT_FLOAT_EQ(app->levelHistory[0], 250.0f * 2.0f * 0.5f * 0.5f / 1001.0f);

    // 768 / 8 = 96: the history never holds 96 entries.
    for (int i = 0; i < 300; ++i) {
        app->analyseBlock(capture->interleavedSamples(), 768);
        ASSERT_LE(app->levelHistory.size(), 95u);
    }
    EXPECT_EQ(app->levelHistory.size(), 95u);

    // A smaller window trims the history on the next frame.
    app->analyseBlock(capture->interleavedSamples(), 200);
    EXPECT_EQ(app->levelHistory.size(), 24u);

    // A window below 8 pixels leaves no room at all, without looping forever.
    app->analyseBlock(capture->interleavedSamples(), 7);
    EXPECT_TRUE(app->levelHistory.empty());
}

TEST(ShowAnalysis, EmptyCaptureBeforeAnyAnalysisAppendsAnUndefinedLevel)
{
    auto app = freshApp();
    auto empty = std::make_shared<PcmBufferT>(2500, 2, true);
    app->analyseBlock(empty->interleavedSamples(), 768);
    EXPECT_FALSE(app->analyserMade);
    ASSERT_EQ(app->levelHistory.size(), 1u);
    EXPECT_TRUE(std::isnan(app->levelHistory[0]));
}

TEST(ShowAnalysis, EmptyCaptureReusesTheLastAnalysedBlock)
{
    auto app = freshApp();
    {
        auto capture = monoCapture(2000, {{5, 0.5f}}, 0.25f);
        app->analyseBlock(capture->interleavedSamples(), 768);
        // The capture is dropped here, as update() drops it when the next one comes.
    }
    const float first = app->levelHistory.back();
    const int32_t counter = app->gapCounter;
    auto empty = std::make_shared<PcmBufferT>(2500, 1, true);
    app->analyseBlock(empty->interleavedSamples(), 768);
    ASSERT_EQ(app->levelHistory.size(), 2u);
    EXPECT_EQ(app->levelHistory.back(), first);
    EXPECT_EQ(app->gapCounter, counter); // no scan on a frame without samples
    EXPECT_EQ(app->captureFrames, 2000);
}
