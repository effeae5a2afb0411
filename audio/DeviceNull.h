// The null sound device: consumes mixed samples at the real-time rate and discards them.
#pragma once

#include "audio/Device.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace qv {
namespace audio {

class DeviceNull : public Device {
public:
    // Starts pulling at once on its own clock thread.
    DeviceNull(uint16_t channelCount = 2, uint32_t sampleRate = 44100);
    ~DeviceNull() override;

    const char* name() const override { return "null"; }

private:
    static constexpr uint32_t kPeriodFrames = 1024;
    void run();

    std::mutex mStopLock;
    std::condition_variable mStopSignal;
    bool mStopping = false;
    std::vector<int16_t> mScratch;
    std::thread mThread;
};

} // namespace audio
} // namespace qv
