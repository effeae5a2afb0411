// The show's embedded resources by number and type name: the one place that fixes them.
// The top CMakeLists.txt reads the three constants below to embed the files under these numbers.
#pragma once

#include <cstdint>

namespace quelvane {

// A resource's number and type name, as qv::app::loadEmbeddedResource takes them.
struct ShowResource {
    int32_t number;
    const char* typeName;
};

// Caption font (resources/DejaVuSans.ttf).
constexpr ShowResource FONT_RESOURCE{128, "TTF"};
// Window icon: a 64 x 64 BMP rendered at build time from desktop/org.quelvane.Quelvane.svg.
constexpr ShowResource WINDOW_ICON_RESOURCE{129, "BMP"};
// Soundtrack (resources/soundtrack.mp3).
constexpr ShowResource SOUNDTRACK_RESOURCE{130, "MP3"};

} // namespace quelvane
