// The audio output and its tracks: the interface the show and the framework play sources through.
#pragma once

#include "audio/Io.h"
#include "audio/PcmBuffer.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace qv {
namespace audio {

// One source playing on the output, with an optional capture of the samples it plays.
class Track {
public:
    virtual ~Track() = default;
    // Starts playback from the decoder's position; does nothing while already running.
    virtual void start() = 0;
    // Stops playback and drops queued chunks; callable from any thread, twice is the same as once.
    virtual void halt() = 0;
    // True from start until halt or the end of the data (also while paused).
    virtual bool isRunning() const = 0;
    // Pauses a running track where it is, its queued chunks kept, or resumes it from there;
    // does nothing while the track is not running. halt and a new start clear the pause.
    virtual void setPaused(bool paused) = 0;
    // True while a running track is paused.
    virtual bool isPaused() const = 0;
    // Sets the gain, clamped to 0..1.
    virtual void setGain(float gain) = 0;
    virtual float gain() const = 0;
    // Seconds decoded so far.
    virtual double position() const = 0;
    // Moves the decoder to a time in seconds; chunks already queued still play.
    virtual void seekTo(double seconds) = 0;
    // Stored and answered only: a track plays its source once.
    virtual void setRepeat(bool repeat) = 0;
    virtual bool repeats() const = 0;
    // Switches the capture of played samples on or off.
    virtual void setCapture(bool capture) = 0;
    virtual bool isCapturing() const = 0;
    // The last completed capture buffer (never written again), or an empty handle before the first.
    virtual PcmBufferTRef latestCapture() const = 0;
    // The id the output gave this track.
    virtual int32_t trackId() const = 0;
};

using TrackRef = std::shared_ptr<Track>;

// The process-wide sound output: a table of tracks on one device.
class OutputImpl {
public:
    virtual ~OutputImpl() = default;
    // Adds a track for the source and starts it, keeping no handle.
    virtual void playSource(const SourceRef& source) { addSourceTrack(source, true); }
    // A new track for the source, kept in the output's table; started at once if asked.
    virtual TrackRef addSourceTrack(const SourceRef& source, bool start) = 0;
    // Drops the table's handle of a track (the track ends when the last handle goes).
    virtual void removeTrack(int32_t trackId) = 0;
    // The gain applied to everything the output plays.
    virtual float volume() const = 0;
    virtual void setVolume(float volume) = 0;
    // The next id to give a track (0, 1, 2, ...).
    int32_t nextTrackId() { return mNextTrackId++; }

private:
    std::atomic<int32_t> mNextTrackId{0};
};

using OutputImplRef = std::shared_ptr<OutputImpl>;

// The process-wide output, made on first use on the default sound device, kept until exit.
OutputImplRef outputInstance();
// Replaces the process-wide output (an offline run puts one on a manual device there, and puts
// the previous one back afterwards); returns the previous one, null if none was made yet. Null
// lets the next outputInstance() make one on the default device.
OutputImplRef replaceOutputInstance(OutputImplRef output);

// Makes `output` the process-wide output instead of one on the default device (a program that
// must stay silent installs one on the null device). Returns false, changing nothing, when the
// process-wide output exists already.
bool installOutputInstance(OutputImplRef output);

} // namespace audio
} // namespace qv
