// The display-mode table of the launch dialog and the row texts built from it.
#include "presentation/DisplayModes.h"

#include <cstring>

namespace quelvane {

const std::array<DisplayMode, kDisplayModeCount> displayModes = {{
    {"320x200", "", 320, 200},
    {"640x400", "", 640, 400},
    {"640x480", "", 640, 480},
    {"800x480", "", 800, 480},
    {"800x600", "", 800, 600},
    {"1280x720", "720p", 1280, 720},
    {"1024x768", "", 1024, 768},
    {"1280x768", "", 1280, 768},
    {"1360x768", "", 1360, 768},
    {"1366x768", "", 1366, 768},
    {"1280x800", "", 1280, 800},
    {"1440x900", "", 1440, 900},
    {"1600x900", "16:9", 1600, 900},
    {"1280x960", "", 1280, 960},
    {"1280x1024", "", 1280, 1024},
    {"1400x1050", "", 1400, 1050},
    {"1680x1050", "", 1680, 1050},
    {"1920x1080", "1080p", 1920, 1080},
    {"2048x1080", "", 2048, 1080},
    {"1600x1200", "", 1600, 1200},
    {"1920x1200", "ormek", 1920, 1200},
    {"2048x1536", "ormek", 2048, 1536},
    {"2560x1600", "ormek", 2560, 1600},
}};

std::string displayModeText(const DisplayMode& mode)
{
    // The row is built in a zeroed 100-byte buffer, so it never exceeds 99 bytes.
    std::string text = mode.label;
    if (mode.tag[0] != '\0') {
        text += " (";
        text += mode.tag;
        text += ")";
    }
    if (text.size() > 99)
        text.resize(99);
    return text;
}

} // namespace quelvane
