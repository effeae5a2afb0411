// Voices and the device's mixer: queue handling, sample conversion, channel mapping, resampling.
#include "audio/Device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {
namespace audio {

// ---- Voice ----

Voice::Voice(Device& device, const WaveFormat& format, std::function<void()> onBufferEnd)
    : mDevice(device), mFormat(format), mOnBufferEnd(std::move(onBufferEnd))
{
}

void Voice::submit(const void* data, uint32_t byteCount)
{
    // Every voice shares the device's single mutex, so a submit from a feeder thread never
    // interleaves with a mix running on the device's thread.
    std::lock_guard<std::mutex> lock(mDevice.mLock);
    if (mCount == kQueueCapacity)
        throw DeviceException("voice queue is full");
    // Ring buffer of kQueueCapacity slots: the tail slot sits mCount places past mHead, wrapping;
    // with mHead 14 and mCount 3 the new chunk goes to slot 1.
    Chunk& chunk = mQueue[(mHead + mCount) % kQueueCapacity];
    chunk.data = static_cast<const uint8_t*>(data);
    // A null pointer becomes an empty chunk; the next read discards it at once through finishHead,
    // so it still raises its buffer-end notification.
    chunk.byteCount = data ? byteCount : 0;
    chunk.offset = 0;
    chunk.submitted = std::chrono::steady_clock::now();
    ++mCount;
}

uint32_t Voice::queuedCount() const
{
    std::lock_guard<std::mutex> lock(mDevice.mLock);
    return mCount;
}

void Voice::start()
{
    std::lock_guard<std::mutex> lock(mDevice.mLock);
    mStarted = true;
}

void Voice::stop()
{
    std::lock_guard<std::mutex> lock(mDevice.mLock);
    mStarted = false;
}

bool Voice::isStarted() const
{
    std::lock_guard<std::mutex> lock(mDevice.mLock);
    return mStarted;
}

void Voice::flush()
{
    std::lock_guard<std::mutex> lock(mDevice.mLock);
    // finishHead raises one notification per dropped chunk, in queue order, with the device lock
    // held.
    while (mCount > 0)
        finishHead();
    // Clearing the interpolation state keeps frames from before the flush out of what plays next.
    resetResampler();
}

void Voice::setVolume(float volume)
{
    std::lock_guard<std::mutex> lock(mDevice.mLock);
    mVolume = volume;
}

float Voice::volume() const
{
    std::lock_guard<std::mutex> lock(mDevice.mLock);
    return mVolume;
}

void Voice::resetResampler()
{
    mPrevious.fill(0.0f);
    mNext.fill(0.0f);
    // A phase of 1.0 makes the next resampled output read a fresh input frame before it
    // interpolates.
    mPhase = 1.0;
}

void Voice::finishHead()
{
    // The slot is reset to defaults so a finished chunk keeps no pointer into caller memory.
    mQueue[mHead] = Chunk();
    mHead = (mHead + 1) % kQueueCapacity;
    --mCount;
    // Runs inside the device lock, on whichever thread is mixing or flushing, so it must not lock
    // the device again.
    if (mOnBufferEnd)
        mOnBufferEnd();
}

// Reads the next frame of the queue into device channels, in 16-bit units.
bool Voice::readFrame(Frame& out)
{
    const uint32_t blockAlign = mFormat.blockAlign;
    // Chunks with less than one whole frame left, including empty ones, are discarded here;
    // trailing bytes short of blockAlign are never played.
    while (mCount > 0 && mQueue[mHead].offset + blockAlign > mQueue[mHead].byteCount)
        finishHead();
    if (mCount == 0)
        return false;
    Chunk& chunk = mQueue[mHead];
    // The offset is 0 only before a chunk's first frame is read, so the observer fires once per
    // chunk.
    if (chunk.offset == 0 && mDevice.mChunkStartObserver)
        mDevice.mChunkStartObserver(std::chrono::steady_clock::now() - chunk.submitted);

    const uint8_t* frame = chunk.data + chunk.offset;
    const uint16_t inChannels = mFormat.channelCount;
    float in[kMaxChannels];
    // Channels past kMaxChannels are not read; createVoice rejects such formats anyway.
    const uint16_t used = std::min<uint16_t>(inChannels, kMaxChannels);
    for (uint16_t c = 0; c < used; ++c) {
        switch (mFormat.bitsPerSample) {
        case 8:
            // Each sample is scaled to the signed 16-bit range: 8-bit PCM is unsigned, so 0 maps
            // to -32768, 128 to 0 and 255 to 32512.
            in[c] = (float(frame[c]) - 128.0f) * 256.0f;
            break;
        case 16: {
            int16_t v;
            std::memcpy(&v, frame + 2 * c, 2);
            in[c] = float(v);
            break;
        }
        default: // 32 bits
            if (mFormat.formatTag == kWaveFormatIeeeFloat) {
                float v;
                std::memcpy(&v, frame + 4 * c, 4);
                in[c] = v * 32768.0f;
            } else {
                int32_t v;
                std::memcpy(&v, frame + 4 * c, 4);
                // Dividing by 65536 keeps the top 16 bits of a 32-bit sample: 0x40000000 becomes
                // 16384.
                in[c] = float(double(v) / 65536.0);
            }
            break;
        }
    }

    // Mapping rules: equal counts copy, mono is duplicated to every output, any layout into mono
    // is averaged, and otherwise the leading channels are kept and the missing ones are zero.
    const uint16_t outChannels = mDevice.mChannelCount;
    if (inChannels == outChannels) {
        for (uint16_t c = 0; c < used; ++c)
            out[c] = in[c];
    } else if (inChannels == 1) {
        for (uint16_t c = 0; c < outChannels; ++c)
            out[c] = in[0];
    } else if (outChannels == 1) {
        float sum = 0.0f;
        for (uint16_t c = 0; c < used; ++c)
            sum += in[c];
        out[0] = sum / float(used);
    } else {
        for (uint16_t c = 0; c < outChannels; ++c)
            out[c] = c < used ? in[c] : 0.0f;
    }

    // The chunk finishes as soon as its last whole frame is read, not on the following call, so
    // its notification comes without delay.
    chunk.offset += blockAlign;
    if (chunk.offset + blockAlign > chunk.byteCount)
        finishHead();
    return true;
}

// Device frames the queued data surely covers (one less than the exact count when resampling).
uint64_t Voice::queuedDeviceFrames() const
{
    // Sums whole frames left in every queued chunk, at the voice's own rate.
    uint64_t frames = 0;
    for (uint32_t i = 0; i < mCount; ++i) {
        const Chunk& chunk = mQueue[(mHead + i) % kQueueCapacity];
        if (chunk.byteCount >= chunk.offset)
            frames += (chunk.byteCount - chunk.offset) / mFormat.blockAlign;
    }
    if (mFormat.samplesPerSecond == mDevice.mSampleRate)
        return frames;
    // Rate conversion truncates: 1000 frames at 22050 Hz on a 44100 Hz device give 2000, reported
    // as 1999.
    const uint64_t converted = frames * mDevice.mSampleRate / mFormat.samplesPerSecond;
    return converted > 0 ? converted - 1 : 0;
}

void Voice::mixInto(float* mix, uint32_t frameCount)
{
    // A stopped or empty voice adds nothing, so its part of the accumulator stays silent.
    if (!mStarted || mCount == 0)
        return;
    const uint16_t channels = mDevice.mChannelCount;
    const float gain = mVolume;

    if (mFormat.samplesPerSecond == mDevice.mSampleRate) {
        // Same rate: whole chunks of 16-bit samples at the device's channel count are added
        // directly; anything else goes frame by frame through the converter.
        const bool direct = mFormat.bitsPerSample == 16 && mFormat.formatTag == kWaveFormatPcm
            && mFormat.channelCount == channels && mFormat.blockAlign == 2u * channels;
        uint32_t done = 0;
        while (done < frameCount) {
            if (direct) {
                while (mCount > 0 && mQueue[mHead].offset + mFormat.blockAlign > mQueue[mHead].byteCount)
                    finishHead();
                if (mCount == 0)
                    return;
                Chunk& chunk = mQueue[mHead];
                if (chunk.offset == 0 && mDevice.mChunkStartObserver)
                    mDevice.mChunkStartObserver(std::chrono::steady_clock::now() - chunk.submitted);
                // The fast path takes as many frames from one chunk as the request allows, then
                // loops for the next chunk.
                const uint32_t available = (chunk.byteCount - chunk.offset) / mFormat.blockAlign;
                const uint32_t n = std::min(available, frameCount - done);
                const uint8_t* bytes = chunk.data + chunk.offset;
                float* dst = mix + std::size_t(done) * channels;
                // Because blockAlign equals 2 × channels, a chunk's samples lie contiguously in
                // the same interleaved order as the accumulator.
                for (uint32_t i = 0; i < n * channels; ++i) {
                    int16_t v;
                    std::memcpy(&v, bytes + 2 * i, 2);
                    dst[i] += float(v) * gain;
                }
                chunk.offset += n * mFormat.blockAlign;
                if (chunk.offset + mFormat.blockAlign > chunk.byteCount)
                    finishHead();
                done += n;
            } else {
                // Other formats go one frame at a time through readFrame, which converts and maps
                // channels.
                Frame frame;
                if (!readFrame(frame))
                    return;
                float* dst = mix + std::size_t(done) * channels;
                for (uint16_t c = 0; c < channels; ++c)
                    dst[c] += frame[c] * gain;
                ++done;
            }
        }
        return;
    }

    // Different rate: linear interpolation between neighbouring input frames.
    const double step = double(mFormat.samplesPerSecond) / double(mDevice.mSampleRate);
    // An output frame lies between input frames mPrevious and mNext at fraction mPhase, which
    // advances by step, the input rate over the device rate.
    for (uint32_t i = 0; i < frameCount; ++i) {
        // With step 0.5 the first output reads f0 and gives 0, the second gives half of f0, the
        // third reads f1 and gives f0, so output trails input by one frame.
        while (mPhase >= 1.0) {
            Frame next;
            // On underrun the phase and neighbours are kept, and the rest of this pass gets
            // nothing from this voice.
            if (!readFrame(next))
                return; // underrun: resume here on the next pass
            mPrevious = mNext;
            mNext = next;
            mPhase -= 1.0;
        }
        const float t = float(mPhase);
        float* dst = mix + std::size_t(i) * channels;
        for (uint16_t c = 0; c < channels; ++c)
            dst[c] += (mPrevious[c] + (mNext[c] - mPrevious[c]) * t) * gain;
        mPhase += step;
    }
}

// ---- Device ----

Device::Device(uint16_t channelCount, uint32_t sampleRate) : mChannelCount(channelCount), mSampleRate(sampleRate)
{
    // The accumulator holds one block of kMixFrames frames; mixLocked splits longer requests into
    // blocks of that size.
    mAccumulator.assign(std::size_t(kMixFrames) * channelCount, 0.0f);
}

void Device::setFormat(uint16_t channelCount, uint32_t sampleRate)
{
    std::lock_guard<std::mutex> lock(mLock);
    mChannelCount = channelCount;
    mSampleRate = sampleRate;
    mAccumulator.assign(std::size_t(kMixFrames) * channelCount, 0.0f);
}

VoiceRef Device::createVoice(const WaveFormat& format, std::function<void()> onBufferEnd)
{
    // Validation runs before the voice is made, and the lock is taken only to add it to the list.
    const SampleType type = sampleTypeOf(format);
    if (type == SampleType::Unknown)
        throw DeviceException("voice format: only 8/16/32-bit PCM and 32-bit float can be played");
    if (format.channelCount == 0 || format.channelCount > Voice::kMaxChannels)
        throw DeviceException("voice format: 1 to 8 channels can be played");
    // A frame must fit its alignment: stereo 16-bit needs blockAlign of at least 4.
    if (format.samplesPerSecond == 0 || format.blockAlign < format.channelCount * (format.bitsPerSample / 8))
        throw DeviceException("voice format: the rate is 0 or a frame does not fit its block alignment");
    if (mChannelCount == 0 || mChannelCount > Voice::kMaxChannels)
        throw DeviceException("the device has no usable channel layout");
    auto voice = std::make_shared<Voice>(*this, format, std::move(onBufferEnd));
    std::lock_guard<std::mutex> lock(mLock);
    mVoices.push_back(voice);
    return voice;
}

void Device::destroyVoice(const VoiceRef& voice)
{
    std::lock_guard<std::mutex> lock(mLock);
    // Removes every entry holding this voice; a voice not in the list is left alone.
    mVoices.erase(std::remove(mVoices.begin(), mVoices.end(), voice), mVoices.end());
}

void Device::setChunkStartObserver(std::function<void(std::chrono::steady_clock::duration)> observer)
{
    std::lock_guard<std::mutex> lock(mLock);
    mChunkStartObserver = std::move(observer);
}

void Device::setMasterVolume(float volume)
{
    std::lock_guard<std::mutex> lock(mLock);
    // Clamps to 0..1: 1.5 becomes 1, and a NaN fails the first test and becomes 0.
    mMasterVolume = volume > 0.0f ? (volume < 1.0f ? volume : 1.0f) : 0.0f;
}

float Device::masterVolume() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mMasterVolume;
}

