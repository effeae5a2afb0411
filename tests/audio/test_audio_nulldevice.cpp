// With no sound device to open, the process-wide output plays on the null device: one warning
// line, real-time pacing, and tracks and captures work as usual.
#include "AudioTestSupport.h"

#include "audio/IoRegistrar.h"
#include "audio/OutputImplSdl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace qv;
using namespace qv::audio;
using namespace qvtest;

TEST(NullDevice, StandsInWhenNoDeviceOpens)
{
    // An SDL driver name that does not exist makes opening any sound device fail, so
    // outputInstance has to fall back to the null device.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    char path[] = "/tmp/qv-stderr-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Flushing first keeps stderr text buffered earlier out of the temporary file; fd 2 is saved
    // with dup so the real stderr can be restored.
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(fd, 2);
    OutputImplRef output = outputInstance();
    OutputImplRef again = outputInstance();
    // The flush pushes any buffered warning into the file before fd 2 is pointed back at the saved
    // stderr.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(fd);
    const auto text = readFile(path);
    std::remove(path);
    const std::string message(text.begin(), text.end());

    EXPECT_EQ(output, again) << "one output per process";
    auto sdlOutput = std::dynamic_pointer_cast<OutputImplSdl>(output);
    ASSERT_TRUE(sdlOutput);
    EXPECT_STREQ(sdlOutput->device()->name(), "null");
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_NE(message.find("no sound device"), std::string::npos) << message;
    EXPECT_EQ(message.rfind("quelvane: audio: ", 0), 0u) << "the warning carries the program and the subsystem";

    // The one-second tone plays in real time, captured as usual, and halts at its end.
    const auto mp3 = readFile(std::string(QV_AUDIO_FIXTURES) + "/tone-44k-stereo.mp3");
    auto track = output->addSourceTrack(openAudioSource(sourceOver(mp3)), false);
    track->setCapture(true);
    const auto begin = std::chrono::steady_clock::now();
    track->start();
    const auto limit = begin + std::chrono::seconds(30);
    while (track->isRunning() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_FALSE(track->isRunning());
    // The tone lasts one second; 0.8 s leaves slack for timer granularity while still ruling out
    // faster-than-real-time consumption.
    EXPECT_GE(elapsed, 0.8) << "the null device takes samples no faster than real time";
    ASSERT_TRUE(track->latestCapture());
    // 2304 frames is one full capture buffer, the same size the manual-device capture tests expect
    // for this tone.
    EXPECT_EQ(track->latestCapture()->frameCount(), 2304u);
}
