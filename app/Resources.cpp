// Lookup of embedded resources by number and type name.
#include "app/Resources.h"

#include <cstring>

extern "C" {
// Provided by the file qv_embed_resources() generates; absent when the executable embeds nothing.
__attribute__((weak)) const qv::EmbeddedResource* qvEmbeddedResources(std::size_t* count);
}

namespace qv {

const EmbeddedResource* embeddedResourceTable(std::size_t* count)
{
    if (qvEmbeddedResources)
        return qvEmbeddedResources(count);
    *count = 0;
    return nullptr;
}

namespace app {

DataSourceRef loadEmbeddedResource(int32_t number, const char* typeName)
{
    const uint16_t id = uint16_t(uint32_t(number) & 0xFFFFu);
    std::size_t count = 0;
    const EmbeddedResource* table = embeddedResourceTable(&count);
    for (std::size_t i = 0; i < count && typeName; ++i) {
        if (table[i].number == id && std::strcmp(table[i].typeName, typeName) == 0)
            return makeBufferDataSource(makeBuffer(table[i].data, uint32_t(table[i].size)), std::string());
    }
    throw ResourceLoadExc(number, typeName);
}

} // namespace app
} // namespace qv
