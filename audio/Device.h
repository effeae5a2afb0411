// The sound engine layer: a device that mixes voices, each voice an ordered queue of PCM chunks.
#pragma once

#include "audio/WaveFormat.h"
#include "core/Exception.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace qv {
namespace audio {

// A voice or device that cannot be made or used as asked.
class DeviceException : public MessageException<256> {
public:
    explicit DeviceException(const char* reason) { setMessage(reason); }
};

class Device;

// A stream of chunks played in submission order on one device. All operations are thread-safe;
// the buffer-end notification runs on the device's thread and must only signal (it may not
// call back into the voice or the device).
class Voice {
public:
    // Queues a chunk. The bytes must stay valid and unchanged until its buffer-end notification.
    void submit(const void* data, uint32_t byteCount);
    // Chunks queued and not yet played to their end.
    uint32_t queuedCount() const;
    // Plays queued chunks (a new voice is stopped).
    void start();
    // Pauses where it is; the queue stays.
    void stop();
    // Drops every queued chunk unplayed (each still gets its buffer-end notification).
    void flush();
    // Gain applied when mixing (1 = unchanged).
    void setVolume(float volume);
    float volume() const;
    bool isStarted() const;
    const WaveFormat& format() const { return mFormat; }

    // Made by Device::createVoice.
    Voice(Device& device, const WaveFormat& format, std::function<void()> onBufferEnd);

private:
    friend class Device;
    static constexpr uint32_t kQueueCapacity = 16;
    static constexpr uint16_t kMaxChannels = 8;

    struct Chunk {
        const uint8_t* data = nullptr;
        uint32_t byteCount = 0;
        uint32_t offset = 0;
        std::chrono::steady_clock::time_point submitted;
    };
    using Frame = std::array<float, kMaxChannels>;

    // Device-lock held for all of these.
    void mixInto(float* mix, uint32_t frameCount);
    bool readFrame(Frame& out);
    uint64_t queuedDeviceFrames() const;
    void finishHead();
    void resetResampler();

    Device& mDevice;
    const WaveFormat mFormat;
    const std::function<void()> mOnBufferEnd;
    std::array<Chunk, kQueueCapacity> mQueue;
    uint32_t mHead = 0;
    uint32_t mCount = 0;
    bool mStarted = false;
    float mVolume = 1.0f;
    // Linear interpolation state for voices whose rate differs from the device's.
    Frame mPrevious{};
    Frame mNext{};
    double mPhase = 1.0;
};

using VoiceRef = std::shared_ptr<Voice>;

// A sound device: interleaved signed 16-bit output at its own channel count and rate. The
// thread that pulls it (the platform's callback, the null device's clock, or the caller of a
// manual device) only mixes queued chunks; it never waits for anything but the short mixing lock.
class Device {
public:
    virtual ~Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Channels per frame, as the device reported them.
    uint16_t channelCount() const { return mChannelCount; }
    // Frames per second, as the device reported them.
    uint32_t sampleRate() const { return mSampleRate; }
    // Which back end this is ("sdl:<driver>", "null", "manual").
    virtual const char* name() const = 0;

    // A new, stopped voice; DeviceException for a format it cannot play.
    VoiceRef createVoice(const WaveFormat& format, std::function<void()> onBufferEnd);
    // Takes a voice out of the mix; once this returns, no notification of it runs.
    void destroyVoice(const VoiceRef& voice);
    // Gain applied to the whole mix (clamped to 0..1).
    void setMasterVolume(float volume);
    float masterVolume() const;
    // Called on the device's thread when a chunk starts playing, with the time since its submission.
    void setChunkStartObserver(std::function<void(std::chrono::steady_clock::duration)> observer);

protected:
    Device(uint16_t channelCount, uint32_t sampleRate);
    // Sets the format the back end obtained; only before pulling starts.
    void setFormat(uint16_t channelCount, uint32_t sampleRate);
    // Mixes every started voice into frameCount interleaved frames (silence where none plays).
    void mix(int16_t* out, uint32_t frameCount);
    // Mixes no further than the queued data of every started voice that has any reaches;
    // returns the frames mixed (0 when no started voice has data).
    uint32_t mixQueued(int16_t* out, uint32_t maxFrameCount);
    // Mixes no further than the queued data of every started voice reaches, an empty one
    // included (so no started voice is ever padded with silence); returns the frames mixed.
    // anyStarted tells whether some voice was started at all.
    uint32_t mixFed(int16_t* out, uint32_t maxFrameCount, bool& anyStarted);

private:
    friend class Voice;
    static constexpr uint32_t kMixFrames = 2048;
    // Mixes no further than every started voice's queue reaches (an empty one bounds it to
    // nothing only when emptyVoicesCount); returns the frames mixed.
    uint32_t mixWithinQueues(int16_t* out, uint32_t maxFrameCount, bool emptyVoicesCount, bool& anyStarted);
    void mixLocked(int16_t* out, uint32_t frameCount);

    mutable std::mutex mLock;
    std::vector<VoiceRef> mVoices;
    std::vector<float> mAccumulator;
    std::function<void(std::chrono::steady_clock::duration)> mChunkStartObserver;
    float mMasterVolume = 1.0f;
    uint16_t mChannelCount;
    uint32_t mSampleRate;
};

using DeviceRef = std::shared_ptr<Device>;

} // namespace audio
} // namespace qv
