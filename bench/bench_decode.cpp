// Decodes the soundtrack through LoaderSourceFileMpg123 and through a bare libmpg123 loop over
// the same bytes; prints loader_ms, bare_ms (the fastest of several interleaved runs, which
// least reflects other load on the machine) and their ratio.
#include "app/Resources.h"
#include "audio/IoRegistrar.h"
#include "audio/OutputImplSdl.h"
#include "audio/WaveFormat.h"

#include <mpg123.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace qv;
using namespace qv::audio;

namespace {

using Clock = std::chrono::steady_clock;

// Converts a steady_clock duration to fractional milliseconds, so a span of 12345 microseconds
// reads 12.345.
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Loader made for 16-bit stereo at 44.1 kHz, then every chunk pulled; returns frames decoded.
uint64_t decodeWithLoader(const SourceRef& source)
{
    // The target is 16-bit stereo at 44100 Hz, the same format decodeBare asks of libmpg123, so
    // both sides count frames of 4 bytes and their totals can be compared.
    auto loader = source->makeLoader(std::make_shared<TargetOutputImplSdl>(makeWaveFormat(SampleType::Int16, 2, 44100)));
    std::vector<uint8_t> chunk(loader->maxChunkBytes());
    uint64_t frames = 0;
    for (;;) {
        BufferT block;
        block.channelCount = 2;
        block.byteSize = uint32_t(chunk.size());
        // Two channels of 2-byte samples make 4 bytes per frame: a chunk of 4096 bytes holds 1024
        // frames.
        block.frameCount = uint32_t(chunk.size() / 4);
        block.data = chunk.data();
        BufferSet set{1, &block};
        // fillBuffers returns the frames it wrote into the chunk; a return of 0 is taken as the
        // end of the stream.
        const uint32_t n = loader->fillBuffers(set);
        if (n == 0)
            return frames;
        frames += n;
    }
}

// The bare loop's reader over the bytes in memory.
struct Memory {
    const uint8_t* data;
    std::size_t size;
    std::size_t position;
};

ssize_t readMemory(void* handle, void* destination, std::size_t count)
{
    auto* m = static_cast<Memory*>(handle);
    // The position never passes size, so the subtraction cannot wrap; at the end n is 0, which
    // libmpg123 takes as the end of input.
    const std::size_t n = std::min(count, m->size - m->position);
    std::memcpy(destination, m->data + m->position, n);
    m->position += n;
    return ssize_t(n);
}

off_t seekMemory(void* handle, off_t offset, int whence)
{
    auto* m = static_cast<Memory*>(handle);
    // SEEK_SET counts from 0, SEEK_CUR from the current position and any other whence from the
    // end: with size 1000, SEEK_END and offset -10 land at 990.
    const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off_t(m->position) : off_t(m->size);
    // A target before the start or past the end returns -1 and leaves the position unchanged.
    if (base + offset < 0 || base + offset > off_t(m->size))
        return -1;
    m->position = std::size_t(base + offset);
    return base + offset;
}

// The same decode written straight against libmpg123, reading the same bytes in place.
uint64_t decodeBare(const uint8_t* data, std::size_t size)
{
    int error = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &error);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    // Clearing all accepted formats and then allowing only 44100 Hz stereo signed 16-bit makes
    // libmpg123 deliver that one format instead of the file's own.
    mpg123_format_none(mh);
    mpg123_format(mh, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    Memory memory{data, size, 0};
    // No cleanup callback is given: the Memory lives on this stack frame and ends with it.
    mpg123_replace_reader_handle(mh, &readMemory, &seekMemory, nullptr);
    mpg123_open_handle(mh, &memory);
    uint64_t bytesOut = 0;
    for (;;) {
        off_t num = 0;
        unsigned char* audio = nullptr;
        std::size_t bytes = 0;
        // MPG123_NEW_FORMAT comes when the output format becomes known and its bytes still count;
        // any other result than these two, the end of the stream included, stops the loop.
        const int r = mpg123_decode_frame(mh, &num, &audio, &bytes);
        if (r != MPG123_OK && r != MPG123_NEW_FORMAT)
            break;
        bytesOut += bytes;
    }
    mpg123_delete(mh);
    // Four bytes per 16-bit stereo frame turn the byte total into frames, the unit
    // decodeWithLoader counts in.
    return bytesOut / 4;
}

// Needs a non-empty vector; main always fills it with nine entries.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

} // namespace

int main()
{
    const DataSourceRef data = app::loadEmbeddedResource(130, "MP3");
    const Buffer bytes = data->buffer();
    const SourceRef source = openAudioSource(data);

    const int runs = 9;
    std::vector<double> loaderMs, bareMs;
    uint64_t loaderFrames = 0, bareFrames = 0;
    decodeBare(bytes->data(), bytes->dataSize()); // warm caches
    // Each run times the loader and then the bare loop back to back, so a slowdown of the machine
    // during one run tends to reach both figures.
    for (int i = 0; i < runs; ++i) {
        auto t0 = Clock::now();
        loaderFrames = decodeWithLoader(source);
        auto t1 = Clock::now();
        bareFrames = decodeBare(bytes->data(), bytes->dataSize());
        auto t2 = Clock::now();
        loaderMs.push_back(ms(t1 - t0));
        bareMs.push_back(ms(t2 - t1));
    }
    // Differing frame counts mean the two decodes did different work, so no timing is printed and
    // the status is 1.
    if (loaderFrames != bareFrames) {
        std::fprintf(stderr, "bench_decode: the loader decoded %llu frames, the bare loop %llu\n",
            (unsigned long long)loaderFrames, (unsigned long long)bareFrames);
        return 1;
    }
    const double loader = fastest(loaderMs), bare = fastest(bareMs);
    std::printf("frames=%llu\n", (unsigned long long)loaderFrames);
    std::printf("loader_ms=%.2f\n", loader);
    std::printf("bare_ms=%.2f\n", bare);
    // Above 1 the loader is slower: 30 ms against 25 ms prints ratio=1.200.
    std::printf("ratio=%.3f\n", loader / bare);
    return 0;
}
