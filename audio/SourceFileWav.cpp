// The WAVE parser and loader: chunk walk, format fields, sample reads.
#include "audio/SourceFileWav.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace qv {
namespace audio {

namespace {

// WAVE_FORMAT_EXTENSIBLE: the real tag sits in the first two bytes of the sub-format.
constexpr uint16_t kWaveFormatExtensible = 0xFFFE;

// Every WAVE error passes through here: the reason gets a "WAVE: " prefix, is cut at 199
// characters and is thrown as IoExceptionFailedLoad.
[[noreturn]] void fail(const char* reason)
{
    char text[200];
    std::snprintf(text, sizeof(text), "WAVE: %s", reason);
    throw IoExceptionFailedLoad(text);
}

} // namespace

SourceFileWav::SourceFileWav(const DataSourceRef& dataSource) : mDataSource(dataSource)
{
    if (!dataSource)
        fail("no data source");
    IStreamRef stream = dataSource->openStream();
    const uint32_t streamSize = stream->size();
    // Chunk offsets are passed to seekFromStart as int32_t, so data above 0x7FFFFFFF bytes is
    // refused before any chunk is read.
    if (streamSize > 0x7FFFFFFFu)
        fail("data larger than 2 GB is not supported");
    // The first 12 bytes hold the form header: the RIFF or RIFX tag, the 32-bit RIFF size and the
    // WAVE tag.
    if (streamSize < 12)
        fail("the header is truncated");

    char id[4];
    stream->readExact(id, 4);
    if (std::memcmp(id, "RIFF", 4) == 0)
        mIsBigEndian = false;
    else if (std::memcmp(id, "RIFX", 4) == 0)
        mIsBigEndian = true;
    else
        fail("no RIFF or RIFX header");
    const bool big = mIsBigEndian;
    const uint32_t riffSize = stream->readU32(big);
    stream->readExact(id, 4);
    if (std::memcmp(id, "WAVE", 4) != 0)
        fail("not a WAVE form");

    // The chunks end at the RIFF size + 8, or at the end of the bytes if that comes first.
    const uint64_t end = std::min<uint64_t>(uint64_t(riffSize) + 8, streamSize);
    bool haveFormat = false;
    bool haveData = false;
    uint64_t position = stream->tell();
    // Each pass needs a full 8-byte chunk header, an identifier plus a size. A chunk whose body
    // runs past end stops the walk once it has been handled.
    while (position + 8 <= end) {
        stream->seekFromStart(int32_t(position));
        stream->readExact(id, 4);
        const uint32_t chunkSize = stream->readU32(big);
        const uint64_t chunkStart = position + 8;
        const uint64_t next = chunkStart + chunkSize;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (chunkSize < 16)
                fail("the \"fmt \" chunk is shorter than 16 bytes");
            if (next > end)
                fail("the \"fmt \" chunk runs past the end of the data");
            // The 16 mandatory bytes are read in this order, in the byte order chosen by the RIFF
            // or RIFX header.
            mFormatTag = stream->readU16(big);
            mChannelCount = stream->readU16(big);
            mSampleRate = stream->readU32(big);
            mAverageBytesPerSecond = stream->readU32(big);
            mBlockAlign = stream->readU16(big);
            mBitsPerSample = stream->readU16(big);
            uint16_t tag = mFormatTag;
            // For WAVE_FORMAT_EXTENSIBLE, skipping 8 bytes after the 16 already read places the
            // sub-format tag at chunk offset 24. The 40-byte minimum keeps that tag inside the
            // chunk.
            if (tag == kWaveFormatExtensible && chunkSize >= 40) {
                stream->seekFromCurrent(8); // extra size, valid bits, channel mask
                tag = stream->readU16(big);
            }
            // Only tags 1 and 3 at 8, 16 or 32 bits assign a sample type, and only tag 3 at 32
            // bits gives Float32.
            if (tag == 1 || tag == 3) {
                if (tag == 3 && mBitsPerSample == 32)
                    mSampleType = SampleType::Float32;
                else if (mBitsPerSample == 32)
                    mSampleType = SampleType::Int32;
                else if (mBitsPerSample == 16)
                    mSampleType = SampleType::Int16;
                else if (mBitsPerSample == 8)
                    mSampleType = SampleType::Int8;
            }
            haveFormat = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (next > end)
                fail("the \"data\" chunk runs past the end of the data");
            // The data chunk is only located here, not read. If several appear, the last one's
            // size and start are kept.
            mDataSize = chunkSize;
            mDataStart = uint32_t(chunkStart);
            haveData = true;
        }
        if (next > end)
            break; // a trailing chunk cut short; nothing after it can be read
        position = next;
        // Writers pad odd-sized chunks with a zero byte; chunk identifiers never start with one.
        if ((chunkSize & 1u) && position < end) {
            // For example, a 17-byte chunk whose header is at 100 ends at 125. A zero byte there
            // moves the next header to 126; any other byte leaves it at 125.
            uint8_t pad = 1;
            stream->seekFromStart(int32_t(position));
            stream->readExact(&pad, 1);
            if (pad == 0)
                ++position;
        }
    }
    if (!haveFormat)
        fail("no \"fmt \" chunk");
    if (!haveData)
        fail("no \"data\" chunk");
    if (mBlockAlign == 0)
        fail("the block alignment is 0");
    if (mChannelCount == 0)
        fail("the channel count is 0");
    // Checked only for supported sample types, whose sample size is known. For example, stereo
    // 16-bit needs a block alignment of at least 4.
    if (mSampleType != SampleType::Unknown && mBlockAlign < uint32_t(mChannelCount) * (mBitsPerSample / 8))
        fail("the block alignment is smaller than one frame of samples");
    // Trailing bytes short of a full frame are ignored, so 1001 data bytes with block alignment 4
    // give 250 frames.
    mTotalFrames = mDataSize / mBlockAlign;
}

