// The output over the engine layer (SDL2 audio, or the null or manual device) and its tracks.
#pragma once

#include "audio/Device.h"
#include "audio/Output.h"
#include "audio/WaveFormat.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace qv {
namespace audio {

// The format a track's voice plays, as a loader target.
class TargetOutputImplSdl : public Target {
public:
    explicit TargetOutputImplSdl(const WaveFormat& format);
};

class OutputImplSdl : public OutputImpl {
public:
    // Chunks per track ring, and the queue depth at which the worker waits.
    static constexpr uint32_t RING_CHUNKS = 3;
    // Frames per capture buffer.
    static constexpr uint32_t CAPTURE_FRAMES = 2500;
    // Chunk length when the loader cannot tell its largest chunk.
    static constexpr uint32_t DEFAULT_CHUNK_FRAMES = 2048;
    // The most bytes one ring chunk may take, whatever the format or the loader: a track's
    // chunk memory stays below RING_CHUNKS times this.
    static constexpr uint32_t MAX_CHUNK_BYTES = 256 * 1024;

    class Track;

    // On the default device: SDL's, or the null device (with one warning line) if none opens.
    OutputImplSdl();
    // On a given device (a manual one for tests and offline rendering).
    explicit OutputImplSdl(DeviceRef device);
    // Halts and releases every track in the table.
    ~OutputImplSdl() override;

    TrackRef addSourceTrack(const SourceRef& source, bool start) override;
    void removeTrack(int32_t trackId) override;
    float volume() const override;
    void setVolume(float volume) override;

    const DeviceRef& device() const { return mDevice; }
    // Returns once the worker of every live track of this output (in the table or not) is idle
    // (see Track::waitUntilWorkerIdle): with a manual device, what a pull will find queued and
    // what the captures hold then depend only on what was pulled before, never on timing.
    void waitForIdleTracks();

private:
    DeviceRef mDevice;
    mutable std::mutex mTableLock;
    std::map<int32_t, TrackRef> mTracks;
    std::vector<std::weak_ptr<Track>> mLiveTracks; // every track made, under mTableLock
};

// A track: a voice fed by a worker thread from the track's own loader through a ring of chunks.
class OutputImplSdl::Track : public audio::Track {
public:
    // Makes the loader for the voice's format; IoExceptionFailedLoad and DeviceException pass out.
    Track(const SourceRef& source, OutputImplSdl* owner);
    ~Track() override;

    void start() override;
    void halt() override;
    bool isRunning() const override { return mRunning; }
    void setPaused(bool paused) override;
    bool isPaused() const override { return mPaused && mRunning; }
    void setGain(float gain) override;
    float gain() const override;
    double position() const override;
    void seekTo(double seconds) override;
    void setRepeat(bool repeat) override { mRepeat = repeat; }
    bool repeats() const override { return mRepeat; }
    void setCapture(bool capture) override { mCaptureEnabled = capture; }
    bool isCapturing() const override { return mCaptureEnabled; }
    PcmBufferTRef latestCapture() const override;
    int32_t trackId() const override { return mTrackId; }

    // The format of everything submitted to the voice.
    const WaveFormat& voiceFormat() const { return mVoiceFormat; }
    // Bytes and frames of one ring chunk.
    uint32_t chunkBytes() const { return mChunkBytes; }
    uint32_t chunkFrames() const { return mChunkFrames; }
    // CPU seconds spent by this track's workers that have ended.
    double workerCpuSeconds() const;
    // Returns once the worker has done all it can until the device plays more: it waits for
    // room in a full ring or for the last chunks to play, or it has ended (or never started).
    void waitUntilWorkerIdle();

private:
    // An auto-reset event: one signal releases one wait; a signal with no waiter lets the next pass.
    // It also tells when its one waiter (the worker) is idle: blocked with no signal pending, or gone.
    class Event {
    public:
        void signal();
        void wait();
        // Marks the waiter as running (false) or as gone for good (true).
        void setWaiterGone(bool gone);
        // Returns once the waiter is blocked in wait() with no signal pending, or gone.
        void waitUntilWaiterIdle();

    private:
        std::mutex mLock;
        std::condition_variable mCondition;
        std::condition_variable mIdleCondition;
        bool mSet = false;
        bool mWaiting = false;
        bool mWaiterGone = true;
    };

    void fillLoop();
    void captureChunk(const uint8_t* chunk, uint32_t byteCount);

    std::atomic<bool> mRepeat{false};
    std::atomic<bool> mRunning{false};
    std::atomic<bool> mPaused{false};
    int32_t mTrackId;
    SourceRef mSource;
    LoaderRef mLoader;
    OutputImplSdl* mOwner;
    DeviceRef mDevice;
    VoiceRef mVoice;
    WaveFormat mVoiceFormat;
    std::vector<uint8_t> mChunkMemory;
    uint32_t mChunkBytes = 0;
    uint32_t mChunkFrames = 0;
    uint32_t mRingIndex = 0;
    Event mBufferEndEvent;
    std::thread mWorker;
    std::mutex mControlLock;          // start and halt from callers' threads
    mutable std::mutex mLoaderLock;   // the loader: worker's fills against position and seekTo
    std::atomic<bool> mCaptureEnabled{false};
    PcmBufferTRef mFillingCapture;    // worker only
    std::vector<float> mCaptureScratch; // worker only
    PcmBufferTRef mPublishedCapture;  // under mCaptureLock
    mutable std::mutex mCaptureLock;
    std::atomic<int64_t> mWorkerCpuNanoseconds{0};

    friend class OutputImplSdl;
};

} // namespace audio
} // namespace qv
