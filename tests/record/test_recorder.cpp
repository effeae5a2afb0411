// The framework's recorder with an application of its own (not the show): the driven clock each
// frame sees, the app's own quit, the sound it plays, the picture's rows, the frame limit.
#include "MediaFile.h"
#include "RecordTestSupport.h"

#include "../audio/AudioTestSupport.h"

#include "app/AppBasic.h"
#include "app/RendererGl.h"
#include "audio/IoRegistrar.h"
#include "audio/Output.h"
#include "record/Recorder.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>

using rectest::ScratchFolder;

namespace {

constexpr int W = 64, H = 48, FPS = 7;
constexpr uint32_t RATE = 48000;

// Paints frame n's index into the picture (red = 10 n, green 200 at the top half, 50 at the
// bottom), plays one second of a 440 Hz tone from its setup, and quits while drawing frame quitAt.
class TestApp : public qv::app::AppBasic {
public:
    explicit TestApp(uint32_t quitAt) : mQuitAt(quitAt) {}

    std::vector<double>* seconds = nullptr;
    std::vector<uint32_t>* frames = nullptr;

    void configureSettings(Settings* settings) override
    {
        settings->setWindowSize(W, H);
        settings->setFrameRate(60.0f); // the recorder's rate wins
    }
    void setup() override
    {
        std::vector<int16_t> tone(std::size_t(RATE) * 2);
        for (std::size_t i = 0; i < RATE; ++i)
            tone[2 * i] = tone[2 * i + 1] = int16_t(12000.0 * std::sin(2.0 * M_PI * 440.0 * double(i) / RATE));
        mWav = qvtest::WavImage().fmt(1, 2, RATE, 4, 16).data16(tone).bytes();
        mTrack = qv::audio::outputInstance()->addSourceTrack(
            qv::audio::openAudioSource(qvtest::sourceOver(mWav), "wav"), true);
    }
    void update() override
    {
        seconds->push_back(elapsedSeconds());
        frames->push_back(elapsedFrames());
    }
    void draw() override
    {
        const uint32_t n = elapsedFrames() - 1;
        glDisable(GL_SCISSOR_TEST);
        glClearColor(float(10 * n) / 255.0f, 50.0f / 255.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, H / 2, W, H / 2); // GL counts rows from the bottom: this is the top half
        glClearColor(float(10 * n) / 255.0f, 200.0f / 255.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        if (n == mQuitAt)
            requestQuit();
    }

private:
    uint32_t mQuitAt;
    std::vector<uint8_t> mWav;
    qv::audio::TrackRef mTrack;
};

// Records the test app; a size of 0 x 0 leaves the picture's size to the window.
qv::record::RecordResult recordTestApp(const std::string& path, uint32_t quitAt, uint64_t frameLimit,
                                       std::vector<double>& seconds, std::vector<uint32_t>& frames,
                                       int32_t width = W, int32_t height = H)
{
    auto app = std::make_unique<TestApp>(quitAt);
    app->seconds = &seconds;
    app->frames = &frames;
    qv::record::RecordSettings settings;
    settings.encoder.path = path;
    settings.encoder.width = width;
    settings.encoder.height = height;
    settings.encoder.frameRate = FPS;
    settings.encoder.sampleRate = RATE;
    settings.frameLimit = frameLimit;
    return qv::record::recordApp(std::move(app), std::make_shared<qv::app::RendererGl>(0), settings);
}

double rms(const std::vector<float>& samples, double from, double to, int rate)
{
    double sum = 0;
    const std::size_t a = std::size_t(from * rate) * 2, b = std::size_t(to * rate) * 2;
    for (std::size_t i = a; i < b; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(b - a));
}

} // namespace

TEST(Recorder, AnyAppRunsOnTheExactClockUntilItQuitsWithItsPictureAndSound)
{
    ScratchFolder folder;
    std::vector<double> seconds;
    std::vector<uint32_t> frames;
    const auto result = recordTestApp(folder.file("app.mkv"), 20, 100, seconds, frames);
    EXPECT_EQ(result.frames, 21u) << "the frame that asked to quit is the last one";
    EXPECT_EQ(result.interruptedBy, 0);
    EXPECT_DOUBLE_EQ(result.seconds, 3.0);

    ASSERT_EQ(seconds.size(), 21u);
    for (uint32_t n = 0; n < 21; ++n) {
        EXPECT_EQ(seconds[n], double(n) / FPS) << "frame " << n;
        EXPECT_EQ(frames[n], n);
    }

    std::set<int> all;
    for (int n = 0; n < 21; ++n)
        all.insert(n);
    const rectest::DecodedMedia m = rectest::decodeMedia(folder.file("app.mkv"), all);
    ASSERT_EQ(m.rgb.size(), 21u);
    EXPECT_EQ(double(m.frameRateNum) / m.frameRateDen, double(FPS));
    for (int n = 0; n < 21; ++n) {
        const uint8_t* top = &m.rgb[n][(std::size_t(4) * W + 10) * 3];
        const uint8_t* bottom = &m.rgb[n][(std::size_t(H - 4) * W + 10) * 3];
        EXPECT_NEAR(top[0], 10 * n, 3) << "picture " << n << " is frame " << n;
        EXPECT_NEAR(top[1], 200, 3) << "the top row comes first";
        EXPECT_NEAR(bottom[1], 50, 3);
    }

    // 3 s of sound at 48 kHz: the tone for its second, silence to the end. Matroska in this
    // libavformat keeps AAC's start padding as sound: allow for it.
    EXPECT_EQ(m.sampleRate, int(RATE));
    EXPECT_NEAR(m.soundSeconds(), 3.0, 2048.0 / RATE);
    EXPECT_NEAR(rms(m.samples, 0.2, 0.8, m.samplesRate), 12000.0 / 32768.0 / std::sqrt(2.0), 0.02);
    EXPECT_LT(rms(m.samples, 1.2, 2.9, m.samplesRate), 0.001);
}

TEST(Recorder, TheFrameLimitEndsARunTheAppWouldGoOnWith)
{
    ScratchFolder folder;
    std::vector<double> seconds;
    std::vector<uint32_t> frames;
    const auto result = recordTestApp(folder.file("limit.mp4"), 1000, 10, seconds, frames);
    EXPECT_EQ(result.frames, 10u);
    EXPECT_EQ(seconds.size(), 10u);
    const rectest::DecodedMedia m = rectest::decodeMedia(folder.file("limit.mp4"));
    EXPECT_EQ(m.pictureTimes.size(), 10u);
    EXPECT_NEAR(m.soundSeconds(), 10.0 / FPS, 1024.0 / RATE);
}

TEST(Recorder, ASizeOfZeroTakesTheWindowsAndAnAppThatEndsBeforeItsFirstFrameLeavesNoFile)
{
    ScratchFolder folder;
    std::vector<double> seconds;
    std::vector<uint32_t> frames;
    const auto result = recordTestApp(folder.file("window.mp4"), 1000, 4, seconds, frames, 0, 0);
    EXPECT_EQ(result.frames, 4u);
    const rectest::DecodedMedia m = rectest::decodeMedia(folder.file("window.mp4"));
    EXPECT_EQ(m.width, W);
    EXPECT_EQ(m.height, H);
    EXPECT_EQ(m.pictureTimes.size(), 4u);

    // Quitting in the settings hook: no window, no frame, no file.
    class Quitter : public qv::app::AppBasic {
        void configureSettings(Settings* settings) override { settings->setQuitRequested(); }
    };
    ScratchFolder empty;
    qv::record::RecordSettings settings;
    settings.encoder.path = empty.file("none.mp4");
    try {
        qv::record::recordApp(std::make_unique<Quitter>(), std::make_shared<qv::app::RendererGl>(0), settings);
        ADD_FAILURE() << "no exception";
    } catch (const qv::record::RecorderException& e) {
        EXPECT_STREQ(e.what(), ("cannot record to '" + settings.encoder.path + "': the app ended before its first frame").c_str());
    }
    EXPECT_TRUE(empty.names().empty());
}
