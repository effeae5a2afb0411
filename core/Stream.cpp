// IStreamMem: bounds-checked reads and seeks over a memory block, and the typed reads of IStream.
#include "core/Stream.h"

#include <algorithm>
#include <cstring>

namespace qv {

uint8_t IStream::readU8()
{
    uint8_t v;
    readExact(&v, 1);
    return v;
}

uint16_t IStream::readU16(bool bigEndian)
{
    uint8_t b[2];
    readExact(b, 2);
    // Example: the bytes 0x12 0x34 give 0x1234 big-endian and 0x3412 little-endian.
    return bigEndian ? uint16_t((b[0] << 8) | b[1]) : uint16_t((b[1] << 8) | b[0]);
}

uint32_t IStream::readU32(bool bigEndian)
{
    uint8_t b[4];
    readExact(b, 4);
    if (bigEndian)
        return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
    return (uint32_t(b[3]) << 24) | (uint32_t(b[2]) << 16) | (uint32_t(b[1]) << 8) | uint32_t(b[0]);
}

std::size_t IStreamMem::readAvailable(void* destination, std::size_t n)
{
    // At or past the end this returns 0 instead of throwing, unlike readExact.
    if (mPosition >= mSize)
        return 0;
    const std::size_t count = std::min<std::size_t>(n, mSize - mPosition);
    std::memcpy(destination, mData + mPosition, count);
    mPosition += uint32_t(count);
    return count;
}

void IStreamMem::readExact(void* destination, std::size_t n)
{
    // Checked as a difference so mPosition + n cannot overflow; on failure nothing is copied and
    // the position stays put.
    if (mPosition > mSize || n > std::size_t(mSize - mPosition))
        throw StreamExc();
    // Skipped when n is 0, so an empty stream over a null pointer never reaches memcpy.
    if (n > 0)
        std::memcpy(destination, mData + mPosition, n);
    mPosition += uint32_t(n);
}

void IStreamMem::seekTo(int64_t position)
{
    // Seeking exactly to mSize is allowed and leaves the stream at its end.
    if (position < 0 || position > int64_t(mSize)) {
        mPosition = mSize; // nothing more can be read
        throw StreamExc();
    }
    mPosition = uint32_t(position);
}

void IStreamMem::seekFromStart(int32_t offset)
{
    int64_t position = offset;
    // Example: offset -4 on a 10-byte block seeks to 6; -11 gives -1 and throws.
    if (offset < 0)
        position += int64_t(mSize);
    seekTo(position);
}

void IStreamMem::seekFromCurrent(int32_t delta) { seekTo(int64_t(mPosition) + delta); }

} // namespace qv
