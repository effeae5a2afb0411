// libmpg123 over a memory block: reader callbacks, format restriction, scanning.
#include "audio/Mpg123Stream.h"

#include <mpg123.h>

#include <cstring>
#include <mutex>
#include <type_traits>

namespace qv {
namespace audio {

// The callbacks take and return long offsets, and these match off_t only when both are the same
// type.
static_assert(std::is_same<off_t, long>::value, "the reader callbacks assume a 64-bit off_t");

void initMpg123()
{
    static std::once_flag once;
    // call_once makes mpg123_init run exactly once, even when first constructions happen at the
    // same time.
    std::call_once(once, [] { mpg123_init(); });
}

Mpg123Stream::Mpg123Stream()
{
    initMpg123();
    int error = MPG123_OK;
    mHandle = mpg123_new(nullptr, &error);
    if (!mHandle)
        return;
    // QUIET stops the library from printing its own messages; removing GAPLESS is what leaves
    // encoder delay and padding in the output.
    mpg123_param(mHandle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_param(mHandle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
}

Mpg123Stream::~Mpg123Stream()
{
    if (mHandle) {
        // The handle is closed before it is deleted, which releases the open stream the reader
        // callbacks are tied to.
        mpg123_close(mHandle);
        mpg123_delete(mHandle);
    }
}

bool Mpg123Stream::restrictFormat(const Format& format)
{
    if (!mHandle)
        return false;
    // Every allowed format is cleared first, so only the one added next is accepted.
    if (mpg123_format_none(mHandle) != MPG123_OK)
        return false;
    // Any channel count other than 1 asks for stereo.
    const int channels = format.channelCount == 1 ? MPG123_MONO : MPG123_STEREO;
    return mpg123_format(mHandle, format.rate, channels, format.encoding) == MPG123_OK;
}

bool Mpg123Stream::open(const uint8_t* data, std::size_t size)
{
    if (!mHandle || !data || size == 0)
        return false;
    mData = data;
    mSize = size;
    mPosition = 0;
    // The cleanup callback is null because the bytes are owned elsewhere.
    if (mpg123_replace_reader_handle(mHandle, &Mpg123Stream::read, &Mpg123Stream::seek, nullptr) != MPG123_OK)
        return false;
    // `this` becomes the handle passed to read and seek, so the stream must stay at its address
    // while open; copying is deleted for that reason.
    return mpg123_open_handle(mHandle, this) == MPG123_OK;
}

bool Mpg123Stream::format(Format& format)
{
    if (!mHandle)
        return false;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(mHandle, &rate, &channels, &encoding) != MPG123_OK)
        return false;
    format.rate = rate;
    format.channelCount = channels;
    format.encoding = encoding;
    return true;
}

int64_t Mpg123Stream::scanLength()
{
    if (!mHandle || mpg123_scan(mHandle) != MPG123_OK)
        return -1;
    const off_t length = mpg123_length(mHandle);
    // A negative length, meaning the length is unknown, is reported as -1.
    return length < 0 ? -1 : int64_t(length);
}

const char* Mpg123Stream::errorText() const
{
    return mHandle ? mpg123_strerror(mHandle) : "no decoder handle";
}

long Mpg123Stream::read(void* self, void* destination, std::size_t count)
{
    auto* stream = static_cast<Mpg123Stream*>(self);
    // seek refuses targets past the end, so mPosition never exceeds mSize and this cannot
    // underflow; at the end n is 0, which the library takes as end of data.
    const std::size_t available = stream->mSize - stream->mPosition;
    const std::size_t n = count < available ? count : available;
    std::memcpy(destination, stream->mData + stream->mPosition, n);
    stream->mPosition += n;
    return long(n);
}

long Mpg123Stream::seek(void* self, long offset, int whence)
{
    auto* stream = static_cast<Mpg123Stream*>(self);
    long base = 0;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = long(stream->mPosition); break;
    case SEEK_END: base = long(stream->mSize); break;
    default: return -1;
    }
    const long target = base + offset;
    // Example: with 1000 bytes, SEEK_END with offset -10 lands at 990. Offset +1 would give 1001,
    // so it is refused with -1 and the position is left as it was.
    if (target < 0 || target > long(stream->mSize))
        return -1;
    stream->mPosition = std::size_t(target);
    return target;
}

} // namespace audio
} // namespace qv
