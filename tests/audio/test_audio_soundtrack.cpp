// The embedded soundtrack through the whole audio layer: the registry with an empty path hint,
// a track on a manual device, its captures, seeking, and the samples against libmpg123 itself.
#include "AudioTestSupport.h"

#include "app/Resources.h"
#include "audio/IoRegistrar.h"
#include "audio/OutputImplSdl.h"
#include "audio/SourceFileMpg123.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

using namespace qv;
using namespace qv::audio;
using namespace qvtest;

namespace {

float captured(int16_t s) { return float((double(s) / 32767.0 + 1.0) * 0.5); }

class Soundtrack : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        data = new DataSourceRef(app::loadEmbeddedResource(130, "MP3"));
        const Buffer bytes = (*data)->buffer();
        ref = new ReferenceDecode(referenceDecode(bytes->data(), bytes->dataSize()));
    }
    static void TearDownTestSuite()
    {
        delete ref;
        delete data;
    }
    static DataSourceRef* data;
    static ReferenceDecode* ref;

    std::shared_ptr<DeviceManual> device = std::make_shared<DeviceManual>(2, 44100);
    std::shared_ptr<OutputImplSdl> output = std::make_shared<OutputImplSdl>(device);
};
DataSourceRef* Soundtrack::data = nullptr;
ReferenceDecode* Soundtrack::ref = nullptr;

// Pulls exactly frameCount frames from a manual device, never padding with silence.
std::vector<int16_t> pull(DeviceManual& device, uint32_t frameCount)
{
    std::vector<int16_t> out(std::size_t(frameCount) * 2);
    uint32_t done = 0;
    while (done < frameCount) {
        const uint32_t n = device.renderQueued(out.data() + std::size_t(done) * 2, frameCount - done);
        done += n;
        if (n == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return out;
}

} // namespace

TEST_F(Soundtrack, DecodesToItsEndThroughTheRegistryLikeLibmpg123)
{
    EXPECT_EQ((*data)->pathHint(), "");
    SourceRef source = openAudioSource(*data, "");
    ASSERT_TRUE(std::dynamic_pointer_cast<SourceFileMpg123>(source)) << "an empty hint routes to the MPEG decoder";

    ASSERT_EQ(ref->rate, 44100);
    ASSERT_EQ(ref->channelCount, 2);
    const uint64_t frames = ref->frameCount();
    const double seconds = double(frames) / 44100.0;
    std::printf("soundtrack: %zu MPEG frames, %llu sample frames, %.3f s\n", ref->chunkFrames.size(),
        (unsigned long long)frames, seconds);
    RecordProperty("mpeg_frames", int(ref->chunkFrames.size()));
    RecordProperty("sample_frames", std::to_string(frames));
    EXPECT_EQ(ref->chunkFrames.size(), 3428u);
    for (uint32_t n : ref->chunkFrames)
        ASSERT_EQ(n, 1152u);
    EXPECT_NEAR(seconds, 89.5, 0.1);

    auto track = std::dynamic_pointer_cast<OutputImplSdl::Track>(output->addSourceTrack(source, false));
    ASSERT_TRUE(track);
    auto loader = std::dynamic_pointer_cast<LoaderSourceFileMpg123>(source->makeLoader(std::make_shared<TargetOutputImplSdl>(track->voiceFormat())));
    ASSERT_TRUE(loader);
    EXPECT_EQ(loader->totalFrames(), frames) << "the length the decoder scans equals what it decodes";

    EXPECT_FALSE(track->latestCapture()) << "nothing is published before the track runs";
    track->setCapture(true);
    track->start();
    std::set<PcmBufferTRef> captures;
    const auto played = playOut(*device, *track, [&] {
        if (auto c = track->latestCapture())
            captures.insert(c);
    });

    // At the end of the data the track halts itself, after its last chunk has played.
    EXPECT_FALSE(track->isRunning());
    EXPECT_DOUBLE_EQ(track->position(), seconds);
    ASSERT_EQ(played.size(), ref->samples.size());
    EXPECT_TRUE(played == ref->samples) << "the device got exactly the samples libmpg123 yields, in order";

    // Every published capture holds two whole 1152-frame chunks of both channels, converted.
    ASSERT_GT(captures.size(), 100u);
    for (const auto& c : captures) {
        ASSERT_EQ(c->channelCount(), 2);
        ASSERT_EQ(c->frameCount(), 2304u);
        const auto block = c->interleavedSamples();
        ASSERT_EQ(block->frameCount, 2304u);
        auto startsAt = [&](std::size_t k) {
            for (std::size_t i = 0; i < 64; ++i) {
                if (block->data[i] != captured(ref->samples[k * 4608 + i]))
                    return false;
            }
            return true;
        };
        std::size_t k = 0;
        while (k < 1714 && !startsAt(k))
            ++k;
        ASSERT_LT(k, 1714u);
        for (std::size_t i = 0; i < 4608; ++i)
            ASSERT_EQ(block->data[i], captured(ref->samples[k * 4608 + i]));
    }

    track->halt();
    track->halt();
    EXPECT_FALSE(track->isRunning());
}

TEST_F(Soundtrack, TwoTracksGainAndSeek)
{
    SourceRef source = openAudioSource(*data);
    auto a = output->addSourceTrack(source, false);
    auto b = output->addSourceTrack(source, false);
    EXPECT_EQ(a->trackId(), 0);
    EXPECT_EQ(b->trackId(), 1);

    a->setGain(1.5f);
    EXPECT_FLOAT_EQ(a->gain(), 1.0f);
    a->setGain(-0.2f);
    EXPECT_FLOAT_EQ(a->gain(), 0.0f);
    a->setGain(1.0f);

    // b is moved to 10 s before it starts; a plays a second from the beginning and is halted.
    b->seekTo(10.0);
    EXPECT_DOUBLE_EQ(b->position(), 10.0);
    a->start();
    const auto first = pull(*device, 44100);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), ref->samples.begin()));
    a->halt();
    const auto aFrame = std::size_t(a->position() * 44100.0 + 0.5);

    // b plays from 10 s with its own decoder; a then goes on from where its decoder stood.
    auto matches = [&](const std::vector<int16_t>& got, std::size_t fromFrame) {
        int maxDiff = 0;
        for (std::size_t i = 0; i < got.size(); ++i)
            maxDiff = std::max(maxDiff, std::abs(int(got[i]) - int(ref->samples[fromFrame * 2 + i])));
        return maxDiff;
    };
    b->start();
    EXPECT_LE(matches(pull(*device, 20000), 441000), 1) << "decoding resumed at 10 s";
    b->halt();
    a->start();
    EXPECT_EQ(matches(pull(*device, 20000), aFrame), 0);
    a->halt();
    EXPECT_FALSE(a->isRunning());
    EXPECT_FALSE(b->isRunning());
}

