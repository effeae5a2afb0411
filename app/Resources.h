// Embedded resources: bytes linked into the executable, found by number and type name.
#pragma once

#include "core/DataSource.h"
#include "core/Exception.h"

#include <cstddef>
#include <cstdint>

namespace qv {

// One embedded resource: number (16-bit), type name and its bytes, valid for the life of the process.
struct EmbeddedResource {
    uint16_t number;
    const char* typeName;
    const unsigned char* data;
    std::size_t size;
};

// The executable's resource table. Each executable gets one from qv_embed_resources()
// in CMake; an executable without resources sees an empty table.
const EmbeddedResource* embeddedResourceTable(std::size_t* count);

class ResourceLoadExc : public MessageException<4096> {
public:
    ResourceLoadExc(int32_t number, const char* typeName)
    {
        formatMessage("Failed to load resource: #%d type: %s", number, typeName ? typeName : "");
    }
};

namespace app {

// A buffer-backed data source over the resource's bytes (no copy, empty path hint).
// The number is taken modulo 65536; a missing resource throws ResourceLoadExc.
DataSourceRef loadEmbeddedResource(int32_t number, const char* typeName);

} // namespace app
} // namespace qv
