// Helpers shared by the fuzz targets: input bytes as an owned data source, an offscreen GL context.
#pragma once

#include "core/Buffer.h"
#include "core/DataSource.h"
#include "tests/gl/GlContext.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace qvfuzz {

// A data source over a copy of the input's remaining bytes, or null when none remain
// (libFuzzer frees its input after each run, but a font keeps its bytes for lookups by name).
inline qv::DataSourceRef remainingBytesAsSource(FuzzedDataProvider& input)
{
    const std::vector<uint8_t> bytes = input.ConsumeRemainingBytes<uint8_t>();
    if (bytes.empty())
        return nullptr;
    void* block = std::malloc(bytes.size());
    if (!block)
        throw std::bad_alloc();
    std::memcpy(block, bytes.data(), bytes.size());
    return qv::makeBufferDataSource(qv::BufferRecord::adopt(block, uint32_t(bytes.size())));
}

// Opens a context on SDL's offscreen driver (Mesa's software renderer) for the whole run.
inline void openOffscreenContext(int32_t width, int32_t height)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    static qv::test::GlContext* context = new qv::test::GlContext(width, height); // lives until exit
    (void)context;
}

} // namespace qvfuzz
