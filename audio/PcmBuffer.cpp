// Capture buffers: allocation, appending and interleaved or per-channel views.
#include "audio/PcmBuffer.h"

#include <cstring>

namespace qv {
namespace audio {

namespace {

// A block that owns its float array.
struct OwnedPcmBlock : PcmBlock {
    // Owns the array that the inherited data pointer refers to, so the samples live as long as the
    // shared block.
    std::unique_ptr<float[]> storage;
};

} // namespace

PcmBlockRef makePcmBlock(uint32_t sampleCount, uint32_t channelCount)
{
    auto block = std::make_shared<OwnedPcmBlock>();
    // The trailing () value-initializes the array, so every sample starts at 0.0f. byteSize covers
    // the whole allocation, while frameCount starts at 0 and grows with each append.
    block->storage.reset(new float[sampleCount]());
    block->data = block->storage.get();
    block->channelCount = channelCount;
    block->byteSize = sampleCount * uint32_t(sizeof(float));
    block->frameCount = 0;
    return block;
}

// An interleaved buffer holds one block of maxFrames × channelCount samples; otherwise it holds
// one mono block of maxFrames samples per channel, so 3 channels give 3 blocks.
PcmBufferT::PcmBufferT(uint32_t maxFrames, uint16_t channelCount, bool interleaved)
    : mMaxFrames(maxFrames)
    , mChannelCount(channelCount)
    , mIsInterleaved(interleaved)
    , mBufferCount(interleaved ? uint16_t(1) : channelCount)
{
    for (uint16_t i = 0; i < mBufferCount; ++i)
        mBlocks.push_back(interleaved ? makePcmBlock(maxFrames * channelCount, channelCount) : makePcmBlock(maxFrames, 1));
    mFramesWritten.assign(mBufferCount, 0);
}

void PcmBufferT::appendInterleaved(const float* samples, uint32_t frameCount)
{
    // Only the first counter is checked because every append advances all counters by the same
    // amount. The 64-bit sum keeps a large frameCount from wrapping past the check.
    if (mFramesWritten.empty() || uint64_t(mFramesWritten[0]) + frameCount > mMaxFrames)
        throw OutOfRangePcmBufferException();
    if (frameCount == 0)
        return;
    if (mIsInterleaved) {
        PcmBlock& block = *mBlocks[0];
        std::memcpy(block.data + std::size_t(mFramesWritten[0]) * mChannelCount, samples,
            std::size_t(frameCount) * mChannelCount * sizeof(float));
        block.frameCount += frameCount;
        mFramesWritten[0] += frameCount;
        return;
    }
    // De-interleaves: sample j of frame i sits at i × channelCount + j in the input, so the right
    // sample of stereo frame 2 is at index 5.
    for (uint16_t j = 0; j < mChannelCount; ++j) {
        PcmBlock& block = *mBlocks[j];
        for (uint32_t i = 0; i < frameCount; ++i)
            block.data[mFramesWritten[j] + i] = samples[std::size_t(i) * mChannelCount + j];
        block.frameCount += frameCount;
        mFramesWritten[j] += frameCount;
    }
}

PcmBlockRef PcmBufferT::interleavedSamples() const
{
    if (mIsInterleaved)
        return mBlocks[0];
    // Copies all mMaxFrames rows, including zeroed rows not yet written, but reports only
    // frameCount() frames.
    PcmBlockRef result = makePcmBlock(mMaxFrames * mChannelCount, mChannelCount);
    for (uint16_t j = 0; j < mChannelCount; ++j) {
        for (uint32_t i = 0; i < mMaxFrames; ++i)
            result->data[j + std::size_t(mChannelCount) * i] = mBlocks[j]->data[i];
    }
    result->frameCount = frameCount();
    return result;
}

PcmBlockRef PcmBufferT::channelSamples(uint16_t channel) const
{
    if (channel >= mChannelCount)
        throw OutOfRangePcmBufferException();
    if (!mIsInterleaved)
        return mBlocks[channel];
    // Gathers every channelCount-th sample, starting at the channel's offset, into a fresh mono
    // block.
    PcmBlockRef result = makePcmBlock(mMaxFrames, 1);
    const float* source = mBlocks[0]->data;
    for (uint32_t i = 0; i < mMaxFrames; ++i)
        result->data[i] = source[std::size_t(i) * mChannelCount + channel];
    result->frameCount = frameCount();
    return result;
}

} // namespace audio
} // namespace qv