LoaderRef SourceFileWav::makeLoader(const TargetRef& target)
{
    return std::make_shared<LoaderSourceFileWav>(this, target);
}

LoaderSourceFileWav::LoaderSourceFileWav(SourceFileWav* source, const TargetRef& target) : mSource(source)
{
    if (!source || !target)
        fail("a loader needs a source and a target");
    // Unsupported encodings still parse in the source and fail only here, when a loader would read
    // samples.
    if (source->sampleType() == SampleType::Unknown) {
        char reason[120];
        std::snprintf(reason, sizeof(reason), "format tag %u with %u bits is not 8/16/32-bit PCM or 32-bit float",
            unsigned(source->formatTag()), unsigned(source->bitsPerSample()));
        fail(reason);
    }
    // All four fields must equal the source's, because fillBuffers copies the stored bytes
    // unchanged apart from the byte swap.
    if (target->sampleType() != source->sampleType() || target->channelCount() != source->channelCount()
        || target->sampleRate() != source->sampleRate() || target->blockAlign() != source->blockAlign())
        fail("the target format differs from the data's (no conversion is done)");
    mStream = source->dataSource()->openStream();
    mStream->seekFromStart(int32_t(source->dataStart()));
}

uint32_t LoaderSourceFileWav::fillBuffers(BufferSet& buffers)
{
    if (buffers.count == 0 || !buffers.buffers)
        return 0;
    BufferT& block = buffers.buffers[0];
    const uint32_t blockAlign = mSource->blockAlign();
    const uint64_t total = mSource->totalFrames();
    // On entry, block.frameCount is the number of frames requested. It is capped by what byteSize
    // holds and by the frames left: 512 requested, 1024 bytes at alignment 4 and 100 left give
    // 100.
    uint64_t frames = block.frameCount;
    frames = std::min<uint64_t>(frames, block.byteSize / blockAlign);
    frames = mPosition >= total ? 0 : std::min<uint64_t>(frames, total - mPosition);
    if (!block.data)
        frames = 0;
    const uint32_t bytes = uint32_t(frames * blockAlign);
    if (bytes > 0)
        mStream->readExact(block.data, bytes);

    // RIFX stores samples most significant byte first.
    const uint32_t sampleBytes = mSource->bitsPerSample() / 8u;
    // Each sample in each frame is reversed in place. Padding bytes after the channelCount samples
    // are left alone, and 8-bit samples need no swap.
    if (mSource->isBigEndian() && sampleBytes > 1) {
        auto* p = static_cast<uint8_t*>(block.data);
        const uint32_t samplesPerFrame = mSource->channelCount();
        for (uint64_t f = 0; f < frames; ++f) {
            uint8_t* frame = p + f * blockAlign;
            for (uint32_t s = 0; s < samplesPerFrame; ++s)
                std::reverse(frame + s * sampleBytes, frame + (s + 1) * sampleBytes);
        }
    }
    mPosition += frames;
    // byteSize and frameCount are overwritten with what was delivered, which is 0 at the end of
    // the data.
    block.byteSize = bytes;
    block.frameCount = uint32_t(frames);
    return uint32_t(frames);
}

void LoaderSourceFileWav::seekToFrame(uint64_t frame)
{
    // The position is clamped to the frame count, so a seek past the end leaves the stream at the
    // data's end and the next fill returns 0.
    mPosition = std::min<uint64_t>(frame, mSource->totalFrames());
    mStream->seekFromStart(int32_t(mSource->dataStart() + mPosition * mSource->blockAlign()));
}

} // namespace audio
} // namespace qv
