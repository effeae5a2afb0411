// Fuzz target: the MPEG source over arbitrary bytes: open, format negotiation, a few fills, a seek.
#include "audio/OutputImplSdl.h"
#include "audio/SourceFileMpg123.h"
#include "core/DataSource.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace qv;
using namespace qv::audio;

namespace {

void decodeSome(SourceFileMpg123& source, const WaveFormat& format)
{
    LoaderRef loader;
    try {
        loader = source.makeLoader(std::make_shared<TargetOutputImplSdl>(format));
    } catch (const IoExceptionFailedLoad&) {
        return; // the decoder could not be opened on these bytes for this format
    }
    const uint32_t maxBytes = loader->maxChunkBytes();
    if (maxBytes == 0 || maxBytes > OutputImplSdl::MAX_CHUNK_BYTES)
        std::abort();
    std::vector<uint8_t> chunk(maxBytes);
    for (int pass = 0; pass < 2; ++pass) {
        for (int fills = 0; fills < 8; ++fills) {
            BufferT block;
            block.channelCount = format.channelCount;
            block.byteSize = maxBytes;
            block.frameCount = maxBytes / format.blockAlign;
            block.data = chunk.data();
            BufferSet set{1, &block};
            uint32_t frames = 0;
            try {
                frames = loader->fillBuffers(set);
            } catch (const IoException&) {
                break; // a decoding error ends the stream with a named reason
            }
            if (frames == 0)
                break;
            if (block.byteSize > maxBytes || uint64_t(frames) * format.blockAlign != block.byteSize)
                std::abort();
        }
        loader->seekToFrame(1152);
    }
    static_cast<LoaderSourceFileMpg123*>(loader.get())->totalFrames();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFFFFu)
        return 0;
    DataSourceRef bytes = makeBufferDataSource(makeBuffer(data, uint32_t(size)));
    std::shared_ptr<SourceFileMpg123> source;
    try {
        source = std::make_shared<SourceFileMpg123>(bytes);
    } catch (const SourceFileMpg123ExceptionUnsupportedData&) {
        return 0;
    }
    const std::vector<WaveFormat> formats = source->outputFormats();
    if (formats.empty())
        std::abort();
    // The first offered format (what a track asks for), one of another channel count, and one
    // that no decoder offers (refused by name).
    decodeSome(*source, formats.front());
    decodeSome(*source, formats.back());
    WaveFormat other = formats.front();
    other.samplesPerSecond += 1;
    try {
        source->makeLoader(std::make_shared<TargetOutputImplSdl>(other));
        std::abort();
    } catch (const IoExceptionFailedLoad&) {
    }
    return 0;
}
