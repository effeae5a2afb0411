// The show recorded offline and decoded back: streams, sound against the soundtrack, picture
// against the show drawn headless, repeatability, the show's length.
#include "MediaFile.h"
#include "RecordTestSupport.h"

#include "../audio/AudioTestSupport.h"
#include "../presentation/ShowHarness.h"

#include "app/Resources.h"
#include "presentation/RecordShow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using quelvane::RecordOptions;
using rectest::DecodedMedia;
using rectest::ScratchFolder;

namespace {

constexpr int W = 320, H = 200, FPS = 60;

RecordOptions threeSeconds(const std::string& path)
{
    RecordOptions o;
    o.encoder.path = path;
    o.encoder.width = W;
    o.encoder.height = H;
    o.encoder.frameRate = FPS;
    o.seconds = 3.0;
    return o;
}

// Records quietly (the report goes to a scratch stream); returns the exit status.
int record(const RecordOptions& options)
{
    std::FILE* sink = std::getenv("QV_DEBUG_REPORT") ? stdout : std::tmpfile();
    const int status = quelvane::recordShow(options, sink);
    if (sink != stdout) std::fclose(sink);
    return status;
}

// The soundtrack decoded straight through libmpg123, left channel, -1 to 1.
const std::vector<float>& soundtrackLeft()
{
    static const std::vector<float> left = [] {
        qv::DataSourceRef data = qv::app::loadEmbeddedResource(130, "MP3");
        const qvtest::ReferenceDecode ref = qvtest::referenceDecode(data->buffer()->data(), data->buffer()->dataSize());
        std::vector<float> l(ref.frameCount());
        for (std::size_t i = 0; i < l.size(); ++i)
            l[i] = float(ref.samples[i * ref.channelCount]) / 32768.0f;
        return l;
    }();
    return left;
}

struct Correlation {
    int lag = 0;        // samples the recording lags the soundtrack by
    double value = 0.0; // normalised, at that lag
};

// Cross-correlation of the recording's left channel (at 44.1 kHz, from its start) with the
// soundtrack over lags of up to 10 ms, on the window from 0.1 s to 2.9 s.
Correlation correlateWithSoundtrack(const DecodedMedia& m)
{
    const std::vector<float>& ref = soundtrackLeft();
    const int maxLag = 441;
    const std::size_t from = 4410, to = std::size_t(2.9 * 44100);
    Correlation best;
    best.value = -2.0;
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (std::size_t i = from; i < to; ++i) {
            const double x = m.samples[(i + lag) * m.channelCount];
            const double y = ref[i];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        const double c = xy / std::sqrt(xx * yy + 1e-30);
        if (c > best.value)
            best = {lag, c};
    }
    return best;
}

// The show drawn headless with a driven clock: the picture after frame `frame` at W x H.
qv::Surface8u headlessShowAt(int frame)
{
    qv::Surface8u picture;
    auto show = std::make_unique<showtest::HookedShow>(W, H);
    auto clock = std::make_shared<qv::app::DrivenClock>();
    show->beforeFrame = [&](showtest::HookedShow&, int n) { clock->set(double(n) / FPS); };
    show->afterFrame = [&](showtest::HookedShow& s, int n) {
        if (n == frame) {
            picture = s.readWindow();
            s.requestQuit();
        }
    };
    showtest::runShow(std::move(show), clock);
    return picture;
}

int brightness(const uint8_t* p) { return std::max({int(p[0]), int(p[1]), int(p[2])}); }

} // namespace

class RecordShow : public ::testing::TestWithParam<const char*> {};

