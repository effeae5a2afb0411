// An example recorded as a user would record it, on a machine with no display and no sound
// device: `sound --record FILE --seconds 1` makes a second of its picture and its music.
#include "tests/record/MediaFile.h"
#include "tests/record/RecordTestSupport.h"
#include "tests/support/XSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using qv::test::ChildProgram;
using rectest::ScratchFolder;

namespace {

// Runs the sound example with the arguments, headless; returns its exit status.
int runSound(const std::vector<std::string>& args, const std::string& out, const std::string& err)
{
    ChildProgram program(QV_SOUND_EXAMPLE, [&] {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        setenv("SDL_AUDIODRIVER", "nothing", 1);
        qv::test::redirectOutput(out, err);
    }, args);
    return program.started() ? program.waitForExit(std::chrono::minutes(5)) : -1;
}

} // namespace

TEST(ExampleRecording, TheSoundExampleRecordsASecondOfItsBarsAndMusic)
{
    ScratchFolder folder;
    const std::string video = folder.file("sound.mp4"), out = folder.file("out.txt"), err = folder.file("err.txt");
    ASSERT_EQ(runSound({"--record", video, "--seconds", "1"}, out, err), 0) << qv::test::readFile(err);
    const std::string report = qv::test::readFile(out);
    EXPECT_NE(report.find("wrote " + video + ": 1.000 s, 640x360 at 60 fps, H.264/AAC in MP4, "), std::string::npos)
        << report;
    EXPECT_EQ(qv::test::readFile(err), "");

    const rectest::DecodedMedia m = rectest::decodeMedia(video, {59}, 44100);
    EXPECT_EQ(m.width, 640) << "the window's size";
    EXPECT_EQ(m.height, 360);
    EXPECT_EQ(m.pictureTimes.size(), 60u);
    EXPECT_NEAR(m.soundSeconds(), 1.0, 2048.0 / 44100);
    double sum = 0;
    for (float s : m.samples)
        sum += double(s) * s;
    const double rms = std::sqrt(sum / double(m.samples.size()));
    std::printf("the recording's sound: RMS %.3f\n", rms);
    EXPECT_GT(rms, 0.05) << "the sample's music, not silence";

    // The last picture: green bars rising from the bottom edge.
    ASSERT_EQ(m.rgb.size(), 1u);
    int green = 0;
    for (int y = 180; y < 360; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint8_t* p = &m.rgb[0][(std::size_t(y) * 640 + x) * 3];
            green += (p[1] > 180 && p[0] < 100) ? 1 : 0;
        }
    std::printf("green bar pixels in the lower half of the last picture: %d\n", green);
    EXPECT_GT(green, 20000);
}

TEST(ExampleRecording, AnOptionItDoesNotTakeIsOneLineAndStatusTwo)
{
    ScratchFolder folder;
    const std::string out = folder.file("out.txt"), err = folder.file("err.txt");
    EXPECT_EQ(runSound({"--record", folder.file("x.mp4"), "--fps", "0"}, out, err), 2);
    EXPECT_EQ(qv::test::readFile(err),
              "sound: --fps: '0' is not a whole number of frames per second from 1 to 240 (try 'sound --help')\n");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"err.txt", "out.txt"}));
}
