// The video file encoder on FFmpeg's libraries: containers and codecs, timing, colour, start padding, failures.
#include "MediaFile.h"
#include "RecordTestSupport.h"

#include "record/Encoder.h"

extern "C" {
#include <libavformat/version.h>
}

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <fstream>

using qv::record::EncoderException;
using qv::record::EncoderSettings;
using rectest::ScratchFolder;

namespace {

// A one-second clip: 30 frames of 64x48 at 30 fps.
constexpr int W = 64, H = 48, FPS = 30, FRAMES = 30;
constexpr uint32_t RATE = 44100;
// At 44100 Hz the click starts at sample 22050.
constexpr double CLICK_AT = 0.5; // seconds

// Picture n in B, G, R, x, kept bottom-up: mid grey with the top 8 rows white and a bright bar at x = n.
std::vector<uint8_t> bottomUpPicture(int n)
{
    // Four bytes per pixel; the fourth byte stays 0.
    std::vector<uint8_t> p(std::size_t(W) * H * 4, 0);
    for (int y = 0; y < H; ++y) {         // y counts from the bottom
        for (int x = 0; x < W; ++x) {
            uint8_t* px = &p[(std::size_t(y) * W + x) * 4];
            // Rows with y of at least 40 counting from the bottom are the top 8 on screen; the bar
            // sits at column n % 64 with value 230, so picture 15 has it at x = 15 on grey 100.
            const uint8_t v = y >= H - 8 ? 255 : (x == n % W ? 230 : 100);
            px[0] = px[1] = px[2] = v;
        }
    }
    return p;
}

// One video frame's sound: silence with a short burst of noise at CLICK_AT.
std::vector<int16_t> soundOfFrame(int n)
{
    // Frame n covers samples floor(n * 44100 / 30) up to floor((n + 1) * 44100 / 30), with the
    // product taken in 64 bits; that is 1470 stereo frames each, interleaved as left then right.
    const uint32_t first = uint32_t(uint64_t(n) * RATE / FPS), next = uint32_t(uint64_t(n + 1) * RATE / FPS);
    std::vector<int16_t> s(std::size_t(next - first) * 2, 0);
    // The burst spans samples 22050 to 22249, all within frame 15 (22050 to 23519), so restarting
    // the seed on each call still gives one fixed burst.
    uint32_t seed = 12345;
    const uint32_t click = uint32_t(CLICK_AT * RATE);
    for (uint32_t i = first; i < next; ++i) {
        if (i >= click && i < click + 200) {
            seed = seed * 1664525u + 1013904223u + i;
            // seed >> 16 is 0 to 65535, so the value lies between -10000 and 9999.
            const int16_t v = int16_t(int(seed >> 16) % 20000 - 10000);
            s[std::size_t(i - first) * 2] = v;
            s[std::size_t(i - first) * 2 + 1] = v;
        }
    }
    return s;
}

EncoderSettings settingsFor(const std::string& path)
{
    EncoderSettings s;
    s.path = path;
    s.width = W;
    s.height = H;
    s.frameRate = FPS;
    s.sampleRate = RATE;
    s.channelCount = 2;
    return s;
}

// Encodes the whole test clip; returns the file's size.
uint64_t encodeClip(const EncoderSettings& settings, int frames = FRAMES)
{
    auto encoder = qv::record::openEncoder(settings);
    for (int n = 0; n < frames; ++n) {
        const auto sound = soundOfFrame(n);
        // Counted in stereo sample frames, half the number of values.
        encoder->writeSound(sound.data(), uint32_t(sound.size() / 2));
        const auto picture = bottomUpPicture(n);
        const std::ptrdiff_t row = W * 4;
        // The picture is stored bottom-up, so starting at the last stored row with a negative
        // stride hands the encoder its rows top first.
        encoder->writePicture(picture.data() + row * (H - 1), -row);
    }
    // finish returns the finished file's size.
    return encoder->finish();
}

// Time of the first sample louder than a quarter of full scale.
double onset(const rectest::DecodedMedia& m)
{
    // The first loud value's index divided by the channel count gives its sample frame, turned to
    // seconds from soundStart; -1 when nothing passes the threshold.
    for (std::size_t i = 0; i < m.samples.size(); ++i)
        if (std::fabs(m.samples[i]) > 0.1f)
            return m.soundStart + double(i / m.channelCount) / m.sampleRate;
    return -1.0;
}

} // namespace