void Device::mix(int16_t* out, uint32_t frameCount)
{
    std::lock_guard<std::mutex> lock(mLock);
    mixLocked(out, frameCount);
}

uint32_t Device::mixQueued(int16_t* out, uint32_t maxFrameCount)
{
    bool anyStarted = false;
    return mixWithinQueues(out, maxFrameCount, false, anyStarted);
}

uint32_t Device::mixFed(int16_t* out, uint32_t maxFrameCount, bool& anyStarted)
{
    return mixWithinQueues(out, maxFrameCount, true, anyStarted);
}

uint32_t Device::mixWithinQueues(int16_t* out, uint32_t maxFrameCount, bool emptyVoicesCount, bool& anyStarted)
{
    std::lock_guard<std::mutex> lock(mLock);
    // The mix length is the smallest queued length among the bounding voices, capped by the
    // request, so it always fits in 32 bits.
    uint64_t frames = maxFrameCount;
    bool anyBounds = false;
    anyStarted = false;
    for (const VoiceRef& voice : mVoices) {
        if (!voice->mStarted)
            continue;
        anyStarted = true;
        // In mixQueued an empty started voice imposes no bound; in mixFed it bounds the mix to 0
        // frames.
        if (voice->mCount == 0 && !emptyVoicesCount)
            continue;
        anyBounds = true;
        frames = std::min(frames, voice->queuedDeviceFrames());
    }
    // Nothing is mixed when no started voice bounds the length or one of them has nothing queued.
    if (!anyBounds || frames == 0)
        return 0;
    mixLocked(out, uint32_t(frames));
    return uint32_t(frames);
}

void Device::mixLocked(int16_t* out, uint32_t frameCount)
{
    const uint16_t channels = mChannelCount;
    const float master = mMasterVolume;
    while (frameCount > 0) {
        // Each block is zeroed, then every voice adds into it, then it is converted to 16-bit
        // output.
        const uint32_t n = std::min(frameCount, kMixFrames);
        float* acc = mAccumulator.data();
        std::fill(acc, acc + std::size_t(n) * channels, 0.0f);
        for (const VoiceRef& voice : mVoices)
            voice->mixInto(acc, n);
        for (std::size_t i = 0; i < std::size_t(n) * channels; ++i) {
            // nearbyint rounds in the current rounding mode, and the sum is then clamped to the
            // int16 range: 40000 becomes 32767.
            const float v = std::nearbyint(master == 1.0f ? acc[i] : acc[i] * master);
            out[i] = int16_t(v > 32767.0f ? 32767.0f : (v < -32768.0f ? -32768.0f : v));
        }
        out += std::size_t(n) * channels;
        frameCount -= n;
    }
}

} // namespace audio
} // namespace qv
