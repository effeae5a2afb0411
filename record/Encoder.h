// The video file encoder's interface: pictures and sound in, a finished file out; it knows nothing of what made them.
#pragma once

#include "core/Exception.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {
namespace record {

// A file that cannot be made, encoded or written; the message is one line naming the file.
class EncoderException : public MessageException<512> {
public:
    explicit EncoderException(const std::string& message) { setMessage(message.c_str()); }
};

// What to encode, and where.
struct EncoderSettings {
    // The file to make; its extension picks the container: .mp4, .mkv and .mov hold H.264 and
    // AAC, .webm holds VP9 and Opus.
    std::string path;
    // Picture size in pixels (even numbers) and frames per second.
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameRate = 60;
    // The sound given: interleaved signed 16-bit frames of channelCount samples at sampleRate.
    uint32_t sampleRate = 44100;
    uint16_t channelCount = 2;
    // The video encoder's constant-quality factor and speed preset; negative or empty picks
    // the defaults (defaultQuality, defaultPreset).
    double quality = -1.0;
    std::string preset;
};

// Writes one file. Pictures and sound are given in order and timed by their count: picture n
// shows from n / frameRate seconds, and the sound runs on from 0 without gaps. Not thread-safe:
// one thread at a time uses an encoder.
class Encoder {
public:
    virtual ~Encoder() = default;
    // Encodes the next picture: `topRow` points at the top row of width pixels of 4 bytes
    // (B, G, R, unused); rowBytes steps to the next row down (negative for rows kept bottom-up).
    virtual void writePicture(const uint8_t* topRow, std::ptrdiff_t rowBytes) = 0;
    // Encodes the next frameCount frames of interleaved sound.
    virtual void writeSound(const int16_t* samples, uint32_t frameCount) = 0;
    // Flushes the encoders, completes the file and gives it its final name; returns its size in
    // bytes. On failure nothing is left under either name.
    virtual uint64_t finish() = 0;
    // Drops the unfinished file: nothing is left under either name. The destructor of an
    // encoder that was not finished does the same.
    virtual void abandon() = 0;
    // Pictures written so far.
    virtual uint64_t pictureCount() const = 0;
    // The codecs and container, e.g. "H.264/AAC in MP4".
    virtual std::string description() const = 0;
};

// Opens an encoder for the settings: checks them, writes the file's header under a temporary
// name in the file's folder (renamed by finish()). Throws EncoderException with one clear line
// when the file cannot be made (a folder that cannot be written, an extension with no
// container, settings an encoder refuses).
std::unique_ptr<Encoder> openEncoder(const EncoderSettings& settings);

// The quality factor used when none is given, for the file's extension: 18 for H.264, 30 for VP9.
double defaultQuality(const std::string& path);
// The preset used when none is given: medium (x264's own; as costly as the drawing here, and
// much cleaner along thin lines than the faster ones at the same size).
std::string defaultPreset();
// The largest quality factor (the lowest quality) the video encoder for the file's extension
// takes: 51 for H.264, 63 for VP9; the smallest is 0.
double highestQuality(const std::string& path);
// The preset names every video encoder takes, fastest first.
std::vector<std::string> presetNames();

} // namespace record
} // namespace qv