TEST(Encoder, EachContainerHoldsItsCodecsTimedTaggedAndLinedUp)
{
    // Matroska can declare AAC's start padding only from libavformat 59.31 on; before, the
    // padding plays as a few milliseconds of near silence before the first picture.
    const bool mkvDeclaresAacPadding = LIBAVFORMAT_VERSION_INT > AV_VERSION_INT(59, 30, 100);
    struct Case {
        const char* name;
        const char* container;
        const char* video;
        const char* sound;
        int soundRate;
        bool declaresPadding;
    };
    // Expected libavformat container names, codecs and decoded sample rates; WebM carries Opus at
    // 48000 Hz.
    const Case cases[] = {
        {"clip.mp4", "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 44100, true},
        {"clip.mov", "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 44100, true},
        {"clip.mkv", "matroska,webm", "h264", "aac", 44100, mkvDeclaresAacPadding},
        {"clip.webm", "matroska,webm", "vp9", "opus", 48000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const uint64_t bytes = encodeClip(settingsFor(folder.file(c.name)));
        EXPECT_EQ(folder.names(), std::vector<std::string>{c.name}) << "no temporary file is left";
        // Only picture 15, the one holding the click, is converted back to RGB.
        const auto m = rectest::decodeMedia(folder.file(c.name), {FRAMES / 2});
        EXPECT_GT(bytes, 1000u);
        EXPECT_EQ(m.container, c.container);
        EXPECT_EQ(m.videoCodec, c.video);
        EXPECT_EQ(m.soundCodec, c.sound);
        EXPECT_EQ(m.width, W);
        EXPECT_EQ(m.height, H);
        EXPECT_EQ(m.pixelFormat, "yuv420p");
        EXPECT_EQ(double(m.frameRateNum) / m.frameRateDen, double(FPS));
        EXPECT_EQ(m.colorPrimaries, 1) << "BT.709";
        EXPECT_EQ(m.colorTrc, 1) << "BT.709";
        EXPECT_EQ(m.colorSpace, 1) << "BT.709";
        EXPECT_EQ(m.colorRange, 1) << "limited range, tagged";
        ASSERT_EQ(m.pictureTimes.size(), std::size_t(FRAMES));
        for (int n = 0; n < FRAMES; ++n)
            EXPECT_NEAR(m.pictureTimes[n] - m.pictureTimes[0], double(n) / FPS, 0.002) << "picture " << n;
        EXPECT_EQ(m.sampleRate, c.soundRate);
        EXPECT_EQ(m.channelCount, 2);
        if (c.declaresPadding) {
            EXPECT_NEAR(m.soundStart, m.pictureTimes[0], 0.001) << "sound and picture start together";
            // The tolerance of 1024 samples is about 23.2 ms at 44100 Hz and 21.3 ms at 48000 Hz.
            EXPECT_NEAR(m.soundSeconds(), double(FRAMES) / FPS, 1024.0 / c.soundRate);
        }
        // Within 1 ms, about 44 samples at 44100 Hz, the burst must begin half a second after the
        // first picture.
        EXPECT_NEAR(onset(m) - m.pictureTimes[0], CLICK_AT, 0.001) << "sound and picture line up";

        // Picture 15, converted back: grey 100 with a bar, white at the top (rows top first).
        ASSERT_EQ(m.rgb.size(), 1u);
        const auto& rgb = m.rgb[0];
        // Reads the green value; rows count from the top.
        auto at = [&](int x, int y) { return int(rgb[(std::size_t(y) * W + x) * 3 + 1]); };
        // (40, 2) lies in the white top rows and (40, 30) in the grey; the bar's 230 need only
        // exceed 180, and the others may be off by 4 after the YUV round trip.
        EXPECT_NEAR(at(40, 2), 255, 4);
        EXPECT_NEAR(at(40, 30), 100, 4);
        EXPECT_GT(at(FRAMES / 2, 30), 180) << "the bar of picture 15";
    }
}

TEST(Encoder, EveryFailureIsOneLineAndLeavesNoFile)
{
    ScratchFolder folder;
    // A plain file where a folder is needed, so the path through it fails as not a directory.
    std::ofstream(folder.file("plain")) << "a file, not a folder";
    struct Case {
        std::string path;
        int width;
        const char* says;
    };
    const Case cases[] = {
        {folder.file("clip.avi"), W, "'.avi' is not a container the recorder writes"},
        {folder.file("clip"), W, "no extension"},
        {folder.file("missing/clip.mp4"), W, "No such file or directory"},
        {folder.file("plain/clip.mp4"), W, "Not a directory"},
        {folder.file("wide.mp4"), 16400, "the H.264 encoder refuses 16400x48"},
        {folder.file("odd.mp4"), 63, "positive even numbers"},
    };
    for (const Case& c : cases) {
        EncoderSettings settings = settingsFor(c.path);
        settings.width = c.width;
        try {
            qv::record::openEncoder(settings);
            ADD_FAILURE() << c.path << " opened";
        } catch (const EncoderException& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("cannot record to '" + c.path + "'"), std::string::npos) << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
            // Each failure message is a single line naming the path and its reason.
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
    // An unknown preset and a quality of 52 also throw; after all of these only the plain file
    // remains.
    EncoderSettings bad = settingsFor(folder.file("clip.mp4"));
    bad.preset = "warp";
    EXPECT_THROW(qv::record::openEncoder(bad), EncoderException);
    bad.preset.clear();
    bad.quality = 52;
    EXPECT_THROW(qv::record::openEncoder(bad), EncoderException);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"plain"});

    // A full disk, as a file size limit: the write fails part way, and the file goes.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // With SIGXFSZ ignored, a write past the file size limit fails with an error instead of ending
    // the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // A 16 KiB limit; 200 frames is more than six times the 30 of the other clips.
    small.rlim_cur = 16 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    try {
        encodeClip(settingsFor(folder.file("full.mp4")), 200);
        ADD_FAILURE() << "a full disk went unnoticed";
    } catch (const EncoderException& e) {
        EXPECT_NE(std::string(e.what()).find("cannot record to '" + folder.file("full.mp4") + "'"), std::string::npos)
            << e.what();
    }
    // Restores the limit and the handler before the folder is checked.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"plain"});

    // An encoder given up on (or dropped unfinished) leaves nothing.
    {
        // The encoder goes out of scope without finish being called.
        auto encoder = qv::record::openEncoder(settingsFor(folder.file("dropped.mkv")));
        const auto picture = bottomUpPicture(0);
        encoder->writePicture(picture.data(), W * 4);
        // Two names while encoding: the plain file and the temporary one.
        EXPECT_EQ(folder.names().size(), 2u) << "the temporary file exists while encoding";
    }
    EXPECT_EQ(folder.names(), std::vector<std::string>{"plain"});
}
