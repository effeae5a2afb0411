// DataSource buffer access and the buffer-backed source.
#include "core/DataSource.h"

namespace qv {

Buffer DataSource::buffer()
{
    // Fetched only while mBuffer is empty; a DataSourceBuffer's fetchBuffer does nothing, so a
    // source made with a null buffer returns null every time.
    if (!mBuffer)
        fetchBuffer();
    return mBuffer;
}

IStreamRef DataSourceBuffer::openStream()
{
    // A null buffer yields an empty stream rather than a null stream.
    if (!mBuffer)
        return std::make_shared<IStreamMem>(nullptr, 0);
    return std::make_shared<IStreamMem>(mBuffer->data(), mBuffer->dataSize());
}

DataSourceRef makeBufferDataSource(Buffer buffer, const std::string& pathHint)
{
    auto source = std::make_shared<DataSourceBuffer>(std::move(buffer));
    source->setPathHint(pathHint);
    return source;
}

} // namespace qv
