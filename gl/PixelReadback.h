// Asynchronous read-back of the window's picture through a ring of pixel buffer objects.
#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace qv {
namespace gl {

// Reads the default framebuffer's back buffer into pixel buffer objects without waiting for the
// transfer: a read is handed over only once `depth - 1` later reads have been started, by which
// time the GPU has long finished it. Pixels are 4 bytes, B, G, R, A; rows come as GL keeps them,
// the bottom row first. Needs a current GL context for every call, the destructor included
// (without one the buffers are left to the context's own end).
class PixelReadback {
public:
    // Gets a read's pixels: `bottomRow` points at width × height pixels, rowBytes apart, valid
    // only during the call. `tag` is what the read was started with.
    using Sink = std::function<void(uint64_t tag, const uint8_t* bottomRow, std::size_t rowBytes)>;

    // A ring of `depth` buffers (2 at least) for areas of width × height pixels from (0, 0).
    PixelReadback(int32_t width, int32_t height, uint32_t depth = 3);
    ~PixelReadback();
    PixelReadback(const PixelReadback&) = delete;
    PixelReadback& operator=(const PixelReadback&) = delete;

    // Starts reading the picture drawn so far into the next buffer. When every buffer is in
    // flight, first hands the oldest read to sink. GL state is left as it was found.
    void read(uint64_t tag, const Sink& sink);
    // Hands every read still in flight to sink, oldest first.
    void drain(const Sink& sink);
    // Reads started and not yet handed over.
    uint32_t inFlight() const { return mCount; }
    int32_t width() const { return mWidth; }
    int32_t height() const { return mHeight; }
    // Bytes between rows (width × 4).
    std::size_t rowBytes() const { return std::size_t(mWidth) * 4; }

private:
    void handOver(const Sink& sink);

    int32_t mWidth;
    int32_t mHeight;
    std::vector<GLuint> mBuffers;
    std::vector<uint64_t> mTags;
    uint32_t mHead = 0;  // the oldest read in flight
    uint32_t mCount = 0; // reads in flight
};

} // namespace gl
} // namespace qv
