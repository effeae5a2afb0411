// RIFF/RIFX WAVE data read by our own parser; PCM and float samples delivered as stored.
#pragma once

#include "audio/Io.h"

namespace qv {
namespace audio {

// WAVE data. Untrusted input: every size is checked against the bytes before it is used.
class SourceFileWav : public Source {
public:
    // Parses the header; IoExceptionFailedLoad names what is malformed.
    explicit SourceFileWav(const DataSourceRef& dataSource);

    // A loader for a target equal to the source's own format (no conversion is done).
    LoaderRef makeLoader(const TargetRef& target) override;

    const DataSourceRef& dataSource() const { return mDataSource; }
    uint32_t dataSize() const { return mDataSize; }
    uint32_t dataStart() const { return mDataStart; }
    uint64_t totalFrames() const { return mTotalFrames; }
    uint16_t formatTag() const { return mFormatTag; }
    uint32_t averageBytesPerSecond() const { return mAverageBytesPerSecond; }

private:
    DataSourceRef mDataSource;
    uint32_t mDataSize = 0;
    uint32_t mDataStart = 0;
    uint64_t mTotalFrames = 0;
    uint16_t mFormatTag = 0;
    uint32_t mAverageBytesPerSecond = 0;
};

// Reads the frames of a SourceFileWav; big-endian samples come out in the machine's byte order.
class LoaderSourceFileWav : public Loader {
public:
    // IoExceptionFailedLoad if the samples are not PCM or float, or the target wants another format.
    LoaderSourceFileWav(SourceFileWav* source, const TargetRef& target);

    uint32_t fillBuffers(BufferSet& buffers) override;
    uint64_t framePosition() const override { return mPosition; }
    void seekToFrame(uint64_t frame) override;

private:
    SourceFileWav* mSource;
    IStreamRef mStream;
    uint64_t mPosition = 0;
};

} // namespace audio
} // namespace qv
