// Helpers for the audio tests: a reference decode straight through libmpg123, WAVE images,
// fixture files and pulling a manual device until a track has played out.
#pragma once

#include "audio/DeviceManual.h"
#include "audio/Output.h"
#include "core/DataSource.h"

#include <mpg123.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace qvtest {

// A whole MPEG stream decoded by libmpg123's feeding interface, frame by frame, to signed
// 16-bit samples at the stream's own rate and channel count, encoder delay kept.
struct ReferenceDecode {
    long rate = 0;
    int channelCount = 0;
    std::vector<int16_t> samples;
    std::vector<uint32_t> chunkFrames; // frames of each decoded MPEG frame
    uint64_t frameCount() const { return channelCount ? samples.size() / channelCount : 0; }
};

inline ReferenceDecode referenceDecode(const uint8_t* data, std::size_t size, int forcedChannels = 0)
{
    ReferenceDecode result;
    mpg123_init();
    int error = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &error);
    if (!mh)
        throw std::runtime_error("mpg123_new failed");
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    mpg123_format_none(mh);
    const long rates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
    for (long r : rates) {
        const int channels = forcedChannels == 1 ? MPG123_MONO : forcedChannels == 2 ? MPG123_STEREO : MPG123_MONO | MPG123_STEREO;
        mpg123_format(mh, r, channels, MPG123_ENC_SIGNED_16);
    }
    mpg123_open_feed(mh);
    mpg123_feed(mh, data, size);
    for (;;) {
        off_t num = 0;
        unsigned char* audio = nullptr;
        std::size_t bytes = 0;
        const int r = mpg123_decode_frame(mh, &num, &audio, &bytes);
        if (r == MPG123_NEW_FORMAT) {
            int enc = 0;
            mpg123_getformat(mh, &result.rate, &result.channelCount, &enc);
        }
        if (r != MPG123_OK && r != MPG123_NEW_FORMAT)
            break; // MPG123_NEED_MORE: every byte was fed, so this is the end
        if (bytes == 0)
            continue;
        const std::size_t n = bytes / 2;
        const std::size_t old = result.samples.size();
        result.samples.resize(old + n);
        std::memcpy(result.samples.data() + old, audio, bytes);
        result.chunkFrames.push_back(uint32_t(n / result.channelCount));
    }
    mpg123_delete(mh);
    return result;
}

// The bytes of a file of the source tree.
inline std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A data source over bytes the caller keeps alive.
inline qv::DataSourceRef sourceOver(const std::vector<uint8_t>& bytes, const std::string& hint = std::string())
{
    return qv::makeBufferDataSource(qv::makeBuffer(bytes.data(), uint32_t(bytes.size())), hint);
}

// Builds a RIFF or RIFX WAVE image chunk by chunk.
class WavImage {
public:
    explicit WavImage(bool bigEndian = false) : mBig(bigEndian) {}
    WavImage& fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits)
    {
        std::vector<uint8_t> body;
        put16(body, tag);
        put16(body, channels);
        put32(body, rate);
        put32(body, rate * blockAlign);
        put16(body, blockAlign);
        put16(body, bits);
        return chunk("fmt ", body);
    }
    WavImage& chunk(const char* id, const std::vector<uint8_t>& body, int64_t sizeField = -1)
    {
        mChunks.insert(mChunks.end(), id, id + 4);
        put32(mChunks, sizeField < 0 ? uint32_t(body.size()) : uint32_t(sizeField));
        mChunks.insert(mChunks.end(), body.begin(), body.end());
        return *this;
    }
    // Samples stored in the image's byte order.
    WavImage& data16(const std::vector<int16_t>& samples)
    {
        std::vector<uint8_t> body;
        for (int16_t s : samples)
            put16(body, uint16_t(s));
        return chunk("data", body);
    }
    std::vector<uint8_t> bytes(int64_t riffSizeField = -1) const
    {
        std::vector<uint8_t> out;
        const char* magic = mBig ? "RIFX" : "RIFF";
        out.insert(out.end(), magic, magic + 4);
        put32(out, riffSizeField < 0 ? uint32_t(mChunks.size() + 4) : uint32_t(riffSizeField));
        out.insert(out.end(), {'W', 'A', 'V', 'E'});
        out.insert(out.end(), mChunks.begin(), mChunks.end());
        return out;
    }
    void put16(std::vector<uint8_t>& v, uint16_t x) const
    {
        if (mBig)
            v.insert(v.end(), {uint8_t(x >> 8), uint8_t(x)});
        else
            v.insert(v.end(), {uint8_t(x), uint8_t(x >> 8)});
    }
    void put32(std::vector<uint8_t>& v, uint32_t x) const
    {
        if (mBig)
            v.insert(v.end(), {uint8_t(x >> 24), uint8_t(x >> 16), uint8_t(x >> 8), uint8_t(x)});
        else
            v.insert(v.end(), {uint8_t(x), uint8_t(x >> 8), uint8_t(x >> 16), uint8_t(x >> 24)});
    }

private:
    bool mBig;
    std::vector<uint8_t> mChunks;
};

// Pulls a manual device until the track has halted, never padding with silence; calls
// onPull after every pull. Gives up after a generous time limit.
inline std::vector<int16_t> playOut(qv::audio::DeviceManual& device, qv::audio::Track& track,
    const std::function<void()>& onPull = nullptr)
{
    std::vector<int16_t> played;
    std::vector<int16_t> block(4096u * device.channelCount());
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    for (;;) {
        const uint32_t n = device.renderQueued(block.data(), 4096);
        played.insert(played.end(), block.begin(), block.begin() + std::size_t(n) * device.channelCount());
        if (onPull)
            onPull();
        if (n == 0) {
            if (!track.isRunning()) {
                // The track drains its queue before it halts, so nothing can be left.
                break;
            }
            if (std::chrono::steady_clock::now() > limit)
                throw std::runtime_error("track did not play out in time");
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    return played;
}

} // namespace qvtest