TEST_F(Soundtrack, SeekWhilePlayingKeepsTheQueuedChunksThenResumesThere)
{
    auto track = output->addSourceTrack(openAudioSource(*data), true);
    const uint32_t before = 5000;
    const auto first = pull(*device, before);
    ASSERT_TRUE(std::equal(first.begin(), first.end(), ref->samples.begin()));

    // The worker keeps decoding while the caller seeks; position and seekTo share the loader with it.
    track->seekTo(10.0);
    const double positionAfterSeek = track->position();
    EXPECT_GE(positionAfterSeek, 10.0);
    EXPECT_LT(positionAfterSeek, 10.1);

    const auto after = pull(*device, 4 * 1152 + 20000);
    // First what was already decoded goes on from where playback stood (at most the three
    // ring chunks), ending on a chunk boundary; then the samples from 10 s on.
    const std::size_t frames = after.size() / 2;
    std::size_t old = 0;
    while (old < frames && after[2 * old] == ref->samples[2 * (before + old)]
        && after[2 * old + 1] == ref->samples[2 * (before + old) + 1])
        ++old;
    EXPECT_LE(old, 3u * 1152u);
    EXPECT_EQ((before + old) % 1152, 0u) << "the switch falls between whole chunks";
    int maxDiff = 0;
    for (std::size_t i = 2 * old; i < after.size(); ++i)
        maxDiff = std::max(maxDiff, std::abs(int(after[i]) - int(ref->samples[441000 * 2 + i - 2 * old])));
    EXPECT_LE(maxDiff, 1) << "decoding resumed at 10 s";
    EXPECT_GT(track->position(), 10.0);
    track->halt();
    EXPECT_FALSE(track->isRunning());
}
