// MPEG audio (layers I-III) decoded by libmpg123 from the data source's bytes in place.
#pragma once

#include "audio/Io.h"
#include "audio/Mpg123Stream.h"
#include "audio/WaveFormat.h"

#include <vector>

namespace qv {
namespace audio {

// MPEG audio data. Its format record stays unknown: a loader delivers whatever a target asks
// for among the formats the decoder offers (see outputFormats).
class SourceFileMpg123 : public Source {
public:
    // Checks that the bytes are MPEG audio; throws SourceFileMpg123ExceptionUnsupportedData if not.
    explicit SourceFileMpg123(const DataSourceRef& dataSource);

    // A loader delivering exactly the target's format; IoExceptionFailedLoad if none is offered.
    LoaderRef makeLoader(const TargetRef& target) override;

    // Every output format the decoder can deliver for these bytes, in the order they are tried.
    std::vector<WaveFormat> outputFormats() const;
    // The bytes being decoded.
    const Buffer& buffer() const { return mBuffer; }

private:
    Buffer mBuffer;
    uint32_t mNativeRate = 0;
    uint16_t mNativeChannelCount = 0;
};

// One decoder instance of a SourceFileMpg123: one decoded MPEG frame per fillBuffers.
class LoaderSourceFileMpg123 : public Loader {
public:
    // Opens a decoder for the target; IoExceptionFailedLoad if it cannot deliver the format exactly.
    LoaderSourceFileMpg123(SourceFileMpg123* source, const TargetRef& target);

    uint32_t maxChunkBytes() const override { return mMaxChunkBytes; }
    uint32_t fillBuffers(BufferSet& buffers) override;
    uint64_t framePosition() const override { return mPosition; }
    void seekToFrame(uint64_t frame) override;

    // The output format chosen for the target.
    const WaveFormat& chosenFormat() const { return mChosenFormat; }
    // Frames in the whole stream at the chosen rate (the first call scans every frame header).
    uint64_t totalFrames();

private:
    [[maybe_unused]] SourceFileMpg123* mSource; // not owned: the track that owns the loader holds the source
    WaveFormat mChosenFormat;
    Mpg123Stream mStream;
    uint32_t mMaxChunkBytes = 0;
    uint64_t mPosition = 0;
    int64_t mTotalFrames = -1;
    uint32_t mBlockAlign = 0;
    uint32_t mSampleRate = 0;
    uint16_t mChannelCount = 0;
    uint32_t mBitsPerSample = 0;
    bool mAtEnd = false;
};

} // namespace audio
} // namespace qv
