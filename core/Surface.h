// The least of the imaging subsystem: an 8-bit interleaved surface and an 8-bit single-channel image.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace qv {

// Order of the channels within one pixel of a Surface8u.
enum class ChannelOrder { RGBA, BGRA, ARGB, ABGR, RGBX, BGRX, XRGB, XBGR, RGB, BGR };

// Bytes per pixel of a channel order (3 or 4).
inline int32_t pixelIncrementFor(ChannelOrder order)
{
    return (order == ChannelOrder::RGB || order == ChannelOrder::BGR) ? 3 : 4;
}

// True for the orders that carry an alpha channel.
inline bool orderHasAlpha(ChannelOrder order)
{
    return order == ChannelOrder::RGBA || order == ChannelOrder::BGRA || order == ChannelOrder::ARGB ||
           order == ChannelOrder::ABGR;
}

// Interleaved 8-bit pixels, rows top first, rowBytes apart.
class Surface8u {
public:
    Surface8u() = default;
    // A zero-filled surface; rows are packed (rowBytes = width * pixel increment).
    Surface8u(int32_t width, int32_t height, ChannelOrder order)
        : mWidth(width), mHeight(height), mOrder(order), mPixelInc(pixelIncrementFor(order)),
          mRowBytes(width * pixelIncrementFor(order)),
          mData(std::make_shared<std::vector<uint8_t>>(std::size_t(mRowBytes) * std::size_t(height), 0))
    {}

    int32_t width() const { return mWidth; }
    int32_t height() const { return mHeight; }
    int32_t rowBytes() const { return mRowBytes; }
    int32_t pixelInc() const { return mPixelInc; }
    ChannelOrder channelOrder() const { return mOrder; }
    bool hasAlpha() const { return orderHasAlpha(mOrder); }
    bool empty() const { return !mData || mWidth <= 0 || mHeight <= 0; }

    uint8_t* data() { return mData ? mData->data() : nullptr; }
    const uint8_t* data() const { return mData ? mData->data() : nullptr; }
    uint8_t* row(int32_t y) { return data() + std::size_t(y) * std::size_t(mRowBytes); }
    const uint8_t* row(int32_t y) const { return data() + std::size_t(y) * std::size_t(mRowBytes); }
    // Pointer to pixel (x, y).
    const uint8_t* pixel(int32_t x, int32_t y) const { return row(y) + std::size_t(x) * std::size_t(mPixelInc); }

private:
    int32_t mWidth = 0, mHeight = 0;
    ChannelOrder mOrder = ChannelOrder::RGBA;
    int32_t mPixelInc = 4;
    int32_t mRowBytes = 0;
    std::shared_ptr<std::vector<uint8_t>> mData; // copies share the pixels
};

// One 8-bit value per pixel, rows top first, packed.
class Channel8u {
public:
    Channel8u() = default;
    Channel8u(int32_t width, int32_t height)
        : mWidth(width), mHeight(height),
          mData(std::make_shared<std::vector<uint8_t>>(std::size_t(width) * std::size_t(height), 0))
    {}
    int32_t width() const { return mWidth; }
    int32_t height() const { return mHeight; }
    int32_t rowBytes() const { return mWidth; }
    uint8_t* data() { return mData ? mData->data() : nullptr; }
    const uint8_t* data() const { return mData ? mData->data() : nullptr; }
    uint8_t& at(int32_t x, int32_t y) { return (*mData)[std::size_t(y) * std::size_t(mWidth) + std::size_t(x)]; }
    uint8_t at(int32_t x, int32_t y) const { return (*mData)[std::size_t(y) * std::size_t(mWidth) + std::size_t(x)]; }

private:
    int32_t mWidth = 0, mHeight = 0;
    std::shared_ptr<std::vector<uint8_t>> mData;
};

} // namespace qv
