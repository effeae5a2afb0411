// Sample formats, sample blocks, sources, targets and loaders: the decoding layer's common types.
#pragma once

#include "audio/IoException.h"
#include "core/DataSource.h"

#include <cstdint>
#include <memory>

namespace qv {
namespace audio {

// Encoding of one sample.
enum class SampleType : int32_t {
    Int8 = 0,     // 8-bit PCM (unsigned, as WAVE stores it)
    Int16 = 3,    // signed 16-bit PCM
    Int32 = 5,    // signed 32-bit PCM
    Float32 = 6,  // 32-bit IEEE float
    Unknown = 7,
};

// A format record: what a source holds or what a target wants.
class Io {
public:
    virtual ~Io() = default;

    uint32_t sampleRate() const { return mSampleRate; }
    uint16_t channelCount() const { return mChannelCount; }
    uint16_t bitsPerSample() const { return mBitsPerSample; }
    uint16_t blockAlign() const { return mBlockAlign; }
    SampleType sampleType() const { return mSampleType; }
    bool isBigEndian() const { return mIsBigEndian; }

protected:
    uint32_t mSampleRate = 0;
    uint16_t mChannelCount = 0;
    uint16_t mBitsPerSample = 0;
    uint16_t mBlockAlign = 0;
    SampleType mSampleType = SampleType::Unknown;
    bool mIsBigEndian = false;
};

// One block of samples, frames one after another, channels interleaved within a frame.
// Handed to a loader, byteSize is the capacity and frameCount the frames wanted; on return
// they hold what was written.
template <typename T>
struct SampleBlock {
    uint32_t channelCount = 0;
    uint32_t byteSize = 0;
    uint32_t frameCount = 0;
    T* data = nullptr;
};

// A block of decoded samples of any encoding.
using BufferT = SampleBlock<void>;
using BufferTRef = std::shared_ptr<BufferT>;

// A set of consecutive blocks; the loaders read and write only the first (interleaved data).
struct BufferSet {
    uint32_t count = 0;
    BufferT* buffers = nullptr;
};

class Target;
class Loader;
using TargetRef = std::shared_ptr<Target>;
using LoaderRef = std::shared_ptr<Loader>;

// Decodable audio data. Immutable once made.
class Source : public Io {
public:
    // A new decoder instance delivering the target's format, positioned at frame 0.
    virtual LoaderRef makeLoader(const TargetRef& target) = 0;
    // Length in seconds; sources that cannot tell cheaply answer 0.
    virtual double duration() const { return 0.0; }
};
using SourceRef = std::shared_ptr<Source>;

// The output format a consumer asks a loader for.
class Target : public Io {
};

// A decoder instance that fills sample blocks on demand. Used by one thread at a time.
class Loader {
public:
    virtual ~Loader() = default;
    // The most bytes one fillBuffers call can deliver, or 0 if unknown.
    virtual uint32_t maxChunkBytes() const { return 0; }
    // Fills the first block of the set; returns the frames delivered, 0 at the end of the data.
    virtual uint32_t fillBuffers(BufferSet& buffers) = 0;
    // The frame the next fillBuffers starts at.
    virtual uint64_t framePosition() const = 0;
    // Moves the decoder to a frame.
    virtual void seekToFrame(uint64_t frame) = 0;
};

} // namespace audio
} // namespace qv
