// Mpg123Stream: a libmpg123 decoder handle reading a memory block in place.
#pragma once

#include <cstddef>
#include <cstdint>

struct mpg123_handle_struct;

namespace qv {
namespace audio {

// One decoder over bytes owned elsewhere (they must outlive the stream). Encoder delay and
// padding are not trimmed, so every MPEG frame decodes to its full sample count.
class Mpg123Stream {
public:
    // Output format wanted: rate 0 accepts whatever the data holds.
    struct Format {
        long rate = 0;
        int channelCount = 0;
        int encoding = 0;
    };

    Mpg123Stream();
    ~Mpg123Stream();
    Mpg123Stream(const Mpg123Stream&) = delete;
    Mpg123Stream& operator=(const Mpg123Stream&) = delete;

    // Restricts the output to one format (before open).
    bool restrictFormat(const Format& format);
    // Opens the decoder on the bytes and reads up to the first frame's format.
    bool open(const uint8_t* data, std::size_t size);
    // The current output format; false if there is none yet.
    bool format(Format& format);
    // Scans the whole stream for its exact length and seek index; the length in frames, or -1.
    int64_t scanLength();
    // The decoder's last error text.
    const char* errorText() const;

    mpg123_handle_struct* handle() const { return mHandle; }
    bool valid() const { return mHandle != nullptr; }

private:
    static long read(void* self, void* destination, std::size_t count);
    static long seek(void* self, long offset, int whence);

    mpg123_handle_struct* mHandle = nullptr;
    const uint8_t* mData = nullptr;
    std::size_t mSize = 0;
    std::size_t mPosition = 0;
};

// Makes the library ready once per process (a no-op on recent versions).
void initMpg123();

} // namespace audio
} // namespace qv
