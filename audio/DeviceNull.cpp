// Null back end of the sound device: a clock thread that mixes one period at a time in real time.
#include "audio/DeviceNull.h"

#include <chrono>

namespace qv {
namespace audio {

DeviceNull::DeviceNull(uint16_t channelCount, uint32_t sampleRate)
    : Device(channelCount, sampleRate), mScratch(std::size_t(kPeriodFrames) * channelCount)
{
    mThread = std::thread(&DeviceNull::run, this);
}

DeviceNull::~DeviceNull()
{
    {
        std::lock_guard<std::mutex> lock(mStopLock);
        mStopping = true;
    }
    mStopSignal.notify_all();
    mThread.join();
}

void DeviceNull::run()
{
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(double(kPeriodFrames) / double(sampleRate())));
    auto due = Clock::now();
    std::unique_lock<std::mutex> lock(mStopLock);
    while (!mStopping) {
        lock.unlock();
        mix(mScratch.data(), kPeriodFrames);
        lock.lock();
        // Deadlines advance by whole periods, so the mean rate is exactly the sample rate.
        due += period;
        mStopSignal.wait_until(lock, due, [this] { return mStopping; });
    }
}

} // namespace audio
} // namespace qv
