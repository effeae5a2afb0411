// Fuzz target: the UTF-8 and UTF-16 conversions; what converts must convert back unchanged.
#include "core/Utf.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string utf8(reinterpret_cast<const char*>(data), size);
    try {
        const std::u16string wide = qv::toUtf16(utf8);
        if (qv::toUtf8(wide) != utf8)
            std::abort(); // valid UTF-8 must survive the round trip
    } catch (const std::runtime_error&) {
    }

    std::u16string utf16(size / 2, u'\0');
    if (!utf16.empty())
        std::memcpy(&utf16[0], data, utf16.size() * 2);
    try {
        const std::string narrow = qv::toUtf8(utf16);
        if (qv::toUtf16(narrow) != utf16)
            std::abort(); // valid UTF-16 must survive the round trip
    } catch (const std::runtime_error&) {
    }
    return 0;
}
