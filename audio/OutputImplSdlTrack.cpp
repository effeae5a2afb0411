// A track of the output: worker fill loop over a ring of chunks, capture, halt, gain, seeking.
#include "audio/OutputImplSdl.h"

#include "core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>

namespace qv {
namespace audio {

void OutputImplSdl::Track::Event::signal()
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mSet = true;
    }
    mCondition.notify_one();
}

void OutputImplSdl::Track::Event::wait()
{
    std::unique_lock<std::mutex> lock(mLock);
    if (!mSet) {
        mWaiting = true;
        mIdleCondition.notify_all();
        mCondition.wait(lock, [this] { return mSet; });
        mWaiting = false;
    }
    mSet = false;
}

void OutputImplSdl::Track::Event::setWaiterGone(bool gone)
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mWaiterGone = gone;
    }
    mIdleCondition.notify_all();
}

void OutputImplSdl::Track::Event::waitUntilWaiterIdle()
{
    std::unique_lock<std::mutex> lock(mLock);
    mIdleCondition.wait(lock, [this] { return mWaiterGone || (mWaiting && !mSet); });
}

OutputImplSdl::Track::Track(const SourceRef& source, OutputImplSdl* owner)
    : mTrackId(0), mSource(source), mOwner(owner)
{
    if (!source)
        throw IoExceptionFailedLoad("a track needs a source");
    if (!owner)
        throw DeviceException("a track needs an output");
    mDevice = owner->device();

    // The voice plays the source's own format, or 16-bit PCM in the device's layout when the
    // source leaves the format to its consumer.
    if (source->sampleType() != SampleType::Unknown) {
        mVoiceFormat.formatTag = source->sampleType() == SampleType::Float32 ? kWaveFormatIeeeFloat : kWaveFormatPcm;
        mVoiceFormat.samplesPerSecond = source->sampleRate();
        mVoiceFormat.channelCount = source->channelCount();
        mVoiceFormat.bitsPerSample = source->bitsPerSample();
        mVoiceFormat.blockAlign = source->blockAlign();
    } else {
        mVoiceFormat.formatTag = kWaveFormatPcm;
        mVoiceFormat.channelCount = mDevice->channelCount();
        mVoiceFormat.samplesPerSecond = mDevice->sampleRate();
        mVoiceFormat.bitsPerSample = 16;
        mVoiceFormat.blockAlign = uint16_t((mVoiceFormat.channelCount * 16 + 7) / 8);
    }
    mVoiceFormat.averageBytesPerSecond = mVoiceFormat.samplesPerSecond * mVoiceFormat.blockAlign;
    if (mVoiceFormat.blockAlign == 0 || mVoiceFormat.samplesPerSecond == 0)
        throw IoExceptionFailedLoad("a track needs a format with a rate and a block alignment");

    mLoader = source->makeLoader(std::make_shared<TargetOutputImplSdl>(mVoiceFormat));
    if (!mLoader)
        throw IoExceptionFailedLoad("the source made no loader");

    // A loader that delivers chunks larger than the bound cannot be played without losing
    // samples; one that cannot tell gets chunks of whole frames within the bound.
    const uint32_t announced = mLoader->maxChunkBytes();
    if (announced > MAX_CHUNK_BYTES) {
        char reason[160];
        std::snprintf(reason, sizeof(reason), "the decoder's chunks of %u bytes exceed the track's limit of %u bytes",
                      unsigned(announced), unsigned(MAX_CHUNK_BYTES));
        throw IoExceptionFailedLoad(reason);
    }
    if (announced != 0) {
        mChunkBytes = announced;
    } else {
        const uint32_t framesInBound = MAX_CHUNK_BYTES / mVoiceFormat.blockAlign; // at least 4: blockAlign < 64 KiB
        mChunkBytes = uint32_t(mVoiceFormat.blockAlign) * std::min(DEFAULT_CHUNK_FRAMES, framesInBound);
    }
    mChunkFrames = mChunkBytes / mVoiceFormat.blockAlign;
    mChunkMemory.assign(std::size_t(RING_CHUNKS) * mChunkBytes, 0);
    mCaptureScratch.assign(std::size_t(mChunkFrames) * mVoiceFormat.channelCount, 0.0f);

    mVoice = mDevice->createVoice(mVoiceFormat, [this] { mBufferEndEvent.signal(); });
    // The id is taken last, so a track that fails to be made uses none.
    mTrackId = owner->nextTrackId();
}

