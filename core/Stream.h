// Input streams: the IStream interface and IStreamMem, a bounds-checked reader over a memory block.
#pragma once

#include "core/Exception.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qv {

// Thrown by a read or seek that would leave the block. Carries no message.
class StreamExc : public Exception {
public:
    const char* what() const noexcept override { return "qv::StreamExc"; }
};

class StreamBase {
public:
    virtual ~StreamBase() = default;
};

class IStream : public virtual StreamBase {
public:
    // Copies up to n bytes; returns how many were copied (0 at the end).
    virtual std::size_t readAvailable(void* destination, std::size_t n) = 0;
    // Copies exactly n bytes or throws StreamExc and copies nothing.
    virtual void readExact(void* destination, std::size_t n) = 0;
    virtual uint32_t size() const = 0;
    virtual bool isEof() const = 0;
    virtual uint32_t tell() const = 0;
    // A negative offset counts back from the end. Past the end throws StreamExc.
    virtual void seekFromStart(int32_t offset) = 0;
    virtual void seekFromCurrent(int32_t delta) = 0;

    // Typed reads; bigEndian says how the value is stored.
    uint8_t readU8();
    uint16_t readU16(bool bigEndian = false);
    uint32_t readU32(bool bigEndian = false);
    int16_t readI16(bool bigEndian = false) { return int16_t(readU16(bigEndian)); }
    int32_t readI32(bool bigEndian = false) { return int32_t(readU32(bigEndian)); }
};

using IStreamRef = std::shared_ptr<IStream>;

// Reads a memory block in place; copies nothing at creation and frees nothing at the end.
// After a seek that throws, the stream sits at the end of the block, so no read can leave it.
class IStreamMem : public IStream {
public:
    IStreamMem(const void* data, uint32_t size) : mData(static_cast<const uint8_t*>(data)), mSize(size) {}

    std::size_t readAvailable(void* destination, std::size_t n) override;
    void readExact(void* destination, std::size_t n) override;
    uint32_t size() const override { return mSize; }
    bool isEof() const override { return mPosition >= mSize; }
    uint32_t tell() const override { return mPosition; }
    void seekFromStart(int32_t offset) override;
    void seekFromCurrent(int32_t delta) override;

private:
    void seekTo(int64_t position);

    const uint8_t* mData;
    uint32_t mSize;
    uint32_t mPosition = 0;
};

} // namespace qv
