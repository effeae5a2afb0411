// Plays the soundtrack as a track on the null device for 10 s; prints the worker's CPU time per
// second of audio and the median time from a chunk's decoding to the device taking it.
#include "app/Resources.h"
#include "audio/DeviceNull.h"
#include "audio/IoRegistrar.h"
#include "audio/OutputImplSdl.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace qv;
using namespace qv::audio;

int main()
{
    const DataSourceRef data = app::loadEmbeddedResource(130, "MP3");
    auto device = std::make_shared<DeviceNull>(2, 44100);
    std::vector<double> latenciesMs;
    latenciesMs.reserve(4096);
    // Runs on the device's thread; read here only after the device has stopped.
    device->setChunkStartObserver([&latenciesMs](std::chrono::steady_clock::duration sinceSubmit) {
        if (latenciesMs.size() < latenciesMs.capacity())
            latenciesMs.push_back(std::chrono::duration<double, std::milli>(sinceSubmit).count());
    });
    double playedSeconds = 0.0, cpuSeconds = 0.0, chunkMs = 0.0;
    {
        auto output = std::make_shared<OutputImplSdl>(device);
        auto track = std::dynamic_pointer_cast<OutputImplSdl::Track>(output->addSourceTrack(openAudioSource(data), false));
        track->setCapture(true); // as the show plays it
        chunkMs = 1000.0 * track->chunkFrames() / track->voiceFormat().samplesPerSecond;
        const auto begin = std::chrono::steady_clock::now();
        track->start();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        track->halt();
        playedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        cpuSeconds = track->workerCpuSeconds();
    }
    device->setChunkStartObserver(nullptr);
    device.reset();

    std::sort(latenciesMs.begin(), latenciesMs.end());
    const double median = latenciesMs.empty() ? 0.0 : latenciesMs[latenciesMs.size() / 2];
    std::printf("chunks_played=%zu\n", latenciesMs.size());
    std::printf("chunk_ms=%.2f\n", chunkMs);
    std::printf("worker_cpu_ms_per_s=%.3f\n", 1000.0 * cpuSeconds / playedSeconds);
    std::printf("queue_latency_ms=%.2f\n", median);
    return 0;
}
