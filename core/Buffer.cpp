// Buffer record lifetime: frees the block only when the record owns it.
#include "core/Buffer.h"

#include <cstdlib>

namespace qv {

std::shared_ptr<BufferRecord> BufferRecord::adopt(void* mallocBlock, uint32_t size)
{
    auto record = std::make_shared<BufferRecord>(mallocBlock, size);
    record->mOwnsData = true;
    return record;
}

BufferRecord::~BufferRecord()
{
    if (mOwnsData)
        std::free(mData);
}

Buffer makeBuffer(const void* data, uint32_t size) { return std::make_shared<BufferRecord>(data, size); }

} // namespace qv
