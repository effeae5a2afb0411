// Buffer: a shared view of a block of bytes, owning the block only when asked to.
#pragma once

#include <cstdint>
#include <memory>

namespace qv {

class BufferRecord {
public:
    // A view over memory owned elsewhere; the bytes must outlive every handle.
    BufferRecord(const void* data, uint32_t size)
        : mData(const_cast<void*>(data)), mAllocatedSize(size), mDataSize(size), mOwnsData(false) {}
    // Takes ownership of a block from std::malloc; it is released with std::free.
    static std::shared_ptr<BufferRecord> adopt(void* mallocBlock, uint32_t size);
    ~BufferRecord();
    BufferRecord(const BufferRecord&) = delete;
    BufferRecord& operator=(const BufferRecord&) = delete;

    const uint8_t* data() const { return static_cast<const uint8_t*>(mData); }
    uint32_t allocatedSize() const { return mAllocatedSize; }
    uint32_t dataSize() const { return mDataSize; }
    bool ownsData() const { return mOwnsData; }

private:
    void* mData;
    uint32_t mAllocatedSize;
    uint32_t mDataSize;
    bool mOwnsData;
};

using Buffer = std::shared_ptr<BufferRecord>;

// A buffer over bytes it does not own (allocated and data size both equal `size`).
Buffer makeBuffer(const void* data, uint32_t size);

} // namespace qv
