// Output and tracks: capture buffers, the sound device layer's voices, and tracks played on a
// manual device with real decoded samples.
#include "AudioTestSupport.h"

#include "audio/DeviceManual.h"
#include "audio/DeviceSdl.h"
#include "audio/IoRegistrar.h"
#include "audio/OutputImplSdl.h"
#include "audio/SourceFileWav.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <cmath>
#include <set>

using namespace qv;
using namespace qv::audio;
using namespace qvtest;

namespace {

// Directory of the audio fixture files, taken from the QV_AUDIO_FIXTURES build definition.
const std::string kFixtures = QV_AUDIO_FIXTURES;

// Maps a 16-bit sample onto the capture scale, halfway between s/32767 and 1: 0 gives 0.5, 32767
// gives 1.0, and -32768 gives about -0.0000153, slightly below zero.
float captured(int16_t s) { return float((double(s) / 32767.0 + 1.0) * 0.5); }

} // namespace

// ---- PcmBufferT ----

TEST(PcmBufferT, AppendsInterleavedAndRefusesOverflowUnchanged)
{
    // Four frames of stereo in one interleaved block, so bufferCount is 1.
    PcmBufferT buffer(4, 2, true);
    EXPECT_EQ(buffer.bufferCount(), 1);
    const float a[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    buffer.appendInterleaved(a, 3);
    // Three frames are held and two more would make five, more than the capacity of four, so it
    // throws and the count stays 3.
    EXPECT_THROW(buffer.appendInterleaved(a, 2), OutOfRangePcmBufferException);
    EXPECT_EQ(buffer.frameCount(), 3u);
    auto block = buffer.interleavedSamples();
    EXPECT_EQ(block, buffer.interleavedSamples()) << "the buffer's own block, not a copy";
    EXPECT_EQ(block->frameCount, 3u);
    EXPECT_EQ(block->channelCount, 2u);
    // byteSize is the capacity, 4 frames × 2 channels × 4-byte floats, not the 3 frames held.
    EXPECT_EQ(block->byteSize, 4u * 2u * 4u);
    EXPECT_FLOAT_EQ(block->data[5], 0.6f);
    buffer.appendInterleaved(a, 1);
    EXPECT_FLOAT_EQ(block->data[6], 0.1f);
    EXPECT_EQ(buffer.frameCount(), 4u);
    // The right channel is de-interleaved from frames {0.1,0.2},{0.3,0.4},{0.5,0.6},{0.1,0.2},
    // giving 0.2, 0.4, 0.6, 0.2.
    auto right = buffer.channelSamples(1);
    EXPECT_EQ(right->frameCount, 4u);
    EXPECT_FLOAT_EQ(right->data[2], 0.6f);
    // Channel indices run from 0 to channelCount - 1, so 2 is out of range.
    EXPECT_THROW(buffer.channelSamples(2), OutOfRangePcmBufferException);
}

TEST(PcmBufferT, PerChannelLayoutInterleavesOnRequest)
{
    // The per-channel layout keeps one block per channel, hence two buffers.
    PcmBufferT buffer(3, 2, false);
    EXPECT_EQ(buffer.bufferCount(), 2);
    const float a[] = {1, 2, 3, 4};
    buffer.appendInterleaved(a, 2);
    // Capacity 3 with 2 frames held: two more frames would overflow.
    EXPECT_THROW(buffer.appendInterleaved(a, 2), OutOfRangePcmBufferException);
    EXPECT_EQ(buffer.channelSamples(0), buffer.channelSamples(0));
    // Frames {1,2},{3,4} give the right channel {2,4}.
    EXPECT_FLOAT_EQ(buffer.channelSamples(1)->data[1], 4.0f);
    auto inter = buffer.interleavedSamples();
    EXPECT_EQ(inter->frameCount, 2u);
    EXPECT_EQ(inter->channelCount, 2u);
    // As with the interleaved layout, byteSize is the capacity: 3 frames × 2 channels × 4 bytes.
    EXPECT_EQ(inter->byteSize, 3u * 2u * 4u);
    EXPECT_EQ(std::vector<float>(inter->data, inter->data + 4), std::vector<float>({1, 2, 3, 4}));
}

// ---- The sound device layer ----

TEST(Voice, PlaysChunksInOrderAndNotifiesEachEnd)
{
    // The manual device renders only when the test calls render, so chunk consumption and end
    // notifications happen on this thread in a fixed order.
    DeviceManual device(2, 44100);
    std::atomic<int> ends{0};
    // The callback counts chunk ends, one per submitted chunk.
    auto voice = device.createVoice(makeWaveFormat(SampleType::Int16, 2, 44100), [&] { ++ends; });
    std::vector<int16_t> c1 = {1, 2, 3, 4}, c2 = {5, 6}, c3 = {7, 8, 9, 10, 11, 12};
    // Sizes are in bytes: c1 is 8 bytes, two stereo 16-bit frames; c2 is one frame and c3 is
    // three.
    voice->submit(c1.data(), 8);
    voice->submit(c2.data(), 4);
    voice->submit(c3.data(), 12);
    EXPECT_EQ(voice->queuedCount(), 3u);
    EXPECT_EQ(device.render(2), std::vector<int16_t>(4, 0)) << "a new voice is stopped";
    voice->start();
    // Three frames use up c1 (two frames) and c2 (one), so two ends fire and c3 stays queued.
    EXPECT_EQ(device.render(3), std::vector<int16_t>({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(voice->queuedCount(), 1u);
    voice->stop();
    EXPECT_EQ(device.render(1), std::vector<int16_t>({0, 0}));
    voice->start();
    // c3 holds three frames, so the fourth requested frame finds the queue empty.
    EXPECT_EQ(device.render(4), std::vector<int16_t>({7, 8, 9, 10, 11, 12, 0, 0})) << "underrun plays silence";
    EXPECT_EQ(ends, 3);
    EXPECT_EQ(voice->queuedCount(), 0u);

    voice->submit(c1.data(), 8);
    voice->submit(c2.data(), 4);
    // Flush drops both queued chunks but still fires their end callbacks, taking the count from 3
    // to 5.
    voice->flush();
    EXPECT_EQ(voice->queuedCount(), 0u);
    EXPECT_EQ(ends, 5) << "flushed chunks are notified too";
    EXPECT_EQ(device.render(1), std::vector<int16_t>({0, 0}));

    // After destroyVoice, a submit is accepted but nothing renders and no end fires.
    device.destroyVoice(voice);
    voice->submit(c1.data(), 8);
    EXPECT_EQ(device.render(2), std::vector<int16_t>(4, 0));
    EXPECT_EQ(ends, 5);
}

TEST(Voice, MixesConvertsAndResamples)
{
    DeviceManual device(2, 44100);
    // A stereo and a mono voice at the device rate; the device sums them.
    auto a = device.createVoice(makeWaveFormat(SampleType::Int16, 2, 44100), nullptr);
    auto b = device.createVoice(makeWaveFormat(SampleType::Int16, 1, 44100), nullptr);
    std::vector<int16_t> sa = {30000, -30000, 100, 200};
    std::vector<int16_t> sb = {10000, -8};
    a->submit(sa.data(), 8);
    b->submit(sb.data(), 4);
    a->start();
    b->start();
    // Only b is halved. Frame 0: left 30000 + 5000 = 35000 clips to 32767, right -30000 + 5000 =
    // -25000. Frame 1: 100 - 4 = 96 and 200 - 4 = 196.
    b->setVolume(0.5f);
    EXPECT_FLOAT_EQ(b->volume(), 0.5f);
    // Mono is copied to both channels; sums clip at the 16-bit range.
    EXPECT_EQ(device.render(2), std::vector<int16_t>({32767, -25000, 96, 196}));

    // 8-bit unsigned and float samples come out on the 16-bit scale.
    auto u8 = device.createVoice(makeWaveFormat(SampleType::Int8, 1, 44100), nullptr);
    // Unsigned 8-bit is centred at 128 and scaled by 256: 128 → 0, 255 → 32512, 0 → -32768, each
    // copied to both channels.
    const uint8_t bytes[] = {128, 255, 0};
    u8->submit(bytes, 3);
    u8->start();
    EXPECT_EQ(device.render(3), std::vector<int16_t>({0, 0, 32512, 32512, -32768, -32768}));
    auto f = device.createVoice(makeWaveFormat(SampleType::Float32, 2, 44100), nullptr);
    // Floats scale by 32768: 0.5 → 16384, -0.25 → -8192.
    const float floats[] = {0.5f, -0.25f};
    f->submit(floats, 8);
    f->start();
    EXPECT_EQ(device.render(1), std::vector<int16_t>({16384, -8192}));

    // Half the rate: twice the frames, values between neighbours.
    auto slow = device.createVoice(makeWaveFormat(SampleType::Int16, 2, 22050), nullptr);
    std::vector<int16_t> ramp;
    for (int i = 0; i < 100; ++i) {
        ramp.push_back(int16_t(i * 100));
        ramp.push_back(int16_t(-i * 100));
    }
    slow->submit(ramp.data(), uint32_t(ramp.size() * 2));
    slow->start();
    // 100 input frames at 22050 Hz yield about 200 device frames; the remaining frames of the 400
    // are silence. Frame 0 of the ramp is zero, hence about 198 non-silent frames, ±3.
    auto out = device.render(400);
    int nonSilent = 0;
    for (std::size_t i = 0; i < 400; ++i) {
        if (out[2 * i] != 0)
            ++nonSilent;
        EXPECT_EQ(out[2 * i], -out[2 * i + 1]);
    }
    EXPECT_NEAR(nonSilent, 198, 3);
    // One frame of delay, then every other output frame lies half-way between two inputs.
    EXPECT_EQ(out[2 * 101], 4950);
    // Output 101 is 4950, halfway between inputs 49 (4900) and 50 (5000); output 102 lands exactly
    // on input 50.
    EXPECT_EQ(out[2 * 102], 5000);

    // Master volume is clamped to at most 1.0.
    device.setMasterVolume(2.0f);
    EXPECT_FLOAT_EQ(device.masterVolume(), 1.0f);
    // createVoice throws DeviceException instead of returning a voice for a format it refuses, for
    // zero channels and for an unknown sample type.
    EXPECT_THROW(device.createVoice(WaveFormat{2, 2, 44100, 0, 4, 16}, nullptr), DeviceException);
    EXPECT_THROW(device.createVoice(makeWaveFormat(SampleType::Int16, 0, 44100), nullptr), DeviceException);
    EXPECT_THROW(device.createVoice(makeWaveFormat(SampleType::Unknown, 2, 44100), nullptr), DeviceException);
}

// Expects SDL to pick its dummy driver, which consumes samples in real time without sound
// hardware.
TEST(DeviceSdl, OpensTheDummyDriverAndPlaysInRealTime)
{
    std::string error;
    auto device = DeviceSdl::open(error);
    ASSERT_TRUE(device) << error;
    EXPECT_STREQ(device->name(), "sdl:dummy");
    EXPECT_EQ(device->channelCount(), 2);
    EXPECT_EQ(device->sampleRate(), 44100u);
    std::atomic<int> ends{0};
    auto voice = device->createVoice(makeWaveFormat(SampleType::Int16, 2, 44100), [&] { ++ends; });
    // 2048 frames of stereo, all samples 1; the size passed is in bytes.
    std::vector<int16_t> chunk(2 * 2048, 1);
    voice->submit(chunk.data(), uint32_t(chunk.size() * 2));
    voice->start();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // At 44100 Hz, 2048 frames take about 46 ms of real time; the 20 s limit only guards against a
    // hang.
    while (ends == 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(ends, 1);
    // The voice is destroyed before the device goes out of scope.
    device->destroyVoice(voice);
}

// ---- Tracks on a manual device ----

class TrackTest : public ::testing::Test {
protected:
    // Each test gets a fresh manual device, an output over it, the tone file, its reference decode
    // and one source shared by every track the test adds.
    std::shared_ptr<DeviceManual> device = std::make_shared<DeviceManual>(2, 44100);
    std::shared_ptr<OutputImplSdl> output = std::make_shared<OutputImplSdl>(device);
    std::vector<uint8_t> mp3 = readFile(kFixtures + "/tone-44k-stereo.mp3");
    ReferenceDecode ref = referenceDecode(mp3.data(), mp3.size());
    SourceRef source = openAudioSource(sourceOver(mp3));
};

TEST_F(TrackTest, PlaysTheDecodedSamplesAndCapturesWholeChunks)
{
    // The cast to the concrete Track exposes chunkFrames and voiceFormat.
    auto track = std::dynamic_pointer_cast<OutputImplSdl::Track>(output->addSourceTrack(source, false));
    ASSERT_TRUE(track);
    EXPECT_EQ(track->chunkFrames(), 1152u);
    EXPECT_EQ(track->voiceFormat().bitsPerSample, 16);
    EXPECT_FALSE(track->isRunning());
    EXPECT_FALSE(track->latestCapture());
    track->setCapture(true);
    track->setRepeat(true); // makes no difference: a track plays once
    track->start();
    EXPECT_TRUE(track->isRunning());

    std::set<PcmBufferTRef> captures;
    // playOut drains the device until the track stops and calls the lambda between pulls; the set
    // keeps each capture buffer once, however often it is seen.
    const auto played = playOut(*device, *track, [&] {
        if (auto c = track->latestCapture())
            captures.insert(c);
    });
    EXPECT_FALSE(track->isRunning());
    EXPECT_EQ(played, ref.samples) << "every decoded frame reaches the device once, in order, to the end";

    ASSERT_GT(captures.size(), 3u);
    const std::size_t chunks = ref.chunkFrames.size();
    // Each capture spans two chunks, so distinct captures cannot exceed half the chunk count.
    EXPECT_LE(captures.size(), chunks / 2);
    for (const auto& c : captures) {
        EXPECT_EQ(c->channelCount(), 2);
        EXPECT_EQ(c->frameCount(), 2304u);
        EXPECT_EQ(c->interleavedSamples()->frameCount, 2304u);
        EXPECT_EQ(c->interleavedSamples()->channelCount, 2u);
    }
    // Capture k holds chunks 2k and 2k + 1, converted.
    for (const auto& c : captures) {
        const float* d = c->interleavedSamples()->data;
        std::size_t k = 0;
        // 4608 samples (2304 frames × 2 channels) make one capture; k is advanced until capture
        // k's first reference sample matches d[0].
        while (k * 2 + 1 < chunks && d[0] != captured(ref.samples[k * 4608]))
            ++k;
        ASSERT_LT(k * 2 + 1, chunks);
        for (std::size_t i = 0; i < 4608; ++i)
            ASSERT_EQ(d[i], captured(ref.samples[k * 4608 + i])) << "capture of chunk " << 2 * k << ", sample " << i;
    }

    track->halt();
    // A second halt on a halted track changes nothing.
    track->halt();
    EXPECT_FALSE(track->isRunning());
}

TEST_F(TrackTest, TwoTracksOnOneSourcePlayIndependently)
{
    // Both tracks read the one source but each has its own loader; ids follow the order of adding.
    auto a = output->addSourceTrack(source, false);
    auto b = output->addSourceTrack(source, false);
    EXPECT_EQ(a->trackId(), 0);
    EXPECT_EQ(b->trackId(), 1);

    // a plays a while and is halted; b then plays the whole source from its own start.
    a->start();
    std::vector<int16_t> block(2 * 1024);
    uint32_t pulled = 0;
    // renderQueued returns how many of the 1024 frames were queued; when none were, the worker has
    // not caught up, so the loop briefly sleeps.
    while (pulled < 10000) {
        const uint32_t n = device->renderQueued(block.data(), 1024);
        ASSERT_EQ(std::vector<int16_t>(block.begin(), block.begin() + 2 * n),
            std::vector<int16_t>(ref.samples.begin() + 2 * pulled, ref.samples.begin() + 2 * (pulled + n)));
        pulled += n;
        if (n == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    a->halt();
    // Position is in seconds of decoder progress and must not move while b plays.
    const double aPosition = a->position();
    b->start();
    EXPECT_EQ(playOut(*device, *b), ref.samples);
    EXPECT_DOUBLE_EQ(a->position(), aPosition);

    // a goes on where its own decoder stood.
    a->start();
    const auto rest = playOut(*device, *a);
    // Halting dropped a's queued chunks, so a resumes at its decoder position: samples left =
    // total − round(position × 44100) × 2; e.g. 0.25 s leaves 22050 fewer samples.
    EXPECT_EQ(rest.size(), ref.samples.size() - std::size_t(aPosition * 44100.0 + 0.5) * 2);
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), ref.samples.end() - rest.size()));
}

TEST_F(TrackTest, PauseKeepsTheQueueAndResumesWhereItStopped)
{
    auto track = output->addSourceTrack(source, false);
    // Pausing before start is ignored.
    track->setPaused(true);
    EXPECT_FALSE(track->isPaused()) << "a track that is not running cannot be paused";
    track->start();
    std::vector<int16_t> played(2 * 5000);
    uint32_t pulled = 0;
    while (pulled < 5000) {
        // Exactly 5000 frames are pulled, packed contiguously into played.
        const uint32_t n = device->renderQueued(played.data() + 2 * pulled, 5000 - pulled);
        pulled += n;
        if (n == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    track->setPaused(true);
    EXPECT_TRUE(track->isPaused());
    EXPECT_TRUE(track->isRunning());
    std::vector<int16_t> block(2 * 1024);
    // While paused, renderQueued yields nothing and render gives pure silence.
    EXPECT_EQ(device->renderQueued(block.data(), 1024), 0u) << "nothing plays while paused";
    EXPECT_EQ(device->render(64), std::vector<int16_t>(128, 0));

    track->setPaused(false);
    EXPECT_FALSE(track->isPaused());
    const auto rest = playOut(*device, *track);
    played.insert(played.end(), rest.begin(), rest.end());
    // The first 5000 frames plus everything after the resume must equal the whole decode, so the
    // queue survives the pause intact.
    EXPECT_EQ(played, ref.samples) << "no sample is lost or doubled across the pause";

    // A halt clears the pause, and a new start plays at once.
    track->seekTo(0.0);
    track->start();
    track->setPaused(true);
    // Halting a paused track clears the pause.
    track->halt();
    EXPECT_FALSE(track->isPaused());
    track->seekTo(0.0);
    track->start();
    EXPECT_FALSE(track->isPaused());
    EXPECT_EQ(playOut(*device, *track), ref.samples);
}

TEST_F(TrackTest, GainSeekHaltAndTableRules)
{
    auto track = output->addSourceTrack(source, false);
    // Gain is clamped to [0, 1], and NaN becomes 0.
    track->setGain(1.5f);
    EXPECT_FLOAT_EQ(track->gain(), 1.0f);
    track->setGain(-0.2f);
    EXPECT_FLOAT_EQ(track->gain(), 0.0f);
    track->setGain(0.25f);
    EXPECT_FLOAT_EQ(track->gain(), 0.25f);
    track->setGain(std::nanf(""));
    EXPECT_FLOAT_EQ(track->gain(), 0.0f);
    track->setGain(1.0f);

    track->seekTo(0.5);
    EXPECT_DOUBLE_EQ(track->position(), 0.5);
    // A negative seek clamps to 0.
    track->seekTo(-3.0);
    EXPECT_DOUBLE_EQ(track->position(), 0.0);

    // Halt on a track that never ran does nothing; halt from another thread while the worker waits.
    track->halt();
    track->start();
    track->start(); // already running: nothing more
    // Waits until the decoder has passed three chunks of 1152 frames (about 0.078 s), so queued
    // chunks exist and the worker is waiting on its full ring.
    while (track->position() < 3 * 1152 / 44100.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // the worker fills its ring and waits
    // The halt comes from another thread and must wake the waiting worker; join returns once halt
    // does.
    std::thread other([&] { track->halt(); });
    other.join();
    EXPECT_FALSE(track->isRunning());
    const double stoppedAt = track->position();
    EXPECT_GT(stoppedAt, 0.0);
    // Halt dropped every queued chunk, so the device renders only silence.
    EXPECT_EQ(device->render(16), std::vector<int16_t>(32, 0)) << "queued chunks were dropped";

    // Started again, it continues from the decoder's position.
    track->start();
    const auto rest = playOut(*device, *track);
    EXPECT_EQ(rest.size(), ref.samples.size() - std::size_t(stoppedAt * 44100.0 + 0.5) * 2);
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), ref.samples.end() - rest.size()));

    // A failed load adds nothing and uses no id.
    auto mono22 = readFile(kFixtures + "/tone-22k-mono.mp3");
    EXPECT_THROW(output->addSourceTrack(openAudioSource(sourceOver(mono22)), true), IoExceptionFailedLoad);
    EXPECT_EQ(output->addSourceTrack(source, false)->trackId(), 1);

    // The table keeps tracks alive; removing the last handle of a running one halts it.
    std::weak_ptr<Track> weak;
    {
        // Passing true starts the track at once; the output's table still holds it after this
        // handle goes.
        auto playing = output->addSourceTrack(source, true);
        weak = playing;
    }
    ASSERT_FALSE(weak.expired());
    EXPECT_TRUE(weak.lock()->isRunning());
    // Removing the entry drops the table's reference, the last one, so the weak pointer expires.
    output->removeTrack(weak.lock()->trackId());
    EXPECT_TRUE(weak.expired());
}

TEST_F(TrackTest, DestroyingTheOutputHaltsTracksHeldElsewhere)
{
    auto idle = output->addSourceTrack(source, false);
    // One track never started and one started on adding.
    auto playing = output->addSourceTrack(source, true);
    while (playing->position() < 3 * 1152 / 44100.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // the worker fills its ring and waits
    // This drops the fixture's only handle to the output; both tracks must then report not
    // running.
    output.reset();
    EXPECT_FALSE(playing->isRunning());
    EXPECT_FALSE(idle->isRunning());
    EXPECT_EQ(device->render(16), std::vector<int16_t>(32, 0)) << "queued chunks were dropped";

    // The caller's handle stays usable: the track still plays on its device.
    playing->start();
    const auto rest = playOut(*device, *playing);
    EXPECT_FALSE(rest.empty());
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), ref.samples.end() - rest.size()));
}

namespace {

// A source of 16-bit stereo whose loader fills the block it is given but reports twice the
// bytes: a loader written against the interface can get its sizes wrong.
class OverreportingSource : public Source {
public:
    // Fixed 16-bit stereo at 44100 Hz, four bytes per frame.
    OverreportingSource()
    {
        mSampleRate = 44100;
        mChannelCount = 2;
        mBitsPerSample = 16;
        mBlockAlign = 4;
        mSampleType = SampleType::Int16;
    }
    LoaderRef makeLoader(const TargetRef&) override { return std::make_shared<Loader>(); }

    class Loader : public audio::Loader {
    public:
        // Fills byteSize / 2 samples with a counter modulo 30000, then doubles both reported
        // sizes; after three chunks it reports end of stream with zero sizes.
        uint32_t fillBuffers(BufferSet& buffers) override
        {
            BufferT& block = buffers.buffers[0];
            if (mChunks == 3) {
                block.frameCount = 0;
                block.byteSize = 0;
                return 0;
            }
            auto* out = static_cast<int16_t*>(block.data);
            for (uint32_t i = 0; i < block.byteSize / 2; ++i)
                out[i] = int16_t(mNext++ % 30000);
            ++mChunks;
            // A 2048-frame block comes back claiming 4096 frames and twice its bytes.
            block.byteSize *= 2;
            block.frameCount *= 2;
            // The position advances by the doubled count too.
            mPosition += block.frameCount;
            return block.frameCount;
        }
        uint64_t framePosition() const override { return mPosition; }
        void seekToFrame(uint64_t frame) override { mPosition = frame; }

    private:
        int mChunks = 0;
        uint32_t mNext = 0;
        uint64_t mPosition = 0;
    };
};

} // namespace

TEST_F(TrackTest, ALoaderReportingMoreThanItsBlockHoldsPlaysOnlyTheBlock)
{
    auto track = std::dynamic_pointer_cast<OutputImplSdl::Track>(output->addSourceTrack(std::make_shared<OverreportingSource>(), false));
    // The chunk size comes from the format: 2048 frames of 4 bytes.
    ASSERT_EQ(track->chunkFrames(), 2048u);
    track->setCapture(true);
    track->start();
    const auto played = playOut(*device, *track);
    // mNext carries across chunks, so the three filled blocks form one counter: sample i is i %
    // 30000. Only the frames actually filled may play.
    std::vector<int16_t> expected(3 * 2048 * 2);
    for (std::size_t i = 0; i < expected.size(); ++i)
        expected[i] = int16_t(i % 30000);
    EXPECT_EQ(played, expected);
    ASSERT_TRUE(track->latestCapture());
    // Each capture here is one 2048-frame chunk.
    EXPECT_EQ(track->latestCapture()->frameCount(), 2048u);
}

namespace {

// A source whose loader announces chunks of the given size.
class AnnouncingSource : public OverreportingSource {
public:
    // The chunk size is kept only to hand to each new loader.
    explicit AnnouncingSource(uint32_t chunkBytes) : mChunkBytes(chunkBytes) {}
    LoaderRef makeLoader(const TargetRef&) override { return std::make_shared<Loader>(mChunkBytes); }

    class Loader : public OverreportingSource::Loader {
    public:
        explicit Loader(uint32_t chunkBytes) : mChunkBytes(chunkBytes) {}
        // Reports the chunk size the track has to reserve; filling is inherited from
        // OverreportingSource.
        uint32_t maxChunkBytes() const override { return mChunkBytes; }

    private:
        uint32_t mChunkBytes;
    };

private:
    uint32_t mChunkBytes;
};

} // namespace

TEST_F(TrackTest, ChunkMemoryStaysBoundedWhateverTheFormat)
{
    // Every frame of a WAVE source takes its block alignment in bytes, whatever its samples need.
    struct Case {
        const char* what;
        uint16_t tag, channels, blockAlign, bits;
        uint32_t frames;       // frames in the data chunk
        uint32_t chunkFrames;  // frames of one ring chunk
    };
    // With a 1 MiB bound on RING_CHUNKS × chunkBytes, block alignment 4 and 32 keep 2048-frame
    // chunks (8192 and 65536 bytes), 4096-byte frames drop to 64 frames (262144 bytes), and
    // 65535-byte frames to 4 (262140 bytes).
    const Case cases[] = {
        {"16-bit stereo", 1, 2, 4, 16, 10, 2048},
        {"8 channels of float", 3, 8, 32, 32, 10, 2048},
        {"frames padded to 4096 bytes", 1, 2, 4096, 16, 10, 64},
        {"block alignment 65535 (a 52-byte file)", 1, 2, 65535, 16, 0, 4},
        {"block alignment 65535 with frames", 1, 2, 65535, 16, 10, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Byte 1 of each frame is the high byte of its first little-endian 16-bit sample, so frame
        // f starts with (f + 1) × 256.
        std::vector<uint8_t> body(std::size_t(c.frames) * c.blockAlign, 0);
        for (uint32_t f = 0; f < c.frames; ++f)
            body[std::size_t(f) * c.blockAlign + 1] = uint8_t(f + 1); // first sample: (f + 1) * 256 in 16-bit
        if (c.frames == 0)
            body.assign(8, 0); // the data of the 52-byte file: less than one frame
        const auto bytes = WavImage().fmt(c.tag, c.channels, 44100, c.blockAlign, c.bits).chunk("data", body).bytes();
        auto track = std::dynamic_pointer_cast<OutputImplSdl::Track>(
            output->addSourceTrack(openAudioSource(sourceOver(bytes), "wav"), false));
        ASSERT_TRUE(track);
        EXPECT_EQ(track->chunkFrames(), c.chunkFrames);
        EXPECT_EQ(track->chunkBytes(), c.chunkFrames * c.blockAlign);
        EXPECT_LE(std::size_t(track->chunkBytes()) * OutputImplSdl::RING_CHUNKS, 1024u * 1024u);
        track->start();
        const auto played = playOut(*device, *track);
        // Only the 16-bit stereo PCM cases check samples; the padded case shows the padding bytes
        // after each frame's first four are skipped.
        if (c.tag == 1 && c.channels == 2) {
            ASSERT_EQ(played.size(), std::size_t(c.frames) * 2);
            for (uint32_t f = 0; f < c.frames; ++f)
                EXPECT_EQ(played[std::size_t(f) * 2], int16_t((f + 1) * 256)) << "frame " << f;
        }
        // Each case removes its track so no earlier track stays in the output's table.
        output->removeTrack(track->trackId());
    }

    // A decoder whose chunks do not fit the bound cannot be played without losing samples.
    try {
        output->addSourceTrack(std::make_shared<AnnouncingSource>(OutputImplSdl::MAX_CHUNK_BYTES + 4), false);
        ADD_FAILURE() << "a track was made";
    } catch (const IoExceptionFailedLoad& e) {
        EXPECT_NE(std::string(e.what()).find("exceed the track's limit"), std::string::npos) << e.what();
    }
    auto atBound = std::dynamic_pointer_cast<OutputImplSdl::Track>(
        output->addSourceTrack(std::make_shared<AnnouncingSource>(OutputImplSdl::MAX_CHUNK_BYTES), false));
    EXPECT_EQ(atBound->chunkBytes(), OutputImplSdl::MAX_CHUNK_BYTES);
}

TEST_F(TrackTest, NoCaptureIsPublishedBeforeABufferFills)
{
    // A stream of only two MPEG frames (after the encoder's info frame): its captured chunks
    // never fill a buffer, so nothing is ever published.
    const ReferenceDecode whole = ref;
    std::size_t cut = 0;
    // Grows the prefix in 16-byte steps from 400 bytes until the reference decoder gives exactly
    // two chunks, taking the shortest such prefix.
    for (std::size_t n = 400; n < mp3.size(); n += 16) {
        const auto r = referenceDecode(mp3.data(), n);
        if (r.chunkFrames.size() == 2) {
            cut = n;
            break;
        }
    }
    ASSERT_GT(cut, 0u);
    std::vector<uint8_t> prefix(mp3.begin(), mp3.begin() + cut);
    auto track = output->addSourceTrack(openAudioSource(sourceOver(prefix)), false);
    track->setCapture(true);
    track->start();
    const auto played = playOut(*device, *track);
    // Two chunks × 1152 frames × 2 channels = 4608 samples.
    EXPECT_EQ(played.size(), 2u * 1152u * 2u);
    EXPECT_FALSE(track->latestCapture());
}

TEST_F(TrackTest, CaptureScaleAndWaveSourcesInTheirOwnFormat)
{
    // 3 chunks of 2048 frames: each capture buffer takes one chunk, and the second chunk's is
    // the last one published (the third's never fills).
    std::vector<int16_t> pcm(3 * 2048 * 2, 0);
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(int((i * 37) % 20000) - 10000);
    // `at` is the first sample of the second chunk (2048 frames × 2); its frame 0 left is 0, frame
    // 1 is {32767, -32768}, frame 2 right is 16384.
    const std::size_t at = 2048 * 2;
    pcm[at] = 0;
    pcm[at + 2] = 32767;
    pcm[at + 3] = -32768;
    pcm[at + 5] = 16384;
    const auto bytes = WavImage().fmt(1, 2, 44100, 4, 16).data16(pcm).bytes();
    auto track = std::dynamic_pointer_cast<OutputImplSdl::Track>(output->addSourceTrack(openAudioSource(sourceOver(bytes), "wav"), false));
    EXPECT_EQ(track->chunkFrames(), 2048u);
    track->setCapture(true);
    track->start();
    const auto played = playOut(*device, *track);
    EXPECT_EQ(played, pcm);
    const PcmBufferTRef first = track->latestCapture();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->frameCount(), 2048u);
    const float* d = first->interleavedSamples()->data;
    // Worked through captured(): 0 → 0.5, 32767 → 1.0, -32768 → about -0.0000153, 16384 → about
    // 0.75.
    EXPECT_EQ(d[0], 0.5f);
    EXPECT_EQ(d[2], 1.0f);
    EXPECT_NEAR(d[3], -0.0000153, 1e-7);
    EXPECT_NEAR(d[5], 0.75, 1e-4);

    // A WAVE at half the device's rate plays at its own rate through the voice's resampler.
    std::vector<int16_t> slow(2000 * 2, 1000);
    const auto slowBytes = WavImage().fmt(1, 2, 22050, 4, 16).data16(slow).bytes();
    // Passing true starts the track on adding.
    auto slowTrack = output->addSourceTrack(openAudioSource(sourceOver(slowBytes), "wav"), true);
    const auto out = playOut(*device, *slowTrack);
    // 2000 frames at 22050 Hz become about 4000 frames at 44100 Hz.
    EXPECT_NEAR(double(out.size()) / 2.0, 4000.0, 4.0);
    // A constant input stays constant through the interpolation.
    EXPECT_EQ(out[out.size() / 2], 1000);
}

namespace {

// 16-bit stereo counting up, in chunks of 2048 frames, each chunk taking `delay` to decode (a
// slow machine, or a loaded one).
class RampSource : public Source {
public:
    // The chunk count and the per-call decode delay are handed on to each new loader.
    RampSource(int chunks, std::chrono::milliseconds delay) : mChunks(chunks), mDelay(delay)
    {
        mSampleRate = 44100;
        mChannelCount = 2;
        mBitsPerSample = 16;
        mBlockAlign = 4;
        mSampleType = SampleType::Int16;
    }
    LoaderRef makeLoader(const TargetRef&) override { return std::make_shared<Loader>(mChunks, mDelay); }

    class Loader : public audio::Loader {
    public:
        Loader(int chunks, std::chrono::milliseconds delay) : mLeft(chunks), mDelay(delay) {}
        // Sleeps before every call, including the final end-of-stream one; values are 1 + counter
        // % 30000, never zero, so silence can't pass for data.
        uint32_t fillBuffers(BufferSet& buffers) override
        {
            BufferT& block = buffers.buffers[0];
            std::this_thread::sleep_for(mDelay);
            // The post-decrement lets `chunks` calls fill a block, and the next returns 0.
            if (mLeft-- <= 0) {
                block.frameCount = 0;
                block.byteSize = 0;
                return 0;
            }
            auto* out = static_cast<int16_t*>(block.data);
            for (uint32_t i = 0; i < block.byteSize / 2; ++i)
                out[i] = int16_t(1 + mNext++ % 30000);
            mPosition += block.frameCount;
            return block.frameCount;
        }
        uint64_t framePosition() const override { return mPosition; }
        void seekToFrame(uint64_t frame) override { mPosition = frame; }

    private:
        int mLeft;
        std::chrono::milliseconds mDelay;
        uint32_t mNext = 0;
        uint64_t mPosition = 0;
    };

private:
    int mChunks;
    std::chrono::milliseconds mDelay;
};

} // namespace

TEST_F(TrackTest, AFedPullNeverUnderrunsAndWhatTheCapturesHoldDependsOnlyOnThePulls)
{
    // Pulls of one video frame's samples (735 at 60 fps), 30 of them: the 6 chunks of 2048 frames
    // end inside the 17th pull, and silence follows. A slow decoder changes nothing.
    constexpr uint32_t pullFrames = 735, pulls = 30, chunks = 6;
    // 30 pulls × 735 = 22050 frames; the 6 × 2048 = 12288 filled frames come first, zeros after.
    std::vector<int16_t> expected(std::size_t(pulls) * pullFrames * 2, 0);
    for (std::size_t i = 0; i < std::size_t(chunks) * 2048 * 2; ++i)
        expected[i] = int16_t(1 + i % 30000);

    std::vector<std::vector<float>> captureLogs;
    // The same run without and with a 6 ms decode delay, each on its own device and output, so the
    // results can be compared.
    for (const auto delay : {std::chrono::milliseconds(0), std::chrono::milliseconds(6)}) {
        auto device = std::make_shared<DeviceManual>(2, 44100);
        auto output = std::make_shared<OutputImplSdl>(device);
        auto track = output->addSourceTrack(std::make_shared<RampSource>(chunks, delay), false);
        track->setCapture(true);
        track->start();
        std::vector<int16_t> played(expected.size());
        std::vector<float> captures;
        for (uint32_t p = 0; p < pulls; ++p) {
            device->renderFed(played.data() + std::size_t(p) * pullFrames * 2, pullFrames,
                              [&] { output->waitForIdleTracks(); });
            // Waiting again after the pull settles any capture work it triggered before the
            // capture is read; -1 records "no capture yet".
            output->waitForIdleTracks();
            const PcmBufferTRef capture = track->latestCapture();
            captures.push_back(capture ? capture->interleavedSamples()->data[0] : -1.0f);
        }
        EXPECT_EQ(played, expected) << "decoding " << delay.count() << " ms a chunk";
        EXPECT_FALSE(track->isRunning());
        captureLogs.push_back(captures);
    }
    // Identical logs across delays show the captures depend only on the pulls, not on decode
    // speed.
    EXPECT_EQ(captureLogs[0], captureLogs[1]);
    EXPECT_NE(captureLogs[0].front(), captureLogs[0].back()) << "the captures moved on as the pulls went";

    // A started voice that nobody feeds plays silence rather than stopping the pull.
    auto device = std::make_shared<DeviceManual>(2, 44100);
    // A 16-bit stereo PCM format filled in field by field.
    WaveFormat format;
    format.formatTag = kWaveFormatPcm;
    format.channelCount = 2;
    format.samplesPerSecond = 44100;
    format.bitsPerSample = 16;
    format.blockAlign = 4;
    auto orphan = device->createVoice(format, nullptr);
    orphan->start();
    std::vector<int16_t> out(100 * 2, 7);
    // No feed callback and no chunks: the started voice must overwrite every 7 with silence.
    device->renderFed(out.data(), 100, nullptr);
    EXPECT_EQ(out, std::vector<int16_t>(100 * 2, 0));
    device->destroyVoice(orphan);
}