OutputImplSdl::Track::~Track()
{
    halt();
    // After this no buffer-end notification can reach the track.
    mDevice->destroyVoice(mVoice);
}

void OutputImplSdl::Track::start()
{
    std::lock_guard<std::mutex> control(mControlLock);
    if (mRunning)
        return;
    if (mWorker.joinable())
        mWorker.join(); // a worker that halted itself at the end of the data
    mRunning = true;
    mPaused = false;
    mBufferEndEvent.setWaiterGone(false);
    try {
        mWorker = std::thread(&Track::fillLoop, this);
    } catch (...) {
        mRunning = false;
        mBufferEndEvent.setWaiterGone(true);
        throw;
    }
    mVoice->start();
}

void OutputImplSdl::Track::halt()
{
    std::lock_guard<std::mutex> control(mControlLock);
    if (mWorker.joinable() && mWorker.get_id() == std::this_thread::get_id()) {
        // Only reached if a caller halts from inside the worker: stop without waiting for itself.
        mVoice->stop();
        mRunning = false;
        mVoice->flush();
        return;
    }
    if (!mRunning) {
        if (mWorker.joinable())
            mWorker.join();
        return;
    }
    mVoice->stop();
    mRunning = false;
    mBufferEndEvent.signal(); // a worker waiting for room wakes, sees the flag and returns
    if (mWorker.joinable())
        mWorker.join();
    mVoice->flush();
}

void OutputImplSdl::Track::setPaused(bool paused)
{
    std::lock_guard<std::mutex> control(mControlLock);
    if (!mRunning || mPaused == paused)
        return;
    // The voice keeps its queue while stopped; a worker waiting for room simply waits longer.
    mPaused = paused;
    if (paused)
        mVoice->stop();
    else
        mVoice->start();
}

void OutputImplSdl::Track::setGain(float gain)
{
    if (!(gain > 0.0f))
        gain = 0.0f; // negative or not a number
    else if (gain > 1.0f)
        gain = 1.0f;
    mVoice->setVolume(gain);
}

float OutputImplSdl::Track::gain() const
{
    return mVoice->volume();
}

double OutputImplSdl::Track::position() const
{
    std::lock_guard<std::mutex> lock(mLoaderLock);
    return double(mLoader->framePosition()) / double(mVoiceFormat.samplesPerSecond);
}

void OutputImplSdl::Track::seekTo(double seconds)
{
    double frame = seconds * double(mVoiceFormat.samplesPerSecond);
    if (!(frame > 0.0))
        frame = 0.0;
    else if (frame > 1.8e19)
        frame = 1.8e19;
    std::lock_guard<std::mutex> lock(mLoaderLock);
    mLoader->seekToFrame(uint64_t(frame));
}

PcmBufferTRef OutputImplSdl::Track::latestCapture() const
{
    std::lock_guard<std::mutex> lock(mCaptureLock);
    return mPublishedCapture;
}

double OutputImplSdl::Track::workerCpuSeconds() const
{
    return double(mWorkerCpuNanoseconds.load()) * 1e-9;
}

