// Conversions between sample types and PCM format records.
#include "audio/WaveFormat.h"

namespace qv {
namespace audio {

SampleType sampleTypeOf(const WaveFormat& format)
{
    // A float tag is recognized only at 32 bits, and every tag other than PCM and float gives
    // Unknown.
    if (format.formatTag == kWaveFormatIeeeFloat)
        return format.bitsPerSample == 32 ? SampleType::Float32 : SampleType::Unknown;
    if (format.formatTag != kWaveFormatPcm)
        return SampleType::Unknown;
    switch (format.bitsPerSample) {
    case 32: return SampleType::Int32;
    case 16: return SampleType::Int16;
    case 8: return SampleType::Int8;
    default: return SampleType::Unknown;
    }
}

WaveFormat makeWaveFormat(SampleType type, uint16_t channelCount, uint32_t sampleRate)
{
    WaveFormat format;
    // Only Float32 gets the float tag; every other type, Unknown included, is tagged PCM.
    format.formatTag = type == SampleType::Float32 ? kWaveFormatIeeeFloat : kWaveFormatPcm;
    switch (type) {
    case SampleType::Int8: format.bitsPerSample = 8; break;
    case SampleType::Int16: format.bitsPerSample = 16; break;
    case SampleType::Int32:
    case SampleType::Float32: format.bitsPerSample = 32; break;
    default: format.bitsPerSample = 0; break;
    }
    format.channelCount = channelCount;
    format.samplesPerSecond = sampleRate;
    // For example, Int16 stereo at 48000 Hz gives a block alignment of 4 and 192000 bytes per
    // second. Unknown has 0 bits, so both come out as 0.
    format.blockAlign = uint16_t(channelCount * format.bitsPerSample / 8);
    format.averageBytesPerSecond = sampleRate * format.blockAlign;
    return format;
}

} // namespace audio
} // namespace qv
