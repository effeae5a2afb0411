// PcmBufferT: a capture buffer of 32-bit float samples, interleaved or one block per channel.
#pragma once

#include "audio/Io.h"
#include "core/Exception.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qv {
namespace audio {

// A block of float samples.
using PcmBlock = SampleBlock<float>;
using PcmBlockRef = std::shared_ptr<PcmBlock>;

// Base of the capture buffer's exceptions.
class PcmBufferException : public Exception {
public:
    const char* what() const noexcept override { return "qv::audio::PcmBufferException"; }
};

// Appending more frames than the buffer holds.
class OutOfRangePcmBufferException : public PcmBufferException {
public:
    const char* what() const noexcept override { return "qv::audio::OutOfRangePcmBufferException"; }
};

class PcmBufferT {
public:
    // Room for maxFrames frames of channelCount channels, all allocated now (and zeroed).
    PcmBufferT(uint32_t maxFrames, uint16_t channelCount, bool interleaved);

    // Appends n interleaved frames; OutOfRangePcmBufferException (and no change) if they do not fit.
    void appendInterleaved(const float* samples, uint32_t frameCount);
    // The samples interleaved: the buffer's own block if it is interleaved, else a new block.
    PcmBlockRef interleavedSamples() const;
    // One channel's samples: the buffer's own block if it is not interleaved, else a new block.
    PcmBlockRef channelSamples(uint16_t channel) const;

    // Frames appended so far.
    uint32_t frameCount() const { return mFramesWritten.empty() ? 0 : mFramesWritten[0]; }
    uint32_t maxFrames() const { return mMaxFrames; }
    uint16_t channelCount() const { return mChannelCount; }
    bool isInterleaved() const { return mIsInterleaved; }
    uint16_t bufferCount() const { return mBufferCount; }

private:
    std::vector<PcmBlockRef> mBlocks;
    std::vector<uint32_t> mFramesWritten;
    uint32_t mMaxFrames;
    uint16_t mChannelCount;
    bool mIsInterleaved;
    uint16_t mBufferCount;
};

using PcmBufferTRef = std::shared_ptr<PcmBufferT>;

// A zeroed block of sampleCount floats with the given channel count and no frames yet.
PcmBlockRef makePcmBlock(uint32_t sampleCount, uint32_t channelCount);

} // namespace audio
} // namespace qv
