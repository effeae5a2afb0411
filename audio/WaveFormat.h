// WaveFormat: the PCM format record shared by targets, voices and the sound devices.
#pragma once

#include "audio/Io.h"

#include <cstdint>

namespace qv {
namespace audio {

// Format tags of a WaveFormat.
constexpr uint16_t kWaveFormatPcm = 1;
constexpr uint16_t kWaveFormatIeeeFloat = 3;

// A PCM format: tag, channels, frames per second, bytes per second and per frame, bits per sample.
struct WaveFormat {
    uint16_t formatTag = kWaveFormatPcm;
    uint16_t channelCount = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t averageBytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

inline bool operator==(const WaveFormat& a, const WaveFormat& b)
{
    return a.formatTag == b.formatTag && a.channelCount == b.channelCount && a.samplesPerSecond == b.samplesPerSecond
        && a.blockAlign == b.blockAlign && a.bitsPerSample == b.bitsPerSample;
}
inline bool operator!=(const WaveFormat& a, const WaveFormat& b) { return !(a == b); }

// The sample type a format carries: Float32 for float tags, else by bits (Unknown if none fits).
SampleType sampleTypeOf(const WaveFormat& format);

// A format of the given sample type: tag, block alignment and byte rate follow from the fields.
WaveFormat makeWaveFormat(SampleType type, uint16_t channelCount, uint32_t sampleRate);

} // namespace audio
} // namespace qv