TEST_P(RecordShow, ThreeSecondsHoldTheShowsPictureAndSoundExactlyAndRepeatably)
{
    const std::string name = std::string("show") + GetParam();
    const bool webm = name.find(".webm") != std::string::npos;
    ScratchFolder folder;
    ASSERT_EQ(record(threeSeconds(folder.file(name))), 0);
    ASSERT_EQ(record(threeSeconds(folder.file("again" + name))), 0);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"again" + name, name}));

    const DecodedMedia m = rectest::decodeMedia(folder.file(name), {2 * FPS}, 44100);
    EXPECT_EQ(m.videoCodec, webm ? "vp9" : "h264");
    EXPECT_EQ(m.width, W);
    EXPECT_EQ(m.height, H);
    EXPECT_EQ(m.frameRateNum, FPS);
    EXPECT_EQ(m.frameRateDen, 1);
    ASSERT_EQ(m.pictureTimes.size(), 180u);
    EXPECT_NEAR(m.pictureTimes.back() - m.pictureTimes.front(), 179.0 / FPS, 0.001);
    EXPECT_EQ(m.soundCodec, webm ? "opus" : "aac");
    EXPECT_EQ(m.sampleRate, webm ? 48000 : 44100);
    EXPECT_EQ(m.channelCount, 2);
    EXPECT_NEAR(m.soundSeconds(), 3.0, 1024.0 / m.sampleRate) << "the sound lasts the recording's length";
    EXPECT_NEAR(m.soundStart, m.pictureTimes.front(), 0.001);

    // The sound is the soundtrack, on time.
    const Correlation c = correlateWithSoundtrack(m);
    std::printf("sound against the soundtrack: lag %d samples, correlation %.4f\n", c.lag, c.value);
    EXPECT_LE(std::abs(c.lag), 44) << "the recording's sound is off by " << c.lag << " samples";
    EXPECT_GT(c.value, 0.95);

    // The picture at 2 s is the show's, drawn headless at the same size and frame.
    const qv::Surface8u shown = headlessShowAt(2 * FPS);
    ASSERT_EQ(shown.width(), W);
    ASSERT_EQ(m.rgb.size(), 1u);
    const std::vector<uint8_t>& recorded = m.rgb[0];
    double diff[3] = {0, 0, 0};
    int lit = 0, litKept = 0, dark = 0, darkKept = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const uint8_t* a = shown.pixel(x, y);
            const uint8_t* b = &recorded[(std::size_t(y) * W + x) * 3];
            for (int ch = 0; ch < 3; ++ch)
                diff[ch] += std::abs(int(a[ch]) - int(b[ch]));
            if (brightness(a) > 60) {
                ++lit;
                litKept += brightness(b) > 30;
            } else if (brightness(a) < 3) {
                ++dark;
                darkKept += brightness(b) < 20;
            }
        }
    }
    std::printf("picture at 2 s against the headless show: mean difference %.3f %.3f %.3f of 255; lit %d (%d kept)\n",
                diff[0] / (W * H), diff[1] / (W * H), diff[2] / (W * H), lit, litKept);
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_LT(diff[ch] / (W * H), 3.0) << "channel " << ch;
    EXPECT_GT(lit, 200) << "the ring and its trails are there";
    EXPECT_GE(litKept, lit * 95 / 100) << "the ring and trails where they should be";
    EXPECT_GE(darkKept, dark * 99 / 100);

    // A second recording with the same options decodes to the same pictures and sound.
    const DecodedMedia again = rectest::decodeMedia(folder.file("again" + name));
    const DecodedMedia first = rectest::decodeMedia(folder.file(name));
    EXPECT_EQ(again.pictureHashes, first.pictureHashes);
    EXPECT_TRUE(again.samples == first.samples);
}

INSTANTIATE_TEST_SUITE_P(Containers, RecordShow, ::testing::Values(".mp4", ".webm"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param + 1); });

TEST(RecordShowLength, TheWholeShowEndsOnTheFirstFrameOfSlot35AndSecondsRoundToFrames)
{
    struct Case {
        int fps;
        uint64_t frames;
    };
    for (const Case& c : {Case{60, 21001}, Case{30, 10501}, Case{1, 351}, Case{240, 84001}, Case{7, 2451}})
        EXPECT_EQ(quelvane::showFrameCount(c.fps), c.frames) << c.fps << " fps";

    struct Seconds {
        double seconds;
        int fps;
        uint64_t frames;
    };
    for (const Seconds& c : {Seconds{3.0, 60, 180}, Seconds{2.5, 24, 60}, Seconds{0.99, 10, 10}, Seconds{0.001, 60, 1},
                             Seconds{1000.0, 60, 21001}, Seconds{0.0, 60, 21001}}) {
        RecordOptions o;
        o.encoder.frameRate = c.fps;
        o.seconds = c.seconds;
        EXPECT_EQ(quelvane::recordedFrameCount(o), c.frames) << c.seconds << " s at " << c.fps << " fps";
    }
}

TEST(RecordShowLength, TheWholeShowAtOneFrameASecondEndsWithItsQuitAndHoldsSilenceAfterTheMusic)
{
    // The show's natural end: 351 frames at 1 fps, the last at 350 s. Each frame pulls a whole
    // second of sound, more than the track's ring holds: the pull waits for the worker.
    ScratchFolder folder;
    RecordOptions options;
    options.encoder.path = folder.file("whole.webm");
    options.encoder.width = 16;
    options.encoder.height = 16;
    options.encoder.frameRate = 1;
    ASSERT_EQ(record(options), 0);
    const DecodedMedia m = rectest::decodeMedia(options.encoder.path, {}, 44100);
    ASSERT_EQ(m.pictureTimes.size(), 351u);
    EXPECT_NEAR(m.pictureTimes.back() - m.pictureTimes.front(), 350.0, 0.001);
    EXPECT_NEAR(m.soundSeconds(), 351.0, 960.0 / 48000);

    // The music, on time, while it lasts (it ends before 90 s); silence after it, to the end.
    const std::vector<float>& ref = soundtrackLeft();
    ASSERT_LT(ref.size(), std::size_t(90 * 44100));
    const std::size_t from = 60 * 44100, to = 61 * 44100;
    double xy = 0, xx = 0, yy = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double x = m.samples[i * 2], y = ref[i];
        xy += x * y;
        xx += x * x;
        yy += y * y;
    }
    EXPECT_GT(xy / std::sqrt(xx * yy), 0.95) << "the music a minute in";
    float loudestAfter = 0.0f;
    for (std::size_t i = (ref.size() + 4410) * 2; i < m.samples.size(); ++i)
        loudestAfter = std::max(loudestAfter, std::fabs(m.samples[i]));
    EXPECT_LT(loudestAfter, 1e-3f) << "silence after the music";
}
