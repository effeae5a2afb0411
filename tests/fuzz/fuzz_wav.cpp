// Fuzz target: the WAVE parser, its loader and a track's chunk memory over arbitrary bytes.
#include "audio/DeviceManual.h"
#include "audio/OutputImplSdl.h"
#include "audio/SourceFileWav.h"
#include "core/DataSource.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace qv;
using namespace qv::audio;

namespace {

// A track on a manual device: never started, so no worker runs; only its set-up is exercised.
OutputImplSdl& output()
{
    static auto* out = new OutputImplSdl(std::make_shared<DeviceManual>(2, 44100));
    return *out;
}

void readAll(SourceFileWav& wav)
{
    WaveFormat format;
    format.formatTag = wav.sampleType() == SampleType::Float32 ? kWaveFormatIeeeFloat : kWaveFormatPcm;
    format.channelCount = wav.channelCount();
    format.samplesPerSecond = wav.sampleRate();
    format.bitsPerSample = wav.bitsPerSample();
    format.blockAlign = wav.blockAlign();
    LoaderRef loader;
    try {
        loader = wav.makeLoader(std::make_shared<TargetOutputImplSdl>(format));
    } catch (const IoException&) {
        return; // not PCM or float: refused by name
    }
    std::vector<uint8_t> chunk(4096);
    for (int pass = 0; pass < 2; ++pass) {
        for (int fills = 0; fills < 64; ++fills) {
            BufferT block;
            block.channelCount = wav.channelCount();
            block.byteSize = uint32_t(chunk.size());
            block.frameCount = 1024;
            block.data = chunk.data();
            BufferSet set{1, &block};
            const uint32_t frames = loader->fillBuffers(set);
            if (frames == 0)
                break;
            if (block.byteSize > chunk.size() || uint64_t(frames) * wav.blockAlign() != block.byteSize)
                std::abort(); // a loader must report what it wrote, within the block
        }
        loader->seekToFrame(wav.totalFrames() / 2);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFFFFu)
        return 0;
    DataSourceRef source = makeBufferDataSource(makeBuffer(data, uint32_t(size)), "input.wav");
    std::shared_ptr<SourceFileWav> wav;
    try {
        wav = std::make_shared<SourceFileWav>(source);
    } catch (const IoException&) {
        return 0;
    }
    try {
        readAll(*wav);
    } catch (const StreamExc&) {
        // the data chunk claims more bytes than there are
    }
    try {
        TrackRef track = output().addSourceTrack(wav, false);
        auto* sdlTrack = static_cast<OutputImplSdl::Track*>(track.get());
        if (sdlTrack->chunkBytes() > OutputImplSdl::MAX_CHUNK_BYTES)
            std::abort(); // chunk memory must stay bounded whatever the header says
        output().removeTrack(track->trackId());
    } catch (const IoException&) {
    } catch (const DeviceException&) {
    }
    return 0;
}
