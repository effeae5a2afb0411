// The process-wide output: choice of the sound device, track table, loader targets.
#include "audio/OutputImplSdl.h"

#include "audio/DeviceNull.h"
#include "audio/DeviceSdl.h"
#include "core/Log.h"

#include <algorithm>
#include <mutex>

namespace qv {
namespace audio {

namespace {

// SDL's device, or the null device with one warning line when none can be opened.
DeviceRef openDefaultDevice()
{
    std::string error;
    // When the open fails, its error text goes into the warning.
    if (auto device = DeviceSdl::open(error))
        return device;
    log::warning("audio", "no sound device could be opened (" + error + "); playing silently");
    // The null device uses two channels at 44100 Hz.
    return std::make_shared<DeviceNull>(2, 44100);
}

} // namespace

TargetOutputImplSdl::TargetOutputImplSdl(const WaveFormat& format)
{
    // Only the voice's format is copied; the sample type is derived from it.
    mSampleRate = format.samplesPerSecond;
    mChannelCount = format.channelCount;
    mBitsPerSample = format.bitsPerSample;
    mBlockAlign = format.blockAlign;
    mSampleType = sampleTypeOf(format);
}

OutputImplSdl::OutputImplSdl() : mDevice(openDefaultDevice()) {}

OutputImplSdl::OutputImplSdl(DeviceRef device) : mDevice(std::move(device))
{
    // A null device is refused here, so volume and setVolume can use mDevice without a check.
    if (!mDevice)
        throw DeviceException("an output needs a sound device");
}

OutputImplSdl::~OutputImplSdl()
{
    std::map<int32_t, TrackRef> tracks;
    {
        std::lock_guard<std::mutex> lock(mTableLock);
        // The table is emptied under the lock, but the tracks are halted only after the lock is
        // released, because halt joins each worker.
        tracks.swap(mTracks);
    }
    // Halt even tracks someone else still holds: their owner is going away.
    for (auto& entry : tracks)
        entry.second->halt();
}

TrackRef OutputImplSdl::addSourceTrack(const SourceRef& source, bool start)
{
    // The track is built before the lock is taken, so if it throws, the table and the live list
    // stay unchanged.
    auto track = std::make_shared<Track>(source, this);
    {
        std::lock_guard<std::mutex> lock(mTableLock);
        mTracks[track->trackId()] = track;
        // Expired entries are pruned on each add, so the live list does not grow with every track
        // ever made.
        mLiveTracks.erase(std::remove_if(mLiveTracks.begin(), mLiveTracks.end(),
                                         [](const std::weak_ptr<Track>& t) { return t.expired(); }),
                          mLiveTracks.end());
        mLiveTracks.push_back(track);
    }
    // start runs without mTableLock held, so the new worker thread is launched outside the table
    // lock.
    if (start)
        track->start();
    return track;
}

void OutputImplSdl::removeTrack(int32_t trackId)
{
    // This is declared before the lock guard, so it is destroyed after the guard. If it held the
    // last handle, the track's destructor, which halts and joins, runs with mTableLock released.
    TrackRef dropped;
    std::lock_guard<std::mutex> lock(mTableLock);
    auto found = mTracks.find(trackId);
    if (found != mTracks.end()) {
        dropped = std::move(found->second);
        mTracks.erase(found);
    }
}

void OutputImplSdl::waitForIdleTracks()
{
    std::vector<std::shared_ptr<Track>> tracks;
    {
        std::lock_guard<std::mutex> lock(mTableLock);
        // Weak handles become strong ones under the lock, which keeps each track alive while it is
        // waited on outside the lock.
        for (const std::weak_ptr<Track>& weak : mLiveTracks)
            if (auto track = weak.lock())
                tracks.push_back(std::move(track));
    }
    for (const auto& track : tracks)
        track->waitUntilWorkerIdle();
}

float OutputImplSdl::volume() const
{
    return mDevice->masterVolume();
}

void OutputImplSdl::setVolume(float volume)
{
    mDevice->setMasterVolume(volume);
}

namespace {

// The process-wide output: empty until made on first use or installed.
struct OutputSlot {
    std::mutex lock;
    OutputImplRef output;
};

OutputSlot& outputSlot()
{
    static OutputSlot slot;
    return slot;
}

} // namespace

OutputImplRef outputInstance()
{
    OutputSlot& slot = outputSlot();
    std::lock_guard<std::mutex> guard(slot.lock);
    // The output is made on first use on the default device, under the slot's lock, so two first
    // callers get the same output.
    if (!slot.output)
        slot.output = std::make_shared<OutputImplSdl>();
    return slot.output;
}

bool installOutputInstance(OutputImplRef output)
{
    OutputSlot& slot = outputSlot();
    std::lock_guard<std::mutex> guard(slot.lock);
    // A null output is refused as well, so installing never empties the slot.
    if (slot.output || !output)
        return false;
    slot.output = std::move(output);
    return true;
}

OutputImplRef replaceOutputInstance(OutputImplRef output)
{
    OutputSlot& slot = outputSlot();
    std::lock_guard<std::mutex> guard(slot.lock);
    // The swap hands the previous output back to the caller; passing null empties the slot.
    std::swap(slot.output, output);
    return output;
}

} // namespace audio
} // namespace qv
