// The soundtrack played on SDL's disk audio driver: what reaches the device is the decoded
// soundtrack in order, with nothing dropped or repeated (underruns may only insert silence).
#include "AudioTestSupport.h"

#include "app/Resources.h"
#include "audio/IoRegistrar.h"
#include "audio/OutputImplSdl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using namespace qv;
using namespace qv::audio;
using namespace qvtest;

TEST(DiskDriver, TheDeviceReceivesTheDecodedSoundtrackInOrder)
{
    char dir[] = "/tmp/qv-disk-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "2", 1); // about ten times real time

    const DataSourceRef data = app::loadEmbeddedResource(130, "MP3");
    const ReferenceDecode ref = referenceDecode(data->buffer()->data(), data->buffer()->dataSize());
    ASSERT_EQ(ref.channelCount, 2);
    {
        auto output = std::make_shared<OutputImplSdl>();
        ASSERT_STREQ(output->device()->name(), "sdl:disk");
        ASSERT_EQ(output->device()->channelCount(), 2);
        ASSERT_EQ(output->device()->sampleRate(), 44100u);
        auto track = output->addSourceTrack(openAudioSource(data), true);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (track->isRunning() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_FALSE(track->isRunning());
        // Closing the output closes the device and its file.
    }
    const auto bytes = readFile(file);
    std::remove(file.c_str());
    rmdir(dir);
    ASSERT_EQ(bytes.size() % 4, 0u);
    std::vector<int16_t> written(bytes.size() / 2);
    std::memcpy(written.data(), bytes.data(), bytes.size());

    // Walk both streams: a device frame either is the next decoded frame or is silence.
    const std::size_t refFrames = ref.samples.size() / 2, devFrames = written.size() / 2;
    std::size_t i = 0, j = 0, silentInserted = 0;
    while (i < refFrames && j < devFrames) {
        const int16_t* d = &written[2 * j];
        const int16_t* r = &ref.samples[2 * i];
        if (d[0] == r[0] && d[1] == r[1]) {
            ++i;
            ++j;
        } else if (d[0] == 0 && d[1] == 0) {
            ++silentInserted;
            ++j;
        } else {
            FAIL() << "decoded frame " << i << " differs from device frame " << j;
        }
    }
    EXPECT_EQ(i, refFrames) << "every decoded frame reached the device";
    for (; j < devFrames; ++j)
        ASSERT_TRUE(written[2 * j] == 0 && written[2 * j + 1] == 0) << "only silence after the end";
    std::printf("disk: %zu frames written, %zu decoded frames matched, %zu silent frames around them\n", devFrames,
        refFrames, silentInserted);
}