void OutputImplSdl::Track::fillLoop()
{
    bool endOfData = false;
    while (!endOfData) {
        // Wait for room: the ring chunk about to be refilled has then been played.
        while (mRunning && mVoice->queuedCount() >= RING_CHUNKS)
            mBufferEndEvent.wait();
        if (!mRunning)
            break;

        uint8_t* chunk = mChunkMemory.data() + std::size_t(mRingIndex) * mChunkBytes;
        BufferT block;
        block.channelCount = mVoiceFormat.channelCount;
        block.byteSize = mChunkBytes;
        block.frameCount = mChunkFrames;
        block.data = chunk;
        BufferSet set{1, &block};
        try {
            std::lock_guard<std::mutex> lock(mLoaderLock);
            mLoader->fillBuffers(set);
        } catch (const std::exception& e) {
            log::warning("audio", "track " + std::to_string(mTrackId) + " stopped: " + e.what());
            block.frameCount = 0;
        }
        if (block.frameCount == 0 || block.byteSize == 0) {
            endOfData = true;
            break;
        }
        // Whatever a loader reports, only the chunk it was given is played and captured.
        if (block.byteSize > mChunkBytes)
            block.byteSize = mChunkBytes;
        mVoice->submit(chunk, block.byteSize);
        if (mCaptureEnabled)
            captureChunk(chunk, block.byteSize);
        mRingIndex = (mRingIndex + 1) % RING_CHUNKS;
    }

    if (endOfData) {
        // Let the chunks already queued play out, then halt without waiting for this thread.
        while (mRunning && mVoice->queuedCount() > 0)
            mBufferEndEvent.wait();
        if (mRunning.exchange(false)) {
            mVoice->stop();
            mVoice->flush();
        }
    }

    timespec cpu{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu) == 0)
        mWorkerCpuNanoseconds += int64_t(cpu.tv_sec) * 1000000000 + cpu.tv_nsec;
    mBufferEndEvent.setWaiterGone(true);
}

void OutputImplSdl::Track::waitUntilWorkerIdle()
{
    mBufferEndEvent.waitUntilWaiterIdle();
}

void OutputImplSdl::Track::captureChunk(const uint8_t* chunk, uint32_t byteCount)
{
    const uint32_t frames = byteCount / mVoiceFormat.blockAlign;
    // Only whole chunks are captured; one longer than a capture buffer cannot be.
    if (frames == 0 || frames > CAPTURE_FRAMES)
        return;
    const uint16_t channels = mVoiceFormat.channelCount;
    if (!mFillingCapture || mFillingCapture->frameCount() + frames > mFillingCapture->maxFrames()) {
        auto fresh = std::make_shared<PcmBufferT>(CAPTURE_FRAMES, channels, true);
        {
            std::lock_guard<std::mutex> lock(mCaptureLock);
            if (mFillingCapture)
                mPublishedCapture = mFillingCapture;
        }
        mFillingCapture = std::move(fresh);
    }

    // Samples become floats from 0 to 1 with silence at 0.5. The sample type is chosen once per
    // chunk; the loops then run over the chunk's samples in order.
    const std::size_t samples = std::size_t(frames) * channels;
    const std::size_t stride = mVoiceFormat.blockAlign;
    float* out = mCaptureScratch.data();
    auto toUnit = [](double value) { return float((value + 1.0) * 0.5); };
    switch (sampleTypeOf(mVoiceFormat)) {
    case SampleType::Int16:
        for (std::size_t f = 0, i = 0; f < frames; ++f)
            for (uint16_t c = 0; c < channels; ++c, ++i) {
                int16_t v;
                std::memcpy(&v, chunk + f * stride + 2 * c, 2);
                out[i] = toUnit(double(v) / 32767.0);
            }
        break;
    case SampleType::Int8:
        for (std::size_t f = 0, i = 0; f < frames; ++f)
            for (uint16_t c = 0; c < channels; ++c, ++i)
                out[i] = toUnit((double(chunk[f * stride + c]) - 128.0) / 127.0);
        break;
    case SampleType::Int32:
        for (std::size_t f = 0, i = 0; f < frames; ++f)
            for (uint16_t c = 0; c < channels; ++c, ++i) {
                int32_t v;
                std::memcpy(&v, chunk + f * stride + 4 * c, 4);
                out[i] = toUnit(double(v) / 2147483647.0);
            }
        break;
    case SampleType::Float32:
        for (std::size_t f = 0, i = 0; f < frames; ++f)
            for (uint16_t c = 0; c < channels; ++c, ++i) {
                float v;
                std::memcpy(&v, chunk + f * stride + 4 * c, 4);
                out[i] = toUnit(double(v));
            }
        break;
    default:
        std::fill(out, out + samples, toUnit(0.0));
        break;
    }
    mFillingCapture->appendInterleaved(out, frames);
}

} // namespace audio
} // namespace qv
