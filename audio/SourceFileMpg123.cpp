// MPEG source and loader: format negotiation, frame-by-frame decoding, seeking.
#include "audio/SourceFileMpg123.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdint>

namespace qv {
namespace audio {

namespace {

// The most samples per channel one MPEG frame decodes to (layers II and III of MPEG-1).
constexpr uint32_t kMaxFrameSamples = 1152;

// One row of the offered encodings: the tag and bit depth a target sees, and the libmpg123
// encoding that produces them.
struct Encoding {
    uint16_t formatTag;
    uint16_t bitsPerSample;
    int mpg123Encoding;
};

// Encodings offered, in the order they are tried.
const Encoding kEncodings[] = {
    {kWaveFormatPcm, 16, MPG123_ENC_SIGNED_16},
    {kWaveFormatPcm, 32, MPG123_ENC_SIGNED_32},
    {kWaveFormatIeeeFloat, 32, MPG123_ENC_FLOAT_32},
    {kWaveFormatPcm, 8, MPG123_ENC_UNSIGNED_8},
};

// Asks libmpg123 for the encodings it was built with, so outputFormats offers only those the
// decoder can produce.
bool encodingBuiltIn(int encoding)
{
    const int* list = nullptr;
    std::size_t count = 0;
    mpg123_encodings(&list, &count);
    return std::find(list, list + count, encoding) != list + count;
}

// Maps a chosen format back to its libmpg123 encoding by tag and bit depth, returning 0 when no
// row matches. Formats from outputFormats are built from these rows, so the loader always finds
// one.
int encodingFor(const WaveFormat& format)
{
    for (const Encoding& e : kEncodings) {
        if (e.formatTag == format.formatTag && e.bitsPerSample == format.bitsPerSample)
            return e.mpg123Encoding;
    }
    return 0;
}

} // namespace

SourceFileMpg123::SourceFileMpg123(const DataSourceRef& dataSource)
{
    if (!dataSource)
        throw SourceFileMpg123ExceptionUnsupportedData("MPEG audio: no data source");
    mBuffer = dataSource->buffer();
    if (!mBuffer || !mBuffer->data() || mBuffer->dataSize() == 0)
        throw SourceFileMpg123ExceptionUnsupportedData("MPEG audio: the data is empty");

    // Probe: the bytes must open as MPEG audio and their first frame must decode.
    Mpg123Stream probe;
    Mpg123Stream::Format format;
    if (!probe.open(mBuffer->data(), mBuffer->dataSize()) || !probe.format(format))
        throw SourceFileMpg123ExceptionUnsupportedData("MPEG audio: the data holds no MPEG audio stream");
    // mpg123_decode_frame can report MPG123_NEW_FORMAT before audio comes out. Up to four attempts
    // let the first real frame decode, and any result other than MPG123_OK after that rejects the
    // data.
    off_t frameNumber = 0;
    unsigned char* audio = nullptr;
    std::size_t bytes = 0;
    int result = MPG123_NEW_FORMAT;
    for (int attempt = 0; attempt < 4 && result == MPG123_NEW_FORMAT; ++attempt)
        result = mpg123_decode_frame(probe.handle(), &frameNumber, &audio, &bytes);
    // Only mono and stereo with a positive rate are accepted. These become the native rate and
    // channel count that outputFormats offers first.
    if (result != MPG123_OK || format.rate <= 0 || format.channelCount < 1 || format.channelCount > 2)
        throw SourceFileMpg123ExceptionUnsupportedData("MPEG audio: the first frame does not decode");
    mNativeRate = uint32_t(format.rate);
    mNativeChannelCount = uint16_t(format.channelCount);
}

std::vector<WaveFormat> SourceFileMpg123::outputFormats() const
{
    std::vector<WaveFormat> formats;
    // The native channel count is tried first, then the other layout: mono data offers 1 then 2
    // channels, and stereo offers 2 then 1.
    const uint16_t channelOrder[2] = {mNativeChannelCount, uint16_t(mNativeChannelCount == 1 ? 2 : 1)};
    for (uint16_t channels : channelOrder) {
        for (const Encoding& e : kEncodings) {
            if (!encodingBuiltIn(e.mpg123Encoding))
                continue;
            WaveFormat f;
            f.formatTag = e.formatTag;
            f.channelCount = channels;
            f.samplesPerSecond = mNativeRate;
            f.bitsPerSample = e.bitsPerSample;
            // Block alignment and byte rate follow from the row. For example, stereo 16-bit at
            // 44100 Hz gives 4 bytes per frame and 176400 bytes per second.
            f.blockAlign = uint16_t(channels * e.bitsPerSample / 8);
            f.averageBytesPerSecond = f.samplesPerSecond * f.blockAlign;
            formats.push_back(f);
        }
    }
    return formats;
}

LoaderRef SourceFileMpg123::makeLoader(const TargetRef& target)
{
    return std::make_shared<LoaderSourceFileMpg123>(this, target);
}

LoaderSourceFileMpg123::LoaderSourceFileMpg123(SourceFileMpg123* source, const TargetRef& target)
    : mSource(source)
{
    if (!source || !target)
        throw IoExceptionFailedLoad("MPEG audio: a loader needs a source and a target");

    // The first offered format equal to the target in tag, channels, bits, rate and block alignment.
    const uint16_t wantedTag = target->sampleType() == SampleType::Float32 ? kWaveFormatIeeeFloat : kWaveFormatPcm;
    bool matched = false;
    // Every offered rate is the native rate, so a target at any other rate finds no match and the
    // load fails.
    for (const WaveFormat& offered : source->outputFormats()) {
        if (offered.formatTag == wantedTag && offered.channelCount == target->channelCount()
            && offered.bitsPerSample == target->bitsPerSample() && offered.samplesPerSecond == target->sampleRate()
            && offered.blockAlign == target->blockAlign()) {
            mChosenFormat = offered;
            matched = true;
            break;
        }
    }
    if (!matched) {
        char reason[160];
        std::snprintf(reason, sizeof(reason),
            "MPEG audio: no output format of %u Hz, %u channels, %u bits, block %u is offered",
            unsigned(target->sampleRate()), unsigned(target->channelCount()), unsigned(target->bitsPerSample()),
            unsigned(target->blockAlign()));
        throw IoExceptionFailedLoad(reason);
    }

    Mpg123Stream::Format wanted;
    wanted.rate = long(mChosenFormat.samplesPerSecond);
    wanted.channelCount = mChosenFormat.channelCount;
    wanted.encoding = encodingFor(mChosenFormat);
    const Buffer& bytes = source->buffer();
    Mpg123Stream::Format got;
    // The output format is restricted before the stream opens, and the reported format is then
    // compared field by field. This lets fillBuffers copy decoded bytes without conversion.
    if (!mStream.valid() || !mStream.restrictFormat(wanted) || !mStream.open(bytes->data(), bytes->dataSize())
        || !mStream.format(got))
        throw IoExceptionFailedLoad("MPEG audio: the decoder cannot be opened");
    if (got.rate != wanted.rate || got.channelCount != wanted.channelCount || got.encoding != wanted.encoding)
        throw IoExceptionFailedLoad("MPEG audio: the decoder does not deliver the negotiated format");

    // The stream must tell its length (exact from an info frame, else estimated from its size).
    if (mpg123_length(mStream.handle()) < 0)
        throw IoExceptionFailedLoad("MPEG audio: the stream length cannot be determined");

    mBlockAlign = mChosenFormat.blockAlign;
    mSampleRate = mChosenFormat.samplesPerSecond;
    mChannelCount = mChosenFormat.channelCount;
    mBitsPerSample = mChosenFormat.bitsPerSample;
    // One MPEG frame decodes to at most 1152 samples per channel, so stereo 16-bit needs 1152 × 4
    // = 4608 bytes per chunk.
    mMaxChunkBytes = kMaxFrameSamples * mBlockAlign;
}

uint32_t LoaderSourceFileMpg123::fillBuffers(BufferSet& buffers)
{
    if (buffers.count == 0 || !buffers.buffers)
        return 0;
    BufferT& block = buffers.buffers[0];
    // Every return that delivers no audio also clears the block's counts, so the caller's request
    // sizes are not read back as delivered data.
    const auto deliverNothing = [&block] {
        block.frameCount = 0;
        block.byteSize = 0;
        return 0u;
    };
    if (mAtEnd)
        return deliverNothing();

    // Loops only past frames that yield no bytes. The first frame with audio returns, so each call
    // delivers at most one decoded MPEG frame.
    for (;;) {
        off_t frameNumber = 0;
        unsigned char* audio = nullptr;
        std::size_t bytes = 0;
        const int result = mpg123_decode_frame(mStream.handle(), &frameNumber, &audio, &bytes);
        if (result == MPG123_DONE) {
            mAtEnd = true;
            return deliverNothing();
        }
        // MPG123_NEW_FORMAT is handled like MPG123_OK, since the format was fixed and checked in
        // the constructor. Any other code sets mAtEnd so later calls return 0, then throws with
        // the decoder's message.
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
            char reason[160];
            std::snprintf(reason, sizeof(reason), "MPEG audio: decoding failed: %s", mStream.errorText());
            mAtEnd = true;
            throw IoException(reason);
        }
        if (bytes == 0)
            continue;
        // The copy is capped by the block's byteSize on entry and cut to whole frames. For
        // example, 4608 decoded bytes into a 4000-byte block with blockAlign 6 copy 3996 bytes,
        // which is 666 frames.
        std::size_t copied = std::min<std::size_t>(bytes, block.byteSize);
        copied -= copied % mBlockAlign;
        if (copied > 0 && block.data)
            std::memcpy(block.data, audio, copied);
        else
            copied = 0;
        block.byteSize = uint32_t(copied);
        block.frameCount = uint32_t(copied / mBlockAlign);
        mPosition += block.frameCount;
        return block.frameCount;
    }
}

void LoaderSourceFileMpg123::seekToFrame(uint64_t frame)
{
    // The position takes the requested frame even when the decoder stops short; mAtEnd then makes
    // the next fill deliver nothing.
    mPosition = frame;
    mAtEnd = false;
    // A seek past the end leaves the decoder at its end (or fails): either way the next fill is 0.
    const off_t reached = mpg123_seek(mStream.handle(), off_t(std::min<uint64_t>(frame, uint64_t(INT64_MAX))), SEEK_SET);
    // mpg123_seek returns the sample offset reached or a negative error. Reaching less than
    // requested means the stream ends before frame.
    if (reached < 0 || uint64_t(reached) < frame)
        mAtEnd = true;
}

uint64_t LoaderSourceFileMpg123::totalFrames()
{
    // mTotalFrames is -1 until computed. A failed scan stays negative, reports 0 and is retried on
    // the next call.
    if (mTotalFrames < 0)
        mTotalFrames = mStream.scanLength();
    return mTotalFrames < 0 ? 0 : uint64_t(mTotalFrames);
}

} // namespace audio
} // namespace qv
